import QtQuick
import QtQuick.Controls.Material
import Kelvu

// Renames a video part: closes with the trimmed text for "确定", with nothing for "取消", Esc or a tap outside.
Popup {
    id: dialog

    property string title
    property string text
    property var result

    function finish(value) {
        dialog.result = value
        dialog.close()
    }

    objectName: "partTitleDialog"
    modal: true
    Overlay.modal: ModalDim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(420, parent.width - 48)
    padding: 20
    onOpened: field.forceActiveFocus()

    background: Rectangle {
        color: Theme.palette.card
        radius: 16
    }

    contentItem: Column {
        spacing: 12

        Label {
            width: parent.width
            text: dialog.title
            textFormat: Text.PlainText
            color: Theme.palette.ink
            font.pixelSize: 18
            font.bold: true
        }
        TextField {
            id: field
            objectName: "partTitleField"
            width: parent.width
            text: dialog.text
            placeholderText: "请输入分P标题"
            maximumLength: 80
            Accessible.name: "分P标题"
            onAccepted: dialog.finish(text.trim())
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            Button {
                objectName: "partTitleCancel"
                flat: true
                text: "取消"
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: dialog.finish(undefined)
            }
            Button {
                objectName: "partTitleConfirm"
                highlighted: true
                text: "确定"
                Material.background: Theme.palette.brand
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: dialog.finish(field.text.trim())
            }
        }
    }
}
