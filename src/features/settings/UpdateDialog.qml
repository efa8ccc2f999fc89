import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The update check's answer: a newer release with its notes, the note that this version is current, or
// the error with "重试". It does not hold the check; closing it clears the state's dialog.
Dialog {
    id: dialog

    // The settings home's state: its updateDialog and the buttons' actions.
    property QtObject checker
    readonly property var info: checker ? checker.updateDialog : ({})
    readonly property string kind: info.kind || ""

    objectName: "updateDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 460, 460)
    modal: true
    Overlay.modal: ModalDim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: info.title || ""
    onKindChanged: kind !== "" ? open() : close()
    onClosed: if (checker) checker.closeUpdateDialog()

    contentItem: Flickable {
        implicitHeight: Math.min(body.implicitHeight, dialog.parent ? dialog.parent.height * 0.5 : 320)
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            width: dialog.availableWidth
            spacing: 8
            Label {
                objectName: "updateDate"
                width: parent.width
                visible: dialog.kind === "available" && (dialog.info.date || "") !== ""
                text: dialog.info.date || ""
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 12
            }
            Label {
                objectName: "updateText"
                width: parent.width
                wrapMode: Text.Wrap
                text: dialog.info.text || ""
                textFormat: Text.PlainText
                color: Theme.palette.ink
                font.pixelSize: 13
                lineHeight: dialog.kind === "available" ? 1.45 : 1.2
            }
        }
    }

    footer: Item {
      implicitHeight: buttons.implicitHeight + 8
      Row {
        id: buttons
        anchors { right: parent.right; rightMargin: 12; top: parent.top }
        spacing: 4
        Button {
            objectName: "updateCancel"
            visible: dialog.kind === "available"
            text: "取消"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "updateReleasePage"
            visible: dialog.kind === "available"
            text: "查看发布页"
            flat: true
            onClicked: dialog.checker.openReleasePage()
        }
        Button {
            objectName: "updateDownload"
            visible: dialog.kind === "available" && dialog.info.canDownload === true
            text: "下载更新"
            flat: true
            Material.foreground: Theme.palette.brand
            onClicked: dialog.checker.openDownload()
        }
        Button {
            objectName: "updateOk"
            visible: dialog.kind === "upToDate"
            text: "好的"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "updateErrorClose"
            visible: dialog.kind === "error"
            text: "关闭"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "updateRetry"
            visible: dialog.kind === "error"
            text: "重试"
            flat: true
            Material.foreground: Theme.palette.brand
            onClicked: dialog.checker.retryUpdate()
        }
      }
    }
}
