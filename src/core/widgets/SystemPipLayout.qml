import QtQuick

// The frame around the shell's overlay stack for a platform with picture in picture: it lays its one child
// over the whole space it is given. pipActive changes nothing on the desktop.
Item {
    id: layout

    property bool pipActive: false
    default property Item child

    onChildChanged: if (child) {
        child.parent = layout
        child.anchors.fill = layout
    }
}
