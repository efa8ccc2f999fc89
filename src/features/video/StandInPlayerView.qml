import QtQuick
import QtQuick.Controls.Material
import QtMultimedia
import Kelvu

// The player slot's picture until the full player lands: the video, play and pause, back, and the quality
// playing.
Rectangle {
    id: view

    property VideoDetailState pageState
    property var qualities: []
    readonly property alias player: player

    color: "black"

    StandInVideoPlayer {
        id: player
        objectName: "standInPlayer"
        page: view.pageState
        qualities: view.qualities
    }

    VideoOutput {
        id: picture
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectFit
    }
    VideoFrameRelay {
        controller: player.controller
        videoSink: picture.videoSink
    }

    TapHandler {
        onTapped: player.togglePlay()
    }

    Label {
        anchors.centerIn: parent
        visible: player.failed
        text: "视频加载失败"
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 14
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 52
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.55) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    IconButton {
        objectName: "playerBackButton"
        anchors { left: parent.left; top: parent.top; margins: 4 }
        iconName: "back"
        toolTip: "返回"
        iconColor: "white"
        onClicked: Navigator.pop()
    }

    Row {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 6 }
        spacing: 6
        IconButton {
            objectName: "playPauseButton"
            iconSource: Qt.resolvedUrl(player.playing ? "icons/pause.svg" : "icons/play.svg")
            toolTip: player.playing ? "暂停" : "播放"
            iconColor: "white"
            onClicked: player.togglePlay()
        }
        Label {
            objectName: "playingQuality"
            anchors.verticalCenter: parent.verticalCenter
            text: player.qualityText
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 13
        }
    }
}
