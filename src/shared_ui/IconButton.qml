import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The one icon-only control. Its tooltip is also its name for a screen reader; the reader's press clicks it,
// as it clicks every button (see AccessibleItem). Every icon-only control is one of these:
//     IconButton {
//         iconName: "search"   // src/shared_ui/icons/search.svg; an icon of its own: iconSource: Qt.resolvedUrl(...)
//         toolTip: "搜索"
//         onClicked: ...
//     }
ToolButton {
    id: button

    // One of the shared icons in src/shared_ui/icons, by file name without ".svg".
    property string iconName
    property url iconSource: button.iconName !== "" ? Qt.resolvedUrl("icons/" + button.iconName + ".svg") : ""
    property string toolTip
    property color iconColor: Theme.palette.ink
    property real iconSize: 22
    // Turns the icon alone, as an expand arrow does.
    property real iconRotation: 0

    // A click puts the tip away until the pointer leaves, as the desktop's tips go: it came back on release
    // and, where the click opened a page, rode the button across the slide onto that page.
    property bool tipPutAway: false

    Accessible.name: button.toolTip
    // hovered stays set when a page pushed over the button hides it, and the tip would show on that page.
    ToolTip.visible: button.hovered && button.visible && button.toolTip !== "" && !button.tipPutAway
    ToolTip.text: button.toolTip
    onPressed: button.tipPutAway = true
    onHoveredChanged: {
        if (!button.hovered)
            button.tipPutAway = false
    }

    SvgIcon {
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        source: button.iconSource
        color: button.iconColor
        rotation: button.iconRotation
        opacity: button.enabled ? 1 : 0.38
    }
}
