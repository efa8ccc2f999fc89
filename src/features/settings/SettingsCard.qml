import QtQuick
import Kelvu

// Rows in a column inside one card that clips them to its round corners. Between two rows that both ask
// for it (divided) a thin divider indented past the badge.
Rectangle {
    id: card

    default property alias rows: column.data

    width: parent ? parent.width : 0
    height: column.implicitHeight
    radius: 14
    color: Theme.palette.card
    clip: true

    Column {
        id: column
        width: parent.width
    }
}
