import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A round avatar: the image of an already filtered address over the name's first letter.
Rectangle {
    id: avatar

    property string source
    property string initial: "?"
    property real size: 44

    width: size
    height: size
    radius: size / 2
    color: Theme.palette.softFill
    clip: true

    Label {
        anchors.centerIn: parent
        visible: image.status !== Image.Ready
        text: avatar.initial
        textFormat: Text.PlainText
        color: Theme.palette.brand
        font.pixelSize: avatar.size * 0.42
        font.bold: true
    }
    ServicePicture {
        id: image
        anchors.fill: parent
        visible: status === Image.Ready
        address: avatar.source
    }
}
