import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import QtMultimedia
import Kelvu

// The floating mini player: a small draggable video window above every page. It shows only while the
// floating holder is visible with a controller, which nothing in this client makes it; otherwise it takes no
// space and no input.
Item {
    id: overlay

    // The expand button; the shell opens the session's video page.
    signal expandRequested()
    // 86 while the cast bar shows, else 12.
    property real bottomInset: 12
    property int hideDelay: 3000
    readonly property alias overlayState: overlayState

    visible: overlayState.shown

    FloatingVideoOverlayState {
        id: overlayState
        objectName: "floatingVideoOverlayState"
        viewWidth: overlay.width
        viewHeight: overlay.height
        bottomInset: overlay.bottomInset
        hideDelay: overlay.hideDelay
    }

    Item {
        id: miniWindow
        objectName: "floatingVideoWindow"
        x: overlayState.windowX
        y: overlayState.windowY
        width: overlayState.windowWidth
        height: overlayState.windowHeight

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: "black"
            layer.enabled: overlay.visible
            layer.effect: ElevationEffect { elevation: 16 }
        }
        // Made only while it shows: a video output brings up the whole media backend, which the start and a
        // run that never floats a video have no use for.
        Loader {
            anchors.fill: parent
            anchors.margins: 2
            active: overlay.visible
            sourceComponent: VideoOutput {
                id: picture
                fillMode: VideoOutput.PreserveAspectFit

                VideoFrameRelay {
                    controller: overlayState.controller
                    videoSink: picture.videoSink
                }
            }
        }

        TapHandler {
            onTapped: overlayState.tap()
        }
        DragHandler {
            id: drag
            property vector2d last
            target: null
            onActiveChanged: {
                last = Qt.vector2d(0, 0)
                if (active)
                    overlayState.dragStarted()
                else
                    overlayState.dragEnded()
            }
            onTranslationChanged: {
                overlayState.dragMoved(translation.x - last.x, translation.y - last.y)
                last = translation
            }
        }

        Item {
            objectName: "floatingControls"
            anchors.fill: parent
            opacity: overlayState.controlsVisible ? 1 : 0
            visible: opacity > 0
            // Hidden controls let taps through to the window, which shows them again.
            enabled: overlayState.controlsVisible
            Behavior on opacity { NumberAnimation { duration: 180 } }

            Rectangle {
                anchors.fill: parent
                radius: 10
                gradient: Gradient {
                    GradientStop { position: 0; color: "#99000000" }
                    GradientStop { position: 1; color: "#26000000" }
                }
            }
            MediaIconButton {
                objectName: "floatingClose"
                anchors { top: parent.top; right: parent.right }
                iconName: "close"
                iconSize: 20
                tip: "关闭小窗"
                onClicked: overlayState.close()
            }
            MediaIconButton {
                objectName: "floatingPlayPause"
                anchors.centerIn: parent
                iconName: overlayState.playing ? "pause" : "play"
                iconSize: 34
                tip: overlayState.playing ? "暂停" : "播放"
                onClicked: overlayState.togglePlayback()
            }
            MediaIconButton {
                objectName: "floatingExpand"
                anchors { left: parent.left; bottom: parent.bottom }
                iconName: "expand"
                iconSize: 20
                tip: "展开播放器"
                onClicked: overlay.expandRequested()
            }
        }
    }
}
