import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "我的页面样式": the profile tab's entries as a list or as cards, the controller's choice.
Item {
    id: tile

    property QtObject controller
    readonly property int current: tile.controller ? tile.controller.profileEntryLayout : ProfileEntryLayout.List

    width: parent ? parent.width : 0
    height: column.implicitHeight + 24

    Column {
        id: column
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 10

        Item {
            width: parent.width
            height: 40
            SettingsBadge {
                id: badge
                icon: Qt.resolvedUrl("icons/view_agenda.svg")
            }
            Column {
                anchors { left: badge.right; leftMargin: 14; right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 3
                Label {
                    text: "我的页面样式"
                    textFormat: Text.PlainText
                    color: Theme.palette.ink
                    font.pixelSize: 15
                    font.bold: true
                }
                Label {
                    text: "选择功能入口的排列方式"
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }
        }

        Row {
            x: 54
            width: parent.width - 54
            spacing: 8
            Repeater {
                model: [
                    { text: "列表", icon: "icons/list.svg", value: ProfileEntryLayout.List },
                    { text: "卡片", icon: "icons/grid.svg", value: ProfileEntryLayout.Card }
                ]
                delegate: Button {
                    id: segment
                    required property var modelData
                    required property int index
                    readonly property bool chosen: tile.current === modelData.value
                    objectName: index === 0 ? "layoutListSegment" : "layoutCardSegment"
                    width: Math.min(140, (parent.width - 8) / 2)
                    flat: true
                    text: modelData.text
                    icon.source: Qt.resolvedUrl(modelData.icon)
                    icon.width: 18
                    icon.height: 18
                    Material.foreground: chosen ? Theme.palette.brand : Theme.palette.ink
                    background: Rectangle {
                        implicitHeight: 40
                        radius: 10
                        color: segment.chosen ? Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g,
                                                        Theme.palette.brand.b, 0.14) : "transparent"
                        border.width: 1
                        border.color: segment.chosen ? Theme.palette.brand : Theme.palette.outline
                    }
                    Accessible.name: text
                    Accessible.checkable: true
                    Accessible.checked: chosen
                    Accessible.onPressAction: clicked()
                    onClicked: if (!chosen && tile.controller) tile.controller.startSetProfileEntryLayout(modelData.value)
                }
            }
        }
    }
}
