import QtQuick
import Kelvu

// The keyboard's focus, drawn over the edge of the control that holds it, above every page, sheet and
// notice: two bands of 2 px, the scheme's text colour outside and its surface inside, nearly black and
// nearly white, so that one of them stands out 3:1 on any background in both themes, a bar in a
// mid-toned brand colour included (the palette's blue-grey text does not). The root view puts it straight
// into the window's content. Around a text field it is drawn outside the field's edge, where its text
// starts.
Rectangle {
    id: ring

    property KeyboardNavigation navigation
    // The focused control while the keyboard is in use; none hides the ring.
    readonly property Item target: navigation ? navigation.ringTarget : null

    // Round on a small square control (an icon button, an avatar), else the corners of its background.
    readonly property bool round: Math.max(width, height) <= 56 && Math.abs(width - height) <= 8
    readonly property real backgroundRadius: target && target.background && typeof target.background.radius === "number"
                                             ? target.background.radius : 6

    // Both bands.
    readonly property real outset: navigation && navigation.ringOutside ? 2 * border.width : 0

    objectName: "focusRing"
    visible: target !== null
    x: navigation ? navigation.ringRect.x - outset : 0
    y: navigation ? navigation.ringRect.y - outset : 0
    width: navigation ? navigation.ringRect.width + 2 * outset : 0
    height: navigation ? navigation.ringRect.height + 2 * outset : 0
    // Above the notice (2000000) and the sheets' layer under it.
    z: 3000000
    radius: round ? Math.min(width, height) / 2 : backgroundRadius + outset
    color: "transparent"
    border.width: 2
    border.color: Theme.colorScheme.onSurface

    Rectangle {
        anchors.fill: parent
        anchors.margins: ring.border.width
        radius: Math.max(0, ring.radius - ring.border.width)
        color: "transparent"
        border.width: 2
        border.color: Theme.colorScheme.surface
    }
}
