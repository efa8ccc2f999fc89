import QtQuick

// A list as it is in portrait; in landscape at most 760 wide, centred at the top of the space it has.
//     LandscapeCentered { anchors.fill: parent; ListView { ... } }
Item {
    id: frame

    default property Item content
    readonly property bool landscape: width > height
    readonly property real maxWidth: 760

    onContentChanged: {
        if (!content)
            return
        content.parent = frame
        content.x = Qt.binding(() => (frame.width - content.width) / 2)
        content.y = 0
        content.width = Qt.binding(() => frame.landscape ? Math.min(frame.maxWidth, frame.width) : frame.width)
        content.height = Qt.binding(() => frame.height)
    }
}
