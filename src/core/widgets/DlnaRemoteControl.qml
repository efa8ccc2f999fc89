import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// The cast remote control: title, renderer, position slider with its times, seek and play buttons, volume
// and exit. The sheet around it closes once exiting has disconnected.
ColumnLayout {
    id: control

    signal closeRequested()
    readonly property alias controlState: remote

    spacing: 8

    DlnaRemoteControlState {
        id: remote
        objectName: "dlnaRemoteControlState"
        onCloseRequested: control.closeRequested()
    }

    Label {
        objectName: "remoteTitle"
        Layout.fillWidth: true
        text: remote.title
        textFormat: Text.PlainText
        font.pointSize: 18
        font.bold: true
        maximumLineCount: 1
        elide: Text.ElideRight
    }
    Label {
        objectName: "remoteDevice"
        Layout.fillWidth: true
        text: remote.deviceLine
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.colorScheme.onSurfaceVariant
    }
    Slider {
        id: positionSlider
        objectName: "remotePosition"
        Layout.fillWidth: true
        enabled: remote.sliderEnabled
        from: 0
        to: remote.sliderMaximum
        value: remote.sliderValue
        onMoved: remote.drag(value)
        onPressedChanged: if (!pressed) remote.release(value)
    }
    RowLayout {
        Layout.fillWidth: true
        Label {
            objectName: "remotePositionText"
            text: remote.positionText
            font.pixelSize: 12
        }
        Item { Layout.fillWidth: true }
        Label {
            objectName: "remoteDurationText"
            text: remote.durationText
            font.pixelSize: 12
        }
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 16
        MediaIconButton {
            iconName: "rewind"
            tip: "后退 10 秒"
            iconColor: Theme.colorScheme.onSurface
            onClicked: remote.seekBackward()
        }
        MediaIconButton {
            objectName: "remotePlayPause"
            iconName: remote.playing ? "pause" : "play"
            tip: remote.playing ? "暂停" : "播放"
            iconSize: 34
            iconColor: Theme.colorScheme.onSurface
            onClicked: remote.playOrPause()
        }
        MediaIconButton {
            iconName: "fast_forward"
            tip: "前进 10 秒"
            iconColor: Theme.colorScheme.onSurface
            onClicked: remote.seekForward()
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        SvgIcon {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            source: "icons/volume_down.svg"
            color: Theme.colorScheme.onSurfaceVariant
        }
        Slider {
            objectName: "remoteVolume"
            Layout.fillWidth: true
            from: 0
            to: 1
            value: remote.volumeValue
            onMoved: remote.setVolume(value)
        }
        Label {
            objectName: "remoteVolumeText"
            text: remote.volumeText
        }
    }
    Button {
        objectName: "remoteExit"
        Layout.fillWidth: true
        flat: true
        text: "退出投屏"
        icon.source: Qt.resolvedUrl("icons/cast.svg")
        icon.color: Theme.colorScheme.primary
        Material.foreground: Theme.colorScheme.primary
        background: Rectangle {
            implicitHeight: 40
            radius: 20
            color: "transparent"
            border.width: 1
            border.color: Theme.colorScheme.outline
        }
        onClicked: remote.exitCast()
    }
}
