import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The release's star map: the swan drawn star by star over a drifting starfield, then its code name. Only
// its close button or Esc closes it; both timelines stop with it.
Popup {
    id: map

    property var result
    readonly property color accent: "#89CFF0"
    // The ambient breathing of the starfield image, once per loop.
    readonly property real breath: (1 - Math.cos(2 * Math.PI * map.timeline.ambient)) / 2

    function reveal(begin, end) {
        // Reading progress here makes every binding that calls this follow the main timeline.
        return map.timeline.progress >= 0 ? map.timeline.reveal(begin, end) : 0
    }

    AboutDialogState {
        id: about
    }
    // Both timelines; a property so that a test can reach it and set any moment.
    readonly property StarMapTimeline timeline: StarMapTimeline {
        objectName: "starMapTimeline"
    }

    objectName: "versionConstellation"
    modal: true
    Overlay.modal: ModalDim {}
    focus: true
    closePolicy: Popup.CloseOnEscape
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 150 }
    }
    onOpened: map.timeline.start()
    onAboutToHide: map.timeline.stop()

    background: Rectangle {
        color: "black"
    }

    contentItem: Item {
        clip: true

        DeepStarfield {
            objectName: "deepStarfield"
            anchors.fill: parent
            reveal: map.reveal(0, 0.24)
            ambient: map.timeline.ambient
        }

        Image {
            anchors.centerIn: parent
            width: parent.width
            height: parent.height
            source: "assets/constellation_starfield.png"
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: Math.max(parent.width, 1)
            opacity: map.reveal(0, 0.28) * (0.58 + 0.28 * map.breath)
            scale: 1.04 + 0.12 * map.breath
        }

        CygnusSequence {
            objectName: "cygnusSequence"
            anchors.fill: parent
            starProgress: map.reveal(0.25, 0.5)
            lineProgress: map.reveal(0.48, 0.76)
        }

        IconButton {
            objectName: "closeStarMap"
            anchors { top: parent.top; right: parent.right; margins: 12 }
            iconSource: Qt.resolvedUrl("icons/close.svg")
            toolTip: "关闭星图"
            iconColor: Qt.rgba(1, 1, 1, 0.54)
            opacity: map.reveal(0.12, 0.22)
            onClicked: map.close()
        }

        component FadeUp: Item {
            property real progress
            default property alias content: holder.data
            width: parent ? parent.width : 0
            implicitHeight: holder.childrenRect.height
            Item {
                id: holder
                width: parent.width
                height: childrenRect.height
                y: (1 - parent.progress) * 12
                opacity: parent.progress
            }
        }

        Column {
            anchors { bottom: parent.bottom; bottomMargin: 48; horizontalCenter: parent.horizontalCenter }
            width: Math.min(parent.width - 48, 560)
            spacing: 14

            FadeUp {
                progress: map.reveal(0.76, 0.84)
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "版本星图  1.6"
                    textFormat: Text.PlainText
                    color: map.accent
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    font.letterSpacing: 3
                }
            }
            FadeUp {
                progress: map.reveal(0.81, 0.9)
                Column {
                    width: parent.width
                    spacing: 4
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "CYG"
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.54)
                        font.pixelSize: 12
                        font.letterSpacing: 8
                    }
                    Label {
                        objectName: "constellation-codename"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "天鹅座"
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 38
                        font.weight: Font.Light
                        font.letterSpacing: 10
                    }
                }
            }
            FadeUp {
                progress: map.reveal(0.87, 0.96)
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "振翼越过长夜，向更远的星河启程。"
                    textFormat: Text.PlainText
                    color: "#D9FFFFFF"
                    font.pixelSize: 15
                    font.letterSpacing: 1.5
                    lineHeight: 1.6
                }
            }
            FadeUp {
                progress: map.reveal(0.93, 1.0)
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "KELVU CLIENT  ·  v" + about.versionName + " (" + about.buildNumber + ")"
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Qt.rgba(1, 1, 1, 0.38)
                    font.pixelSize: 10
                    font.letterSpacing: 2
                }
            }
        }
    }
}
