import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One row of a settings card: a round badge, a bold title, a small subtitle and a chevron. Without an
// action the row is disabled. A switch row puts its switch where the chevron would be.
ItemDelegate {
    id: tile
    focusPolicy: Qt.StrongFocus

    property url badgeIcon
    property string title
    property string subtitle
    // Whether tapping does something; a row without an action shows disabled.
    property bool actionable: true
    // A switch row: the switch instead of the chevron, and its value.
    property bool switchRow: false
    property bool switchOn: false
    // A switch row's change, with the new value.
    signal switched(bool value)

    width: parent ? parent.width : 0
    height: Math.max(64, textColumn.implicitHeight + 20)
    enabled: tile.actionable
    text: tile.title
    Accessible.name: tile.subtitle !== "" ? tile.title + "，" + tile.subtitle : tile.title
    Accessible.checkable: tile.switchRow
    Accessible.checked: tile.switchOn
    onClicked: if (tile.switchRow) tile.switched(!tile.switchOn)

    contentItem: Item {
        SettingsBadge {
            id: badge
            anchors.verticalCenter: parent.verticalCenter
            icon: tile.badgeIcon
        }
        Column {
            id: textColumn
            anchors { left: badge.right; leftMargin: 14; right: trailing.left; rightMargin: 8
                      verticalCenter: parent.verticalCenter }
            spacing: 3
            Label {
                width: parent.width
                text: tile.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.palette.ink
                font.pixelSize: 15
                font.bold: true
            }
            Label {
                objectName: "tileSubtitle"
                width: parent.width
                visible: text !== ""
                text: tile.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.palette.muted
                font.pixelSize: 12
            }
        }
        Item {
            id: trailing
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            width: tile.switchRow ? toggle.implicitWidth : 20
            height: tile.switchRow ? toggle.implicitHeight : 20
            SvgIcon {
                anchors.fill: parent
                visible: !tile.switchRow
                source: Qt.resolvedUrl("icons/chevron_right.svg")
                color: Theme.palette.muted
            }
            Switch {
                id: toggle
                objectName: tile.objectName + "Switch"
                visible: tile.switchRow
                anchors.centerIn: parent
                checked: tile.switchOn
                enabled: tile.enabled
                focusPolicy: Qt.NoFocus
                Material.accent: Theme.palette.brand
                Accessible.name: tile.title
                onToggled: {
                    tile.switched(checked)
                    // What the owner holds decides, not the switch's own press.
                    checked = Qt.binding(() => tile.switchOn)
                }
            }
        }
    }
}
