import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A member's round avatar: the first character of the name in the brand colour on a tint of it, and over it
// the image at the address when there is one the filter lets through. Tappable only when enabled.
AbstractButton {
    id: avatar

    property string name
    property string address
    // What shows without a name.
    property string fallbackLetter: "K"
    // The colour around the avatar, which rounds the image's corners.
    property color frameColor: Theme.palette.card
    // The letter and the round behind it.
    property color letterColor: Theme.palette.brand
    property color tintColor: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.14)
    property real size: 40

    readonly property string source: SafeAddress.http(avatar.address)

    implicitWidth: size
    implicitHeight: size
    focusPolicy: enabled ? Qt.TabFocus : Qt.NoFocus
    Accessible.name: avatar.name !== "" ? avatar.name : avatar.fallbackLetter
    Accessible.onPressAction: {
        if (avatar.enabled)
            avatar.clicked()
    }

    background: Item {}
    contentItem: Item {
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: avatar.tintColor
        }
        Label {
            objectName: "avatarLetter"
            anchors.centerIn: parent
            text: avatar.name !== "" ? avatar.name.substring(0, avatar.name.codePointAt(0) > 0xFFFF ? 2 : 1)
                                     : avatar.fallbackLetter
            textFormat: Text.PlainText
            color: avatar.letterColor
            font.pixelSize: Math.round(avatar.size * 0.42)
            font.bold: true
        }
        ServicePicture {
            id: image
            objectName: "avatarImage"
            anchors.fill: parent
            visible: status === Image.Ready
            address: avatar.source
        }
        // A ring in the surrounding colour hides the square image's corners.
        Rectangle {
            readonly property real frame: Math.ceil(avatar.size * 0.22)
            visible: image.visible
            anchors.fill: parent
            anchors.margins: -frame
            radius: width / 2
            color: "transparent"
            border.width: frame
            border.color: avatar.frameColor
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            radius: width / 2
            color: "transparent"
            visible: avatar.visualFocus
            border.width: 2
            border.color: Theme.palette.brand
        }
    }
}
