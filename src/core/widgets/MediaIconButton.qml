import QtQuick
import Kelvu

// The IconButton of the player views: white, a little larger, drawn from the icons beside this file ("play",
// "pause", "close", "expand", "rewind", "fast_forward", "volume_down", "cast", "cast_connected").
IconButton {
    property string tip

    toolTip: tip
    iconColor: "white"
    iconSize: 24
    padding: 6
    iconSource: iconName.length > 0 ? Qt.resolvedUrl("icons/" + iconName + ".svg") : ""
}
