import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The dim under every modal sheet and dialog. The style dims a dark page with a pale veil, which washes it
// out until the dialog no longer stands out from it, so the dark theme darkens the page instead.
Rectangle {
    color: Theme.dark ? Qt.rgba(0, 0, 0, 0.54) : Material.backgroundDimColor
    Behavior on opacity { NumberAnimation { duration: 150 } }
}
