import QtQuick
import QtQuick.Controls.Material
import QtMultimedia
import Kelvu

// The inline player: the picture (or the cover until the first play), the bullet comments, the control
// layer that fades after a while of playing, the error panel, the gesture area and its chips.
Item {
    id: view

    property QtObject controller
    property VideoDetailState pageState
    // The page this player sits on, for the route observer.
    property QtObject route
    property var preview
    property var qualities: []
    // The height the surface wants when its height is open (portrait): from the screen's height, the
    // picture's aspect and the width.
    property real screenHeight: Window.height
    readonly property real portraitHeight: PlayerText.portraitViewport(view.screenHeight, playerState.aspect,
                                                                        view.width).surfaceHeight
    readonly property alias playerState: playerState

    KelvuVideoPlayerState {
        id: playerState
        objectName: "videoPlayerState"
        controller: view.controller
        pageState: view.pageState
        route: view.route
        title: view.preview ? view.preview.title : ""
        cover: view.preview ? view.preview.cover : ""
        preview: view.preview
        qualities: view.qualities
    }

    Component.onCompleted: playerState.start()
    Component.onDestruction: playerState.dispose()

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Item {
        id: videoBox
        objectName: "videoBox"
        readonly property var geometry: PlayerText.fittedVideo(view.width, view.height, playerState.aspect)
        anchors.centerIn: parent
        width: geometry.videoWidth
        height: geometry.videoHeight
        visible: playerState.surface === KelvuVideoPlayerState.Surface.Ready

        VideoOutput {
            id: picture
            objectName: "videoPicture"
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectFit
        }
        VideoFrameRelay {
            controller: playerState.player
            videoSink: picture.videoSink
        }
        ServicePicture {
            id: coverImage
            objectName: "videoCover"
            anchors.fill: parent
            visible: !playerState.started && source.toString() !== "" && status !== Image.Error
            address: SafeAddress.http(playerState.cover)
        }
        DanmakuCanvas {
            objectName: "videoDanmaku"
            anchors.fill: parent
            items: playerState.danmakuWindow
            textOpacity: playerState.danmakuOpacity
            fontSize: playerState.danmakuSize
        }
    }

    BusyIndicator {
        objectName: "playerLoading"
        anchors.centerIn: parent
        visible: playerState.surface === KelvuVideoPlayerState.Surface.Loading
        running: visible
        Material.accent: "white"
    }

    // The gesture area spans the surface; the controls above it take their own touches only while shown.
    MouseArea {
        id: gestures
        objectName: "playerGestures"
        anchors.fill: parent
        preventStealing: true
        onPressed: mouse => playerState.pointerPressed(mouse.x, mouse.y, gestures.mapToItem(null, mouse.x, 0).x)
        onPositionChanged: mouse => playerState.pointerMoved(mouse.x, mouse.y,
                                                             gestures.mapToItem(null, mouse.x, 0).x,
                                                             view.Window.width, view.height)
        onReleased: playerState.pointerReleased()
        onCanceled: playerState.pointerCanceled()
        // Over the controls while they are hidden: a tap there shows them, as it did, instead of pressing
        // what cannot be seen.
        z: controls.visible && !controls.shown ? 1 : 0
    }

    Column {
        objectName: "playerError"
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 10
        visible: playerState.surface === KelvuVideoPlayerState.Surface.Failed

        Label {
            objectName: "playerErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: playerState.loadError
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 13
        }
        Button {
            id: retryButton
            objectName: "playerRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            highlighted: true
            enabled: playerState.hasSelection
            text: "点击重试"
            icon.source: Qt.resolvedUrl("../../../shared_ui/icons/refresh.svg")
            Accessible.name: text
            Accessible.onPressAction: retryButton.clicked()
            onClicked: playerState.retry()
        }
        Button {
            id: diagnosticsButton
            objectName: "playerDiagnostics"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            text: "网络诊断"
            icon.source: Qt.resolvedUrl("../icons/network_check.svg")
            Material.foreground: "white"
            Accessible.name: text
            Accessible.onPressAction: diagnosticsButton.clicked()
            onClicked: playerState.openDiagnostics()
        }
    }

    component TitleRow: Row {
        id: titleRow
        spacing: 2
        property real available: 0
        property KelvuVideoPlayerState player

        IconButton {
            objectName: "playerBack"
            iconName: "back"
            toolTip: "返回"
            iconColor: "white"
            onClicked: titleRow.player.back()
        }
        IconButton {
            objectName: "playerHome"
            iconName: "house"
            toolTip: "返回首页"
            iconColor: "white"
            onClicked: titleRow.player.home()
        }
        Label {
            objectName: "playerTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, titleRow.available)
            text: titleRow.player ? titleRow.player.titleLine : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: "white"
            font.pixelSize: 14
        }
    }

    TitleRow {
        objectName: "video-player-fallback-header"
        anchors { left: parent.left; top: parent.top; margins: 4 }
        available: view.width - 100
        player: playerState
        visible: playerState.surface !== KelvuVideoPlayerState.Surface.Ready
    }

    Item {
        id: controls
        objectName: "playerControls"
        anchors.fill: parent
        readonly property bool shown: playerState.surface === KelvuVideoPlayerState.Surface.Ready
                                      && playerState.controlsVisible
        opacity: shown ? 1 : 0
        // Kept while they fade out, so that the keyboard and a screen reader still reach 返回 and the
        // controls; reaching one shows them.
        visible: playerState.surface === KelvuVideoPlayerState.Surface.Ready
        Sight.revealable: true
        Sight.onRevealRequested: playerState.showControls()
        Behavior on opacity { NumberAnimation { duration: 180 } }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.55) }
                GradientStop { position: 0.3; color: "transparent" }
                GradientStop { position: 0.7; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.6) }
            }
        }

        TitleRow {
            id: topRow
            anchors { left: parent.left; top: parent.top; margins: 4 }
            available: view.width - 8 - 4 * 44
            player: playerState
        }
        Row {
            anchors { right: parent.right; top: parent.top; margins: 4 }
            IconButton {
                id: qualityButton
                objectName: "playerQualityButton"
                iconSource: Qt.resolvedUrl("../icons/hd.svg")
                toolTip: "清晰度"
                iconColor: "white"
                onClicked: qualityMenu.open()

                Menu {
                    id: qualityMenu
                    objectName: "playerQualityMenu"
                    y: qualityButton.height
                    Repeater {
                        model: playerState.menuEntries
                        delegate: MenuItem {
                            required property var modelData
                            objectName: "qualityEntry" + modelData.index
                            height: 48
                            text: modelData.label
                            checkable: true
                            checked: modelData.selected
                            onTriggered: playerState.chooseQuality(modelData.index)
                        }
                    }
                }
            }
            IconButton {
                objectName: "playerSettingsButton"
                iconSource: Qt.resolvedUrl("../icons/tune.svg")
                toolTip: "播放器设置"
                iconColor: "white"
                onClicked: playerState.openPlaybackSettings()
            }
        }

        BusyIndicator {
            objectName: "playerBuffering"
            anchors.centerIn: parent
            visible: playerState.dragSeeking || playerState.buffering
            running: visible
            Material.accent: "white"
        }

        Row {
            id: bottomRow
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 4 }
            spacing: 4

            IconButton {
                id: playButton
                objectName: "playerPlayPause"
                anchors.verticalCenter: parent.verticalCenter
                iconSource: Qt.resolvedUrl(playerState.playing ? "../icons/pause.svg" : "../icons/play.svg")
                toolTip: playerState.playing ? "暂停" : "播放"
                iconColor: "white"
                onClicked: playerState.startTogglePlayback()
            }
            Label {
                id: positionText
                objectName: "playerPosition"
                anchors.verticalCenter: parent.verticalCenter
                text: PlayerText.duration(playerState.positionMs)
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 12
            }
            Slider {
                id: progress
                objectName: "playerProgress"
                anchors.verticalCenter: parent.verticalCenter
                width: bottomRow.width - playButton.width - positionText.width - durationText.width
                       - fullscreenButton.width - 4 * bottomRow.spacing
                from: 0
                to: playerState.durationMs < 1 ? 1 : playerState.durationMs
                Material.accent: "white"
                Accessible.name: "播放进度"
                Binding on value {
                    when: !progress.pressed
                    value: playerState.durationMs < 1 ? 0
                                                      : Math.min(Math.max(playerState.positionMs, 0), playerState.durationMs)
                    restoreMode: Binding.RestoreNone
                }
                onMoved: playerState.sliderMoved(progress.value)
                onPressedChanged: playerState.setSliderDragging(progress.pressed)
            }
            Label {
                id: durationText
                objectName: "playerDuration"
                anchors.verticalCenter: parent.verticalCenter
                text: PlayerText.duration(playerState.durationMs)
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 12
            }
            IconButton {
                id: fullscreenButton
                objectName: "playerFullscreen"
                anchors.verticalCenter: parent.verticalCenter
                iconSource: Qt.resolvedUrl("../icons/fullscreen.svg")
                toolTip: "全屏"
                iconColor: "white"
                onClicked: playerState.openFullscreen()
            }
        }
    }

    component Chip: Rectangle {
        property alias text: chipText.text
        width: chipText.implicitWidth + 28
        height: 36
        radius: 18
        color: Qt.rgba(0, 0, 0, 0.54)
        Label {
            id: chipText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14
        }
    }

    Chip {
        objectName: "seekChip"
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height / 2 + parent.height / 2 * 0.38 - height / 2
        visible: playerState.seekLabel !== "" && playerState.controlsVisible
        text: playerState.seekLabel
    }
    Chip {
        objectName: "longPressChip"
        anchors.centerIn: parent
        visible: playerState.longPressActive
        text: "2.0× 倍速播放"
    }
    VerticalSlideFeedback {
        objectName: "slideFeedback"
        anchors.centerIn: parent
        visible: playerState.slideShown
        isBrightness: playerState.slideIsBrightness
        value: playerState.slideValue
        text: playerState.slideText
    }
}
