import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A list's placeholder while its first page loads.
Item {
    BusyIndicator {
        anchors.centerIn: parent
        running: parent.visible
        Material.accent: Theme.palette.brand
    }
}
