import QtQuick
import QtQuick.Controls.Material
import QtMultimedia
import Kelvu

// The full-screen player over the whole window: the picture with its bullet comments, the controls with
// the part, quality and speed menus, the composer and the settings panel, one gesture area, and the
// keyboard shortcuts on the window. Closes with {showDanmaku, volume, speed}.
Item {
    id: page

    // Given by the inline player.
    property QtObject controller
    property string title
    property var danmaku: []
    property var qualities: []
    property var quality
    property bool showDanmaku: true
    property real danmakuOpacity: 1
    property real danmakuSize: 20
    property string defaultQuality
    property bool autoPlay: true
    property real volume: 1
    property real speed: 1
    property QtObject player
    readonly property alias overlayState: overlayState

    objectName: "fullscreenVideoOverlay"

    FullscreenVideoOverlayState {
        id: overlayState
        objectName: "fullscreenVideoOverlayState"
        controller: page.controller
        title: page.title
        danmaku: page.danmaku
        qualities: page.qualities
        quality: page.quality
        initialShowDanmaku: page.showDanmaku
        danmakuOpacity: page.danmakuOpacity
        danmakuSize: page.danmakuSize
        initialDefaultQuality: page.defaultQuality
        initialAutoPlay: page.autoPlay
        initialVolume: page.volume
        initialSpeed: page.speed
        player: page.player
        onComposerSent: composerField.text = ""
    }

    readonly property var hostWindow: Window.window
    onHostWindowChanged: overlayState.attachWindow(hostWindow)
    Component.onCompleted: overlayState.start(hostWindow)
    Component.onDestruction: overlayState.stop()

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Item {
        id: videoBox
        objectName: "fullscreenVideoBox"
        readonly property var geometry: PlayerText.fittedVideo(page.width, page.height, overlayState.aspect)
        anchors.centerIn: parent
        width: geometry.videoWidth
        height: geometry.videoHeight
        visible: !overlayState.switching

        VideoOutput {
            id: picture
            objectName: "fullscreenPicture"
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectFit
        }
        VideoFrameRelay {
            controller: overlayState.videoController
            videoSink: picture.videoSink
        }
        DanmakuCanvas {
            objectName: "fullscreenDanmaku"
            anchors.fill: parent
            items: overlayState.danmakuWindow
            textOpacity: overlayState.danmakuOpacity
            fontSize: overlayState.danmakuSize
        }
    }

    BusyIndicator {
        objectName: "fullscreenSwitching"
        anchors.centerIn: parent
        visible: overlayState.switching
        running: visible
        Material.accent: "white"
    }

    // Every pointer event of the page goes through the one gesture area.
    MouseArea {
        id: gestures
        objectName: "fullscreenGestures"
        anchors.fill: parent
        preventStealing: true
        onPressed: mouse => overlayState.pointerPressed(mouse.x, mouse.y, gestures.mapToItem(null, mouse.x, 0).x)
        onPositionChanged: mouse => overlayState.pointerMoved(mouse.x, mouse.y,
                                                              gestures.mapToItem(null, mouse.x, 0).x,
                                                              page.width, page.height)
        onReleased: overlayState.pointerReleased()
        onCanceled: overlayState.pointerCanceled()
        // Over the controls while they are hidden: a tap there shows them, as it did, instead of pressing
        // what cannot be seen.
        z: controls.visible && controls.opacity === 0 ? 1 : 0
    }

    Item {
        id: controls
        objectName: "fullscreenControls"
        anchors.fill: parent
        // Kept while hidden, so that the keyboard and a screen reader still reach them; reaching one shows
        // them.
        visible: !overlayState.switching
        opacity: overlayState.controlsVisible ? 1 : 0
        Sight.revealable: true
        Sight.onRevealRequested: overlayState.showControls()

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.6) }
                GradientStop { position: 0.22; color: "transparent" }
                GradientStop { position: 0.78; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.65) }
            }
        }

        Row {
            id: topBar
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
            spacing: 4

            IconButton {
                objectName: "fullscreenBack"
                iconName: "back"
                toolTip: "退出全屏"
                iconColor: "white"
                onClicked: overlayState.close()
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, topBar.width - topButtons.width - 48 - 2 * topBar.spacing)
                Label {
                    objectName: "fullscreenTitle"
                    width: parent.width
                    text: overlayState.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: "white"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Label {
                    objectName: "fullscreenPartLine"
                    text: overlayState.partLine
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.pixelSize: 11
                }
            }
            Row {
                id: topButtons
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                IconButton {
                    objectName: "fullscreenDanmakuToggle"
                    iconSource: Qt.resolvedUrl(overlayState.showDanmaku ? "../icons/subtitles.svg"
                                                                          : "../icons/subtitles_off.svg")
                    toolTip: overlayState.showDanmaku ? "关闭弹幕" : "打开弹幕"
                    iconColor: "white"
                    onClicked: overlayState.toggleDanmaku()
                }
                FullscreenTextButton {
                    objectName: "fullscreenComposeButton"
                    text: overlayState.composerOpen ? "收起" : "发弹幕"
                    onClicked: overlayState.toggleComposer()
                }
                FullscreenTextButton {
                    id: partButton
                    objectName: "fullscreenPartButton"
                    visible: overlayState.hasPartMenu
                    text: overlayState.partFace
                    toolTip: "分 P"
                    onClicked: partMenu.open()

                    Menu {
                        id: partMenu
                        objectName: "fullscreenPartMenu"
                        y: partButton.height
                        Repeater {
                            model: overlayState.partEntries
                            delegate: MenuItem {
                                required property var modelData
                                objectName: "fullscreenPartEntry" + modelData.part
                                text: modelData.text
                                checkable: true
                                checked: modelData.current
                                onTriggered: overlayState.choosePart(modelData.part)
                            }
                        }
                    }
                }
                FullscreenTextButton {
                    id: qualityButton
                    objectName: "fullscreenQualityButton"
                    text: overlayState.qualityFace
                    toolTip: "清晰度"
                    onClicked: qualityMenu.open()

                    Menu {
                        id: qualityMenu
                        objectName: "fullscreenQualityMenu"
                        y: qualityButton.height
                        Repeater {
                            model: overlayState.qualityEntries
                            delegate: MenuItem {
                                required property var modelData
                                objectName: "fullscreenQualityEntry" + modelData.index
                                text: modelData.text
                                checkable: true
                                checked: modelData.current
                                onTriggered: overlayState.chooseQuality(modelData.index)
                            }
                        }
                    }
                }
                IconButton {
                    objectName: "fullscreenSettingsButton"
                    iconSource: Qt.resolvedUrl("../icons/tune.svg")
                    toolTip: "播放器设置"
                    iconColor: "white"
                    onClicked: overlayState.toggleOptions()
                }
            }
        }

        Row {
            objectName: "fullscreenComposer"
            anchors { right: parent.right; rightMargin: 16; top: parent.top; topMargin: 58 }
            width: 320
            spacing: 8
            visible: overlayState.composerOpen
            onVisibleChanged: if (visible) composerField.forceActiveFocus()

            TextField {
                id: composerField
                objectName: "fullscreenComposerField"
                width: parent.width - composerSend.width - parent.spacing
                placeholderText: "发个弹幕…"
                placeholderTextColor: Qt.rgba(1, 1, 1, 0.5)
                maximumLength: 100
                color: "white"
                Material.accent: "white"
                Accessible.name: "发个弹幕…"
                onAccepted: overlayState.sendDanmaku(text)
            }
            Button {
                id: composerSend
                objectName: "fullscreenComposerSend"
                anchors.verticalCenter: parent.verticalCenter
                highlighted: true
                enabled: !overlayState.sending
                text: "发送"
                Accessible.name: "发送"
                Accessible.onPressAction: composerSend.clicked()
                onClicked: overlayState.sendDanmaku(composerField.text)
                contentItem: Item {
                    implicitWidth: Math.max(sendText.implicitWidth, 18)
                    implicitHeight: Math.max(sendText.implicitHeight, 18)
                    Label {
                        id: sendText
                        anchors.centerIn: parent
                        visible: !overlayState.sending
                        text: composerSend.text
                        textFormat: Text.PlainText
                        color: "white"
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        padding: 0
                        visible: overlayState.sending
                        running: visible
                        Material.accent: "white"
                    }
                }
            }
        }

        BusyIndicator {
            objectName: "fullscreenBuffering"
            anchors.centerIn: parent
            visible: overlayState.dragSeeking || overlayState.buffering
            running: visible
            Material.accent: "white"
        }

        Column {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom
                      leftMargin: 12; rightMargin: 12; bottomMargin: 4 }

            Slider {
                id: progress
                objectName: "fullscreenProgress"
                width: parent.width
                from: 0
                to: overlayState.sliderMaximum
                Material.accent: Theme.colorScheme.primary
                Accessible.name: "播放进度"
                Binding on value {
                    when: !progress.pressed
                    value: overlayState.sliderValue
                    restoreMode: Binding.RestoreNone
                }
                onMoved: overlayState.sliderMoved(progress.value)
                onPressedChanged: overlayState.setSliderDragging(progress.pressed)
            }
            Row {
                id: bottomRow
                width: parent.width
                spacing: 4

                IconButton {
                    id: playButton
                    objectName: "fullscreenPlayPause"
                    iconSource: Qt.resolvedUrl(overlayState.playing ? "../icons/pause.svg" : "../icons/play.svg")
                    toolTip: overlayState.playing ? "暂停（空格）" : "播放（空格）"
                    iconColor: "white"
                    onClicked: overlayState.startTogglePlayback()
                }
                IconButton {
                    id: backButton
                    objectName: "fullscreenRewind"
                    iconSource: Qt.resolvedUrl("../../../core/widgets/icons/rewind.svg")
                    toolTip: "后退 10 秒（←）"
                    iconColor: "white"
                    onClicked: overlayState.startSeekBy(-10)
                }
                IconButton {
                    id: forwardButton
                    objectName: "fullscreenForward"
                    iconSource: Qt.resolvedUrl("../../../core/widgets/icons/fast_forward.svg")
                    toolTip: "前进 10 秒（→）"
                    iconColor: "white"
                    onClicked: overlayState.startSeekBy(10)
                }
                Label {
                    id: timeLabel
                    objectName: "fullscreenTime"
                    anchors.verticalCenter: parent.verticalCenter
                    text: overlayState.timeText
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 12
                }
                Item {
                    width: Math.max(0, bottomRow.width - playButton.width - backButton.width - forwardButton.width
                                    - timeLabel.width - speedButton.width - exitButton.width - 6 * bottomRow.spacing)
                    height: 1
                }
                FullscreenTextButton {
                    id: speedButton
                    objectName: "fullscreenSpeedButton"
                    text: overlayState.speedFace
                    toolTip: "播放速度"
                    onClicked: speedMenu.open()

                    Menu {
                        id: speedMenu
                        objectName: "fullscreenSpeedMenu"
                        y: -implicitHeight
                        Repeater {
                            model: overlayState.speedEntries
                            delegate: MenuItem {
                                required property var modelData
                                objectName: "fullscreenSpeedEntry"
                                text: modelData.text
                                checkable: true
                                checked: modelData.current
                                onTriggered: overlayState.chooseSpeed(modelData.speed)
                            }
                        }
                    }
                }
                IconButton {
                    id: exitButton
                    objectName: "fullscreenExit"
                    iconSource: Qt.resolvedUrl("../../../core/widgets/icons/expand.svg")
                    toolTip: "退出全屏（Esc）"
                    iconColor: "white"
                    onClicked: overlayState.close()
                }
            }
        }
    }

    VerticalSlideFeedback {
        objectName: "fullscreenSlideFeedback"
        anchors.centerIn: parent
        visible: overlayState.slideShown
        isBrightness: overlayState.slideIsBrightness
        value: overlayState.slideValue
        text: (overlayState.slideIsBrightness ? "亮度 " : "音量 ") + Math.round(overlayState.slideValue * 100) + "%"
    }

    Rectangle {
        objectName: "fullscreenSeekLabel"
        anchors { horizontalCenter: parent.horizontalCenter; verticalCenter: parent.verticalCenter
                  verticalCenterOffset: page.height / 2 * 0.38 }
        visible: overlayState.seekLabel !== "" && overlayState.controlsVisible && !overlayState.switching
        width: seekText.implicitWidth + 28
        height: 36
        radius: 18
        color: Qt.rgba(0, 0, 0, 0.54)
        Label {
            id: seekText
            anchors.centerIn: parent
            text: overlayState.seekLabel
            textFormat: Text.PlainText
            color: "white"
        }
    }

    Rectangle {
        objectName: "fullscreenFastPlayback"
        anchors.centerIn: parent
        visible: overlayState.longPressActive && !overlayState.switching
        width: fastText.implicitWidth + 28
        height: 36
        radius: 18
        color: Qt.rgba(0, 0, 0, 0.54)
        Label {
            id: fastText
            anchors.centerIn: parent
            text: "2.0× 倍速播放"
            textFormat: Text.PlainText
            color: "white"
        }
    }

    PlayerMoreOverlay {
        anchors.fill: parent
        visible: overlayState.optionsOpen && !overlayState.composerOpen && !overlayState.switching
        presentation: PlayerMorePresentation.Side
        volume: overlayState.volume
        speed: overlayState.playbackSpeed
        defaultQuality: overlayState.defaultQuality
        qualityOptions: overlayState.qualityOptions
        autoPlay: overlayState.autoPlay
        onVolumeRequested: (value) => overlayState.setVolume(value)
        onSpeedRequested: (value) => overlayState.setPanelSpeed(value)
        onDefaultQualityRequested: (label) => overlayState.chooseDefaultQuality(label)
        onAutoPlayRequested: (value) => overlayState.chooseAutoPlay(value)
        onCloseRequested: overlayState.toggleOptions()
    }
}
