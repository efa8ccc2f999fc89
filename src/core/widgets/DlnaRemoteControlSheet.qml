import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The remote control in a modal bottom sheet with a drag handle; Esc or a tap outside closes it.
Drawer {
    id: sheet

    edge: Qt.BottomEdge
    modal: true
    Overlay.modal: ModalDim {}
    focus: true
    width: parent ? parent.width : 0
    height: column.implicitHeight + 24 + 24
    padding: 0
    // A popup stands in the window's overlay, outside the root view's theme.
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.palette.brand
    Material.primary: Theme.palette.brand

    background: Rectangle {
        color: Theme.colorScheme.surface
        radius: 16
        // Square bottom corners.
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.radius
            color: parent.color
        }
    }

    Rectangle {
        objectName: "dragHandle"
        anchors { top: parent.top; topMargin: 8; horizontalCenter: parent.horizontalCenter }
        width: 32
        height: 4
        radius: 2
        color: Theme.colorScheme.outlineVariant
    }
    DlnaRemoteControl {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top }
        anchors { leftMargin: 20; rightMargin: 20; topMargin: 24 }
        onCloseRequested: if (sheet.visible) sheet.close()
    }
}
