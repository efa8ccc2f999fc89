import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A titled group of settings: the title above one card of rows.
Column {
    id: section

    property string title
    default property alias rows: card.rows

    width: parent ? parent.width : 0
    spacing: 8

    Label {
        leftPadding: 4
        text: section.title
        textFormat: Text.PlainText
        color: Theme.palette.muted
        font.pixelSize: 13
        font.bold: true
    }
    SettingsCard {
        id: card
    }
}
