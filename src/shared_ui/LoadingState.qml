import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A list's placeholder while its first page loads.
Item {
    id: loadingState

    // What a screen reader reads for it: the page's own loading text where it has one.
    property string text: "加载中"

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: parent.visible
        Material.accent: Theme.palette.brand
        Accessible.name: loadingState.text
    }
}
