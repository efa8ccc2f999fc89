import QtQuick
import QtQuick.Controls.Material
import QtMultimedia
import Kelvu

// The full-screen player of a finished download: one part at a time from its file, a part menu, tap to show
// or hide the controls, double tap to play or pause, long press for 2×, horizontal drag to seek, vertical
// slides for brightness (left) and volume (right), a seek bar and the settings panel.
Rectangle {
    id: page

    property string title
    // [{part, path}]: each finished part and its file.
    property var files: []
    property int initialPart: 1

    color: "black"

    LocalVideoPlayerState {
        id: player
        objectName: "localPlayerState"
        title: page.title
        files: page.files
        initialPart: page.initialPart
        windowWidth: page.Window.window ? page.Window.window.width : page.width
        windowHeight: page.Window.window ? page.Window.window.height : page.height
    }

    Component.onCompleted: player.start()
    Component.onDestruction: player.close()

    // A dark rounded box with a line of white text; it takes no touches.
    component Bubble: Rectangle {
        property alias text: bubbleLabel.text
        implicitWidth: bubbleLabel.implicitWidth + 28
        implicitHeight: bubbleLabel.implicitHeight + 14
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.66)

        Label {
            id: bubbleLabel
            anchors.centerIn: parent
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14
        }
    }

    // What a vertical slide changes, and to what.
    component VerticalSlideFeedback: Rectangle {
        id: feedback
        property bool brightness
        property double value
        property string text
        implicitWidth: 132
        implicitHeight: 96
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.66)

        Column {
            anchors.centerIn: parent
            spacing: 8

            SvgIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 30
                height: 30
                color: "white"
                source: feedback.brightness ? Qt.resolvedUrl("icons/brightness.svg")
                      : feedback.value <= 0 ? Qt.resolvedUrl("../../core/widgets/icons/volume_off.svg")
                      : Qt.resolvedUrl("../../core/widgets/icons/volume_up.svg")
            }
            Label {
                objectName: "slideFeedbackText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: feedback.text
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 15
                font.bold: true
            }
        }
    }

    // The bar of the error and loading views: back and the title.
    component TitleBar: Item {
        property bool backButton: true
        height: 52

        IconButton {
            id: back
            objectName: "playerBack"
            visible: parent.backButton
            anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
            iconName: "back"
            toolTip: "退出"
            iconColor: "white"
            onClicked: Navigator.pop()
        }
        Label {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * (back.width + 8))
            text: page.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: "white"
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
    }

    // ---- The error view ----
    Item {
        anchors.fill: parent
        visible: player.hasError

        TitleBar {
            anchors { left: parent.left; right: parent.right; top: parent.top }
        }
        Label {
            objectName: "playerError"
            anchors.centerIn: parent
            width: parent.width - 64
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: player.error
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 15
        }
    }

    // ---- The loading view ----
    Item {
        anchors.fill: parent
        visible: !player.hasError && (!player.ready || !player.controller)

        TitleBar {
            anchors { left: parent.left; right: parent.right; top: parent.top }
        }
        Column {
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: 14

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: parent.visible
                Material.accent: "white"
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "#BDBDBD"
                font.pixelSize: 14
            }
        }
    }

    // ---- The picture ----
    Item {
        id: stage
        objectName: "playerStage"
        anchors.fill: parent
        visible: !player.hasError && player.ready && player.controller !== null

        VideoOutput {
            id: picture
            anchors.centerIn: parent
            width: Math.min(parent.width, parent.height * player.aspectRatio)
            height: width / player.aspectRatio
            fillMode: VideoOutput.PreserveAspectFit
        }
        VideoFrameRelay {
            controller: player.controller
            videoSink: picture.videoSink
        }

        // Every touch on the picture goes to the gestures; the state tells them apart.
        MouseArea {
            objectName: "playerGestures"
            anchors.fill: parent
            enabled: stage.visible
            preventStealing: true
            pressAndHoldInterval: 500
            onPressed: (mouse) => {
                const point = mapToItem(null, mouse.x, mouse.y)
                player.pointerPressed(mouse.x, mouse.y, point.x, point.y)
            }
            onPositionChanged: (mouse) => {
                const point = mapToItem(null, mouse.x, mouse.y)
                player.pointerMoved(mouse.x, mouse.y, point.x, point.y)
            }
            onReleased: player.pointerReleased()
            onPressAndHold: player.pointerHeld()
            onCanceled: player.pointerCanceled()
            // Over the controls while they are hidden: a tap there shows them, as it did, instead of
            // pressing what cannot be seen.
            z: controls.opacity === 0 ? 1 : 0
        }

        Item {
            id: controls
            objectName: "playerControls"
            anchors.fill: parent
            // Kept while hidden, so that the keyboard and a screen reader still reach them; reaching one
            // shows them.
            opacity: player.controlsVisible ? 1 : 0
            Sight.revealable: true
            Sight.onRevealRequested: player.showControls()

            Rectangle {
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 96
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.7) }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 110
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.75) }
                }
            }

            Row {
                id: topBar
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 4 }
                height: 52
                spacing: 4

                IconButton {
                    objectName: "playerExit"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "back"
                    toolTip: "退出"
                    iconColor: "white"
                    onClicked: Navigator.pop()
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 48 - (partMenuButton.visible ? partMenuButton.width + 4 : 0) - 48 - 12
                    text: page.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: "white"
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                }
                ToolButton {
                    id: partMenuButton
                    objectName: "partMenuButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: player.showsPartMenu
                    text: "P" + player.currentPart
                    Material.foreground: "white"
                    ToolTip.visible: hovered
                    ToolTip.text: "分 P"
                    Accessible.name: "分 P"
                    Accessible.onPressAction: clicked()
                    onClicked: partMenu.open()

                    Menu {
                        id: partMenu
                        objectName: "partMenu"
                        y: partMenuButton.height

                        Repeater {
                            model: player.partOrder

                            delegate: MenuItem {
                                required property var modelData
                                objectName: "partMenuItem"
                                text: "P" + modelData
                                checkable: true
                                checked: modelData === player.currentPart
                                Accessible.name: text
                                Accessible.onPressAction: triggered()
                                onTriggered: player.choosePart(modelData)
                            }
                        }
                    }
                }
                IconButton {
                    objectName: "playerSettings"
                    anchors.verticalCenter: parent.verticalCenter
                    iconSource: Qt.resolvedUrl("icons/settings.svg")
                    toolTip: "播放器设置"
                    iconColor: "white"
                    onClicked: player.toggleOptions()
                }
            }

            BusyIndicator {
                anchors.centerIn: parent
                visible: player.seeking || player.buffering
                running: visible
                Material.accent: "white"
            }

            Row {
                id: bottomBar
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
                height: 48
                spacing: 8

                IconButton {
                    objectName: "playPause"
                    anchors.verticalCenter: parent.verticalCenter
                    iconSource: Qt.resolvedUrl(player.playing ? "icons/pause.svg" : "icons/play.svg")
                    toolTip: player.playing ? "暂停" : "播放"
                    iconColor: "white"
                    onClicked: player.togglePlayback()
                }
                Label {
                    id: positionLabel
                    objectName: "positionText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: player.positionText
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 13
                }
                Slider {
                    id: seekBar
                    objectName: "seekBar"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 2 * 48 - positionLabel.width - durationLabel.width - 4 * parent.spacing
                    from: 0
                    to: player.seekMaximum
                    value: player.seekValue
                    Material.accent: Theme.palette.brand
                    Accessible.name: "播放进度"
                    onPressedChanged: {
                        player.seekBarPressed(pressed)
                        if (!pressed)
                            value = Qt.binding(() => player.seekValue)
                    }
                    onMoved: player.seekBarMoved(value)
                }
                Label {
                    id: durationLabel
                    objectName: "durationText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: player.durationText
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 13
                }
                IconButton {
                    objectName: "exitFullScreen"
                    anchors.verticalCenter: parent.verticalCenter
                    iconSource: Qt.resolvedUrl("icons/fullscreen_exit.svg")
                    iconColor: "white"
                    Accessible.name: "退出全屏"
                    onClicked: Navigator.pop()
                }
            }
        }

        VerticalSlideFeedback {
            objectName: "slideFeedback"
            anchors.centerIn: parent
            visible: player.showsSlideFeedback
            brightness: player.slideIsBrightness
            value: player.slideValue
            text: player.slideText
        }

        Bubble {
            objectName: "seekLabel"
            anchors { horizontalCenter: parent.horizontalCenter; verticalCenter: parent.verticalCenter
                      verticalCenterOffset: 70 }
            visible: player.seekLabel !== "" && player.controlsVisible
            text: player.seekLabel
        }

        Bubble {
            objectName: "fastPlayback"
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 64 }
            visible: player.longPressFast
            text: "2.0× 倍速播放"
        }

        PlayerMoreOverlay {
            anchors.fill: parent
            visible: player.optionsOpen
            volume: player.volume
            speed: player.speed
            onVolumeRequested: (value) => player.setVolume(value)
            onSpeedRequested: (value) => player.setSpeed(value)
            onCloseRequested: player.toggleOptions()
        }
    }
}
