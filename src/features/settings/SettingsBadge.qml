import QtQuick
import Kelvu

// An icon in a round badge tinted with the brand colour.
Rectangle {
    property url icon

    width: 40
    height: 40
    radius: 20
    color: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.11)

    SvgIcon {
        anchors.centerIn: parent
        width: 20
        height: 20
        source: parent.icon
        color: Theme.palette.brand
    }
}
