import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "播放器配置": read by the video pages when they open.
Item {
    id: page

    PlayerSettingsPageState {
        id: player
        objectName: "playerSettingsState"
    }
    Component.onCompleted: player.start()

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "播放器配置"
    }

    Flickable {
        id: scroller
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(scroller.width - 32, 760)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 16

            SettingsCard {
                SettingsTile {
                    objectName: "defaultQualityTile"
                    badgeIcon: Qt.resolvedUrl("icons/hd.svg")
                    title: "默认清晰度"
                    subtitle: player.qualitySubtitle
                    actionable: player.loaded
                    onClicked: player.startSelectQuality()
                }
                SettingsDivider {}
                SettingsTile {
                    objectName: "autoPlayTile"
                    badgeIcon: Qt.resolvedUrl("icons/play_circle.svg")
                    title: "打开视频自动播放"
                    subtitle: "进入播放页后自动开始播放"
                    switchRow: true
                    actionable: player.loaded
                    switchOn: player.autoPlay
                    onSwitched: value => player.setAutoPlay(value)
                }
                SettingsDivider {}
                SettingsTile {
                    objectName: "backgroundPlayTile"
                    badgeIcon: Qt.resolvedUrl("icons/bell.svg")
                    title: "后台播放（Beta）"
                    subtitle: "退到后台时视频继续播放声音（Android）"
                    switchRow: true
                    actionable: player.loaded
                    switchOn: player.backgroundPlay
                    onSwitched: value => player.setBackgroundPlay(value)
                }
            }

            SettingsCard {
                Item {
                    width: parent.width
                    height: sideColumn.implicitHeight + 24
                    Column {
                        id: sideColumn
                        x: 16
                        y: 12
                        width: parent.width - 32
                        spacing: 8
                        Item {
                            width: parent.width
                            height: Math.max(40, sideText.implicitHeight)
                            SettingsBadge {
                                id: sideBadge
                                anchors.verticalCenter: parent.verticalCenter
                                icon: Qt.resolvedUrl("icons/vertical_split.svg")
                            }
                            Column {
                                id: sideText
                                anchors { left: sideBadge.right; leftMargin: 14; right: sideLabel.left; rightMargin: 8
                                          verticalCenter: parent.verticalCenter }
                                spacing: 3
                                Label {
                                    text: "横屏简介/评论栏宽度"
                                    textFormat: Text.PlainText
                                    color: Theme.palette.ink
                                    font.pixelSize: 15
                                    font.bold: true
                                }
                                Label {
                                    objectName: "sideRatioSubtitle"
                                    width: parent.width
                                    wrapMode: Text.Wrap
                                    text: "横屏分栏时简介/评论栏占整屏宽度 " + player.sideRatioLabel + "，播放器自动占剩余宽度"
                                    textFormat: Text.PlainText
                                    color: Theme.palette.muted
                                    font.pixelSize: 12
                                }
                            }
                            Label {
                                id: sideLabel
                                objectName: "sideRatioLabel"
                                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                text: player.sideRatioLabel
                                textFormat: Text.PlainText
                                color: Theme.palette.brand
                                font.pixelSize: 15
                                font.bold: true
                            }
                        }
                        Slider {
                            objectName: "sideRatioSlider"
                            width: parent.width
                            from: 0
                            to: 3
                            stepSize: 1
                            snapMode: Slider.SnapAlways
                            enabled: player.loaded
                            value: player.sidePosition
                            Material.accent: Theme.palette.brand
                            Accessible.name: "横屏简介/评论栏宽度 " + player.sideRatioLabel
                            ToolTip.visible: pressed
                            ToolTip.text: player.sideRatioLabel
                            onMoved: player.setSlider(value)
                        }
                    }
                }
            }

            Label {
                x: (parent.width - width) / 2
                text: ": )"
                textFormat: Text.PlainText
                color: Theme.palette.muted
            }
        }
    }
}
