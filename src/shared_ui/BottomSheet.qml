import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A modal sheet rising from the bottom edge over the top page, which the navigator opens by name (a registry
// entry of kind sheet) and whose push completes with what it closes with. Esc or a tap outside closes it
// with nothing. A sheet of a feature is a file whose root is a BottomSheet:
//     BottomSheet {
//         title: "选择清晰度"
//         Column { ... Button { onClicked: sheet.finish(value) } }
//     }
Popup {
    id: sheet

    // Shown above the content; none when empty.
    property string title
    // What the sheet closes with; stays undefined when dismissed.
    property var result
    // The most of the window's height the sheet takes; its content scrolls beyond that.
    property real maxHeightRatio: 0.9
    property real radius: 16
    default property alias content: body.data

    function finish(value) {
        sheet.result = value
        sheet.close()
    }

    modal: true
    Overlay.modal: ModalDim {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: parent ? Math.min(parent.width, 640) : 0
    height: Math.min(implicitHeight, parent ? parent.height * sheet.maxHeightRatio : 0)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    implicitHeight: column.implicitHeight


    enter: Transition {
        NumberAnimation {
            property: "y"
            from: sheet.parent.height
            to: sheet.parent.height - sheet.height
            duration: 180
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation { property: "y"; to: sheet.parent.height; duration: 150; easing.type: Easing.InCubic }
    }

    background: Rectangle {
        color: Theme.palette.card
        radius: sheet.radius
        // Only the top corners are round.
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: sheet.radius
            color: parent.color
        }
    }

    contentItem: Flickable {
        objectName: "sheetContent"
        clip: true
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        Column {
            id: column
            width: parent.width
            topPadding: 10
            bottomPadding: 12

            // The grip a sheet shows at its top edge.
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 4
                radius: 2
                color: Theme.palette.outline
            }
            Label {
                visible: sheet.title !== ""
                width: parent.width
                topPadding: 12
                bottomPadding: 4
                leftPadding: 20
                rightPadding: 20
                text: sheet.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.palette.ink
                font.pixelSize: 17
                font.bold: true
            }
            Item {
                id: body
                width: parent.width
                implicitHeight: childrenRect.height
                height: implicitHeight
            }
        }
    }
}
