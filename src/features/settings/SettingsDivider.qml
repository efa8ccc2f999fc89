import QtQuick
import Kelvu

// The thin line between two rows of a card, indented past the badge.
Item {
    width: parent ? parent.width : 0
    height: 1
    Rectangle {
        x: 56
        width: parent.width - 56
        height: 1
        color: Theme.palette.outline
    }
}
