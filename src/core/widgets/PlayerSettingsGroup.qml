import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One group of the player's settings panel: its heading, then its rows on a rounded card.
Column {
    id: group

    property string title
    property var colors
    default property alias rows: rows.data

    spacing: 8

    Label {
        leftPadding: 4
        text: group.title
        textFormat: Text.PlainText
        color: group.colors.secondaryText
        font.pixelSize: 12
    }
    Rectangle {
        width: parent.width
        height: rows.implicitHeight + 24
        radius: 14
        color: group.colors.card

        Column {
            id: rows
            x: 12
            y: 12
            width: parent.width - 24
        }
    }
}
