import QtQuick
import QtQuick.Controls.Material
import Kelvu

// An icon-only button of the player views, drawn from the icons beside this file ("play", "pause", "close",
// "expand", "rewind", "fast_forward", "volume_down", "cast", "cast_connected"). Its tooltip is its accessible
// name, and the accessibility press clicks it.
ToolButton {
    id: button

    property string iconName
    property string tip
    property color iconColor: "white"
    property real iconSize: 24

    padding: 6
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.text: tip
    Accessible.name: tip
    Accessible.onPressAction: button.clicked()

    contentItem: Item {
        implicitWidth: button.iconSize
        implicitHeight: button.iconSize
        SvgIcon {
            anchors.centerIn: parent
            width: button.iconSize
            height: button.iconSize
            source: button.iconName.length > 0 ? "icons/" + button.iconName + ".svg" : ""
            color: button.iconColor
        }
    }
}
