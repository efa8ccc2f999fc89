import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "弹幕设置": starts from the settings home's values and reports every change back to it (listener's
// setDanmaku), so the home's summary is current without reading the store again.
Item {
    id: page

    // The values the page opens with (Item's own enabled and opacity are not these).
    property bool danmakuEnabled: true
    property real danmakuOpacity: 1.0
    property real danmakuSize: 20
    // The settings home's state; any object with setDanmaku(enabled, opacity, size).
    property QtObject listener

    DanmakuSettingsPageState {
        id: danmaku
        objectName: "danmakuSettingsState"
        onReported: (enabled, opacity, size) => {
            if (page.listener)
                page.listener.setDanmaku(enabled, opacity, size)
        }
    }
    Component.onCompleted: danmaku.begin(page.danmakuEnabled, page.danmakuOpacity, page.danmakuSize)

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "弹幕设置"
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
                    objectName: "danmakuOnTile"
                    badgeIcon: Qt.resolvedUrl("icons/subtitles.svg")
                    title: "默认显示弹幕"
                    subtitle: "播放视频时是否默认开启弹幕"
                    switchRow: true
                    switchOn: danmaku.enabled
                    onSwitched: value => danmaku.changeEnabled(value)
                }
            }

            SettingsCard {
                Column {
                    x: 16
                    width: parent.width - 32
                    topPadding: 14
                    bottomPadding: 10
                    spacing: 4
                    Label {
                        objectName: "opacityLabel"
                        text: danmaku.opacityLabel
                        textFormat: Text.PlainText
                        color: Theme.palette.ink
                        font.pixelSize: 13
                        font.bold: true
                    }
                    Slider {
                        objectName: "opacitySlider"
                        width: parent.width
                        from: 0.2
                        to: 1.0
                        value: danmaku.opacity
                        Material.accent: Theme.palette.brand
                        Accessible.name: danmaku.opacityLabel
                        onMoved: danmaku.changeOpacity(value)
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Theme.palette.outline
                    }
                    Label {
                        objectName: "sizeLabel"
                        topPadding: 10
                        text: danmaku.sizeLabel
                        textFormat: Text.PlainText
                        color: Theme.palette.ink
                        font.pixelSize: 13
                        font.bold: true
                    }
                    Slider {
                        objectName: "sizeSlider"
                        width: parent.width
                        from: 14
                        to: 28
                        stepSize: 1
                        snapMode: Slider.SnapAlways
                        value: danmaku.size
                        Material.accent: Theme.palette.brand
                        Accessible.name: danmaku.sizeLabel
                        onMoved: danmaku.changeSize(value)
                    }
                }
            }

            Label {
                leftPadding: 4
                text: "保持即生效"
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 12
            }
        }
    }
}
