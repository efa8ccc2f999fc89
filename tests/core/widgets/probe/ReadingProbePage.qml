import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A page for the views of comment runs and link text, with what their links opened.
Item {
    id: probe

    property var spans: []
    property string plain
    property int maxLines: 0
    property var opened: []

    Rectangle {
        anchors.fill: parent
        color: Theme.colorScheme.surface
    }

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 16

        ContentSpans {
            objectName: "probeSpans"
            width: parent.width
            spans: probe.spans
            stickerSize: 32
            onOpenLink: address => probe.opened = probe.opened.concat([address])
        }
        LinkText {
            objectName: "probeLinkText"
            width: parent.width
            text: probe.plain
            maxLines: probe.maxLines
            onOpen: address => probe.opened = probe.opened.concat([address])
        }
    }
}
