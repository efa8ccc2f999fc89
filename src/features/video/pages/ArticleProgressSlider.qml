import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The reading-progress slider at the right edge of the article body: a thin track with the part read, a
// thumb to drag and, while dragging, the percentage. It shows while the list scrolls and fades 2.5 s after;
// while hidden it takes no input, and where it has no part input reaches the list.
Item {
    id: slider

    // The article list.
    property Flickable list
    readonly property alias sliderState: sliderState

    objectName: "articleProgressSlider"
    width: 88
    opacity: sliderState.shown ? 1 : 0
    enabled: sliderState.shown
    Behavior on opacity {
        NumberAnimation { duration: 200 }
    }

    ArticleProgressSliderState {
        id: sliderState
        list: slider.list
        height: slider.height
    }

    Item {
        id: track
        objectName: "article-progress-track"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 16

        Rectangle {
            x: 6
            y: 14
            width: 4
            height: Math.max(0, parent.height - 28)
            radius: 2
            color: Qt.rgba(Theme.colorScheme.onSurface.r, Theme.colorScheme.onSurface.g,
                           Theme.colorScheme.onSurface.b, 0.12)
        }
        Rectangle {
            x: 6
            y: 14
            width: 4
            height: sliderState.fillLength
            radius: 2
            color: Theme.colorScheme.primary
        }
        MouseArea {
            anchors.fill: parent
            onPressed: mouse => sliderState.seekTo(mouse.y)
        }
    }

    Item {
        id: thumbHit
        objectName: "article-progress-thumb-hit"
        anchors.right: parent.right
        y: sliderState.thumbTop - 4
        width: 16
        height: 34

        Rectangle {
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2 + 2
            width: 12
            height: 26
            radius: 6
            color: Qt.rgba(0, 0, 0, 0.25)
            opacity: 0.6
        }
        Rectangle {
            objectName: "article-progress-thumb"
            anchors.centerIn: parent
            width: 12
            height: 26
            radius: 6
            color: Theme.colorScheme.primary
        }

        // Takes every press on the thumb, so none reaches the track beneath; a drag moves the list.
        MouseArea {
            objectName: "article-progress-thumb-area"
            anchors.fill: parent
            preventStealing: true
            property real lastY: 0
            onPressed: mouse => {
                lastY = mapToItem(slider, mouse.x, mouse.y).y
                sliderState.startThumbDrag()
            }
            onPositionChanged: mouse => {
                const y = mapToItem(slider, mouse.x, mouse.y).y
                sliderState.updateThumbDrag(y - lastY)
                lastY = y
            }
            onReleased: sliderState.endThumbDrag()
            onCanceled: sliderState.endThumbDrag()
        }
    }

    Rectangle {
        objectName: "article-progress-label"
        visible: sliderState.dragging
        anchors.right: parent.right
        anchors.rightMargin: 26
        y: sliderState.labelTop
        width: percent.implicitWidth + 16
        height: percent.implicitHeight + 8
        radius: 8
        color: Theme.colorScheme.onSurface

        Label {
            id: percent
            anchors.centerIn: parent
            text: sliderState.percentText
            textFormat: Text.PlainText
            color: Theme.colorScheme.surface
            font.pixelSize: 12
            font.bold: true
        }
    }
}
