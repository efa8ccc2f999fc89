import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The confirmation dialog: a question, "取消" and the filled verb, red when destructive. It closes with true
// for the verb and false for "取消"; Esc or a tap outside leave no result, which the asker reads as false.
// The navigator opens it by name: C++ asks through Dialogs::confirm, QML through Dialogs.startConfirm.
Popup {
    id: dialog

    property string title
    property string message
    property string detail
    property string confirmText: "确定"
    property string cancelText: "取消"
    property bool destructive: false
    property var result

    function finish(value) {
        dialog.result = value
        dialog.close()
    }

    component DialogButton: Button {
        id: button
        property color textColor
        Accessible.name: button.text
        contentItem: Label {
            text: button.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: button.textColor
            font: button.font
        }
    }

    modal: true
    Overlay.modal: ModalDim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(420, parent.width - 48)
    padding: 0


    background: Rectangle {
        color: Theme.palette.card
        radius: 16
    }

    contentItem: Column {
        topPadding: 22
        bottomPadding: 10
        spacing: 12

        Label {
            visible: dialog.title !== ""
            width: parent.width
            leftPadding: 24
            rightPadding: 24
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.palette.ink
            font.pixelSize: 18
            font.bold: true
        }
        Label {
            objectName: "confirmMessage"
            visible: dialog.message !== ""
            width: parent.width
            leftPadding: 24
            rightPadding: 24
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.palette.muted
            font.pixelSize: 14
            lineHeight: 1.2
        }
        Label {
            objectName: "confirmDetail"
            visible: dialog.detail !== ""
            width: parent.width
            leftPadding: 24
            rightPadding: 24
            text: dialog.detail
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 3
            elide: Text.ElideRight
            color: Theme.palette.muted
            font.pixelSize: 12
            lineHeight: 1.5
        }
        Item {
            width: parent.width
            implicitHeight: buttons.implicitHeight

            Row {
                id: buttons
                anchors { right: parent.right; rightMargin: 16 }
                spacing: 8

                DialogButton {
                    objectName: "cancelButton"
                    flat: true
                    text: dialog.cancelText
                    textColor: Theme.palette.muted
                    onClicked: dialog.finish(false)
                }
                DialogButton {
                    objectName: "confirmButton"
                    highlighted: true
                    text: dialog.confirmText
                    Material.background: dialog.destructive ? Theme.colorScheme.error : Theme.palette.brand
                    // White in the light theme; the dark theme's error colour is too light to carry white.
                    textColor: dialog.destructive ? Theme.colorScheme.onError : "#FFFFFF"
                    onClicked: dialog.finish(true)
                }
            }
        }
    }
}
