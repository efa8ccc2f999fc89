import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One sticker drawn from its code through the emoji packs. Until the packs know its address (loading, a
// failed load, a code they do not hold) the placeholder shows with the tooltip "表情"; an image that does
// not load shows the placeholder alone. An empty code draws nothing.
Item {
    id: root

    property string code
    property real size: 42

    implicitWidth: code === "" ? 0 : size
    implicitHeight: code === "" ? 0 : size
    width: implicitWidth
    height: implicitHeight

    StickerLookup {
        id: lookup
        code: root.code
    }

    ServicePicture {
        id: image
        objectName: "stickerImage"
        anchors.fill: parent
        visible: status === Image.Ready
        fillMode: Image.PreserveAspectFit
        address: root.code !== "" ? lookup.address : ""
    }

    Rectangle {
        objectName: "stickerPlaceholder"
        anchors.fill: parent
        visible: root.code !== "" && image.status !== Image.Ready
        radius: 6
        color: Theme.palette.softFill

        SvgIcon {
            anchors.centerIn: parent
            width: 18
            height: 18
            source: "../../shared_ui/icons/smile.svg"
            color: Theme.palette.muted
        }
    }

    HoverHandler {
        id: hover
        enabled: root.code !== "" && lookup.unresolved
    }
    ToolTip.visible: hover.hovered
    ToolTip.text: "表情"
}
