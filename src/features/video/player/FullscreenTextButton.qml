import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A white text button of the full-screen bars ("发弹幕", "P2", "1080p", "1.5x").
ToolButton {
    id: button

    property string toolTip

    Accessible.name: toolTip !== "" ? toolTip : text
    Accessible.onPressAction: button.clicked()
    ToolTip.visible: toolTip !== "" && hovered
    ToolTip.text: toolTip
    contentItem: Label {
        text: button.text
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 13
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
