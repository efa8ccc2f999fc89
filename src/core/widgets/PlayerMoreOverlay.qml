import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The player's settings panel "更多设置". In the side presentation it darkens the player, whose tap closes it,
// and shows a panel along the right edge, half the width and the full height, with the group "播放": mute,
// the volume and the playback speed. It keeps nothing of its own but the last audible volume; the player
// applies what is asked:
//     PlayerMoreOverlay {
//         volume: player.volume
//         speed: player.speed
//         onVolumeRequested: (value) => player.setVolume(value)
//         onSpeedRequested: (value) => player.setSpeed(value)
//         onCloseRequested: player.toggleOptions()
//     }
Item {
    id: overlay

    property double volume: 1
    property double speed: 1
    property int presentation: PlayerMorePresentation.Side
    // The group "播放偏好" shows only with quality options or an autoplay value; the local player gives
    // neither.
    property var qualityOptions: []

    signal volumeRequested(double value)
    signal speedRequested(double value)
    signal closeRequested()

    PlayerMoreOverlayState {
        id: panelState
        volume: overlay.volume
        speed: overlay.speed
    }

    Keys.onEscapePressed: overlay.closeRequested()

    Rectangle {
        objectName: "playerMoreShade"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)

        // Takes the press, so the player beneath never sees it.
        MouseArea {
            anchors.fill: parent
            onClicked: overlay.closeRequested()
        }
    }

    Rectangle {
        id: panel
        objectName: "playerMorePanel"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: parent.width / 2
        color: Qt.rgba(0.08, 0.08, 0.1, 0.94)

        // Presses on the panel stay on the panel.
        MouseArea {
            anchors.fill: parent
        }

        Item {
            id: header
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 52

            Label {
                anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
                text: "更多设置"
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 17
                font.bold: true
            }
            MediaIconButton {
                objectName: "playerMoreClose"
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                iconName: "close"
                tip: "关闭"
                onClicked: overlay.closeRequested()
            }
        }

        Flickable {
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
            contentHeight: group.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: group
                x: 20
                width: parent.width - 40
                spacing: 12

                Label {
                    text: "播放"
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.pixelSize: 12
                    font.bold: true
                }

                Row {
                    width: parent.width
                    spacing: 8

                    MediaIconButton {
                        id: mute
                        objectName: "playerMoreMute"
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: panelState.muted ? "volume_off" : "volume_up"
                        tip: panelState.muteToolTip
                        onClicked: overlay.volumeRequested(panelState.muteTarget())
                    }
                    Label {
                        id: volumeLabel
                        anchors.verticalCenter: parent.verticalCenter
                        text: "音量"
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 14
                    }
                    Slider {
                        id: volumeSlider
                        objectName: "playerMoreVolume"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(60, parent.width - mute.width - volumeLabel.width - volumeText.width
                                        - 3 * parent.spacing)
                        from: 0
                        to: 1
                        value: overlay.volume
                        Material.accent: Theme.palette.brand
                        Accessible.name: "音量"
                        onMoved: {
                            overlay.volumeRequested(value)
                            value = Qt.binding(() => overlay.volume)
                        }
                    }
                    Label {
                        id: volumeText
                        objectName: "playerMoreVolumeText"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 44
                        horizontalAlignment: Text.AlignRight
                        text: panelState.volumeText
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 13
                    }
                }

                Label {
                    text: "播放速度"
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 14
                }
                Flow {
                    width: parent.width
                    spacing: 8

                    Repeater {
                        model: panelState.speedChips

                        delegate: AbstractButton {
                            id: chip
                            required property var modelData
                            objectName: "speedChip"
                            implicitWidth: chipLabel.implicitWidth + 24
                            implicitHeight: 32
                            text: modelData.text
                            checkable: true
                            checked: modelData.selected
                            Accessible.name: text
                            Accessible.checkable: true
                            Accessible.checked: modelData.selected
                            Accessible.onPressAction: chip.clicked()
                            onClicked: overlay.speedRequested(modelData.speed)

                            background: Rectangle {
                                radius: 16
                                color: chip.modelData.selected ? Theme.palette.brand : Qt.rgba(1, 1, 1, 0.12)
                            }
                            contentItem: Label {
                                id: chipLabel
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                text: chip.text
                                textFormat: Text.PlainText
                                color: "white"
                                font.pixelSize: 13
                                font.bold: chip.modelData.selected
                            }
                        }
                    }
                }
            }
        }
    }
}
