import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "GitHub 加速地址": the prefix put in front of the manifest's and the installer's addresses.
Dialog {
    id: dialog

    signal saved(string text)

    function openWith(base) {
        field.text = base
        open()
        field.forceActiveFocus()
    }

    objectName: "acceleratorDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 420, 440)
    modal: true
    Overlay.modal: ModalDim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: "GitHub 加速地址"

    Column {
        width: parent.width
        spacing: 12
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: "用于加速更新清单与安装包下载，直接拼接在 GitHub 地址前。"
            textFormat: Text.PlainText
            color: Theme.palette.ink
            font.pixelSize: 13
            lineHeight: 1.4
        }
        Label {
            text: "加速地址"
            textFormat: Text.PlainText
            color: Theme.palette.muted
            font.pixelSize: 12
        }
        Row {
            width: parent.width
            spacing: 8
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                source: Qt.resolvedUrl("icons/bolt.svg")
                color: Theme.palette.muted
            }
            TextField {
                id: field
                objectName: "acceleratorField"
                width: parent.width - 28
                placeholderText: UserPreferences.defaultAcceleratorBase()
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                selectByMouse: true
                Accessible.name: "加速地址"
                onAccepted: dialog.accept()
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "acceleratorCancel"
            text: "取消"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "acceleratorSave"
            text: "保存"
            flat: true
            Material.foreground: Theme.palette.brand
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }

    onAccepted: dialog.saved(field.text)
}
