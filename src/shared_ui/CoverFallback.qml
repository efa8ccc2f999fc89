import QtQuick
import Kelvu

// A cover without an image: a black box, or the tag page's blue gradient, with the icon of the item's type.
Item {
    id: fallback

    // The ContentPreview whose cover this stands in for.
    property var item
    // The tag page's look: the gradient and a 34 px icon.
    property bool tinted: false
    readonly property bool video: item ? item.type === 1 : false

    Rectangle {
        anchors.fill: parent
        visible: !fallback.tinted
        color: "black"
    }

    // Diagonal, from the top left to the bottom right: a horizontal gradient turned by the box's diagonal.
    Item {
        anchors.fill: parent
        visible: fallback.tinted
        clip: true

        Rectangle {
            readonly property real diagonal: Math.sqrt(fallback.width * fallback.width
                                                       + fallback.height * fallback.height)
            width: diagonal
            height: diagonal
            anchors.centerIn: parent
            rotation: Math.atan2(fallback.height, fallback.width) * 180 / Math.PI
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#5E90DD" }
                GradientStop { position: 1; color: "#95B3E6" }
            }
        }
    }

    SvgIcon {
        objectName: "coverFallbackIcon"
        anchors.centerIn: parent
        width: fallback.tinted ? 34 : Math.min(fallback.width, fallback.height) * 0.42
        height: width
        color: "white"
        opacity: 0.8
        source: fallback.tinted ? (fallback.video ? "icons/video_display.svg" : "icons/article_outline.svg")
                                : (fallback.video ? "icons/play_arrow.svg" : "icons/article_outline.svg")
    }
}
