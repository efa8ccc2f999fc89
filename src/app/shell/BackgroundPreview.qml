import QtQuick
import QtQuick.Controls.Material
import Kelvu

// How the pages' background looks: the image scaled to cover at its opacity, or the diamond pattern in the
// outline colour without one (and in place of an image that does not decode).
Rectangle {
    id: preview

    // The image file; empty for none.
    property url source
    property real imageOpacity: 1

    implicitHeight: 112
    radius: 12
    clip: true
    color: Theme.pageBackground
    border.width: 1
    border.color: Theme.palette.outline

    DiamondPatternPainter {
        objectName: "previewPattern"
        anchors.fill: parent
        visible: image.status !== Image.Ready
        lineColor: Theme.palette.outline
    }
    Image {
        id: image
        objectName: "previewImage"
        anchors.fill: parent
        visible: status === Image.Ready
        source: preview.source
        opacity: preview.imageOpacity
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize: Qt.size(Math.ceil(preview.width * Screen.devicePixelRatio),
                            Math.ceil(preview.height * Screen.devicePixelRatio))
    }
    Rectangle {
        anchors { left: parent.left; bottom: parent.bottom; margins: 8 }
        width: caption.implicitWidth + 16
        height: caption.implicitHeight + 8
        radius: height / 2
        color: Qt.rgba(Theme.palette.card.r, Theme.palette.card.g, Theme.palette.card.b, 0.88)

        Label {
            id: caption
            objectName: "previewCaption"
            anchors.centerIn: parent
            text: preview.source.toString() !== "" ? "自适应填充预览" : "默认网格"
            textFormat: Text.PlainText
            color: Theme.palette.ink
            font.pixelSize: 12
        }
    }
}
