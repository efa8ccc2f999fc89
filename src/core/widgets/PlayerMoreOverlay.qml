import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The player's settings panel: volume with mute, playback speed and, where the caller offers them, the default
// quality and autoplay. In the side presentation it darkens the player, whose tap closes it, and stands along
// the right edge, half the width and the full height; in the bottom presentation it is the content of a sheet
// that lets it take its own height. It keeps nothing of its own but the last audible volume; the caller
// applies what is asked and gives the new values back:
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
    // Quality labels offered as default; none hides the section.
    property var qualityOptions: []
    property string defaultQuality
    // A bool, or undefined to hide the autoplay row.
    property var autoPlay: undefined
    // The bottom panel's height follows the screen's.
    property real screenHeight: Window.height > 0 ? Window.height : height
    readonly property var colors: panelState.colorsFor(presentation, Theme.colorScheme)
    readonly property bool side: presentation === PlayerMorePresentation.Side

    signal volumeRequested(double value)
    signal speedRequested(double value)
    signal defaultQualityRequested(string label)
    signal autoPlayRequested(bool value)
    signal closeRequested()

    objectName: "player-more-overlay"
    implicitHeight: side ? 0 : panelState.bottomHeight(screenHeight)

    PlayerMoreOverlayState {
        id: panelState
        volume: overlay.volume
        speed: overlay.speed
        defaultQuality: overlay.defaultQuality
        qualityOptions: overlay.qualityOptions
        autoPlay: overlay.autoPlay
        presentation: overlay.presentation
    }

    Keys.onEscapePressed: overlay.closeRequested()

    Rectangle {
        objectName: "player-more-barrier"
        anchors.fill: parent
        visible: overlay.side
        color: Qt.rgba(0, 0, 0, 0.6)

        // Takes the press, so the player beneath never sees it.
        MouseArea {
            anchors.fill: parent
            onClicked: overlay.closeRequested()
        }
    }

    Item {
        id: panel
        objectName: "player-more-panel"
        anchors { right: parent.right; bottom: parent.bottom }
        width: overlay.side ? parent.width / 2 : parent.width
        height: overlay.side ? parent.height : panelState.bottomHeight(overlay.screenHeight)

        Rectangle {
            id: material
            objectName: "player-more-material"
            anchors.fill: parent
            color: overlay.colors.background
            radius: overlay.side ? 0 : 24
            // Only the top corners are round.
            Rectangle {
                visible: !overlay.side
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 24
                color: parent.color
            }

            // Presses on the panel stay on the panel.
            MouseArea {
                anchors.fill: parent
            }
        }

        Rectangle {
            id: handle
            objectName: "player-more-drag-handle"
            visible: !overlay.side
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 9 }
            width: 42
            height: 4
            radius: 2
            color: overlay.colors.secondaryText
            opacity: 0.3
        }

        Item {
            id: header
            anchors { left: parent.left; right: parent.right; top: parent.top
                      topMargin: overlay.side ? 0 : handle.height + 11 }
            height: 52

            Label {
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                text: panelState.title
                textFormat: Text.PlainText
                color: overlay.colors.text
                font.pixelSize: 18
                font.bold: true
            }
            IconButton {
                objectName: "player-more-close"
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                iconSource: Qt.resolvedUrl("icons/close.svg")
                iconColor: overlay.colors.secondaryText
                toolTip: "关闭"
                onClicked: overlay.closeRequested()
            }
        }
        Rectangle {
            id: headerDivider
            anchors { left: parent.left; right: parent.right; top: header.bottom }
            height: 1
            color: overlay.colors.divider
        }

        Flickable {
            anchors { left: parent.left; right: parent.right; top: headerDivider.bottom; bottom: parent.bottom }
            contentHeight: groups.implicitHeight + 14 + 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: groups
                x: 16
                y: 14
                width: parent.width - 32
                spacing: 14

                PlayerSettingsGroup {
                    objectName: "player-more-group-play"
                    width: parent.width
                    title: "播放"
                    colors: overlay.colors

                    Item {
                        width: parent.width
                        height: 44

                        IconButton {
                            id: mute
                            objectName: "player-volume-toggle"
                            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                            iconSource: Qt.resolvedUrl("icons/" + panelState.volumeIcon + ".svg")
                            iconColor: overlay.colors.text
                            toolTip: panelState.muteToolTip
                            onClicked: overlay.volumeRequested(panelState.muteTarget())
                        }
                        Label {
                            id: volumeLabel
                            anchors { left: mute.right; leftMargin: 4; verticalCenter: parent.verticalCenter }
                            text: "音量"
                            textFormat: Text.PlainText
                            color: overlay.colors.text
                            font.pixelSize: 14
                        }
                        Slider {
                            id: volumeSlider
                            objectName: "player-more-volume"
                            anchors { left: volumeLabel.right; leftMargin: 4; right: volumeText.left
                                      verticalCenter: parent.verticalCenter }
                            from: 0
                            to: 1
                            value: overlay.volume
                            Material.accent: Theme.colorScheme.primary
                            Material.foreground: overlay.colors.divider
                            Accessible.name: "音量"
                            onMoved: {
                                overlay.volumeRequested(value)
                                value = Qt.binding(() => overlay.volume)
                            }
                        }
                        Label {
                            id: volumeText
                            objectName: "player-more-volume-text"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            width: 42
                            horizontalAlignment: Text.AlignRight
                            text: panelState.volumeText
                            textFormat: Text.PlainText
                            color: overlay.colors.secondaryText
                            font.pixelSize: 12
                        }
                    }

                    Label {
                        topPadding: 6
                        bottomPadding: 8
                        text: "播放速度"
                        textFormat: Text.PlainText
                        color: overlay.colors.text
                        font.pixelSize: 14
                    }
                    PlayerSettingsChips {
                        width: parent.width
                        chipName: "speedChip"
                        model: panelState.speedChips
                        colors: overlay.colors
                        onPicked: (chip) => overlay.speedRequested(chip.speed)
                    }
                }

                PlayerSettingsGroup {
                    objectName: "player-more-group-preferences"
                    visible: panelState.showsPreferences
                    width: parent.width
                    title: "播放偏好"
                    colors: overlay.colors

                    Label {
                        visible: panelState.showsQualities
                        bottomPadding: 8
                        text: "默认清晰度"
                        textFormat: Text.PlainText
                        color: overlay.colors.text
                        font.pixelSize: 14
                    }
                    PlayerSettingsChips {
                        visible: panelState.showsQualities
                        width: parent.width
                        chipName: "defaultQualityChip"
                        model: panelState.qualityChips
                        colors: overlay.colors
                        onPicked: (chip) => overlay.defaultQualityRequested(chip.value)
                    }
                    Item {
                        objectName: "player-more-preferences-divider"
                        visible: panelState.showsQualities && panelState.showsAutoPlay
                        width: parent.width
                        height: 28
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 1
                            color: overlay.colors.divider
                        }
                    }
                    Item {
                        visible: panelState.showsAutoPlay
                        width: parent.width
                        height: 44

                        SvgIcon {
                            id: playIcon
                            anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
                            width: 22
                            height: 22
                            source: Qt.resolvedUrl("icons/play.svg")
                            color: overlay.colors.text
                        }
                        Label {
                            anchors { left: playIcon.right; leftMargin: 12; right: autoPlaySwitch.left
                                      verticalCenter: parent.verticalCenter }
                            text: "打开视频自动播放"
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: overlay.colors.text
                            font.pixelSize: 14
                        }
                        Switch {
                            id: autoPlaySwitch
                            objectName: "player-more-autoplay"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            checked: overlay.autoPlay === true
                            Accessible.name: "打开视频自动播放"
                            Accessible.onPressAction: autoPlaySwitch.toggle()
                            onToggled: {
                                overlay.autoPlayRequested(checked)
                                checked = Qt.binding(() => overlay.autoPlay === true)
                            }
                        }
                    }
                }
            }
        }
    }
}
