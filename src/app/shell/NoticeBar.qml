import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The transient notice of NoticeHost, at the bottom of the window over every page and sheet. The root view
// puts it straight into the window's content beside the layer of sheets and dialogs, and above it. It takes
// no input: what lies under it stays usable.
Item {
    id: bar

    // The height at the window's bottom the notice keeps clear of, such as a navigation bar.
    property real bottomInset: 0

    anchors.fill: parent
    // Above the layer that holds the sheets and dialogs (z 1000001).
    z: 2000000
    opacity: NoticeHost.showing ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 150 } }

    Rectangle {
        objectName: "notice"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 + bar.bottomInset }
        width: Math.min(text.implicitWidth + 40, parent.width - 32, 560)
        height: text.implicitHeight + 24
        radius: 8
        color: Theme.dark ? "#E6E6E6" : "#323232"

        Accessible.role: Accessible.AlertMessage
        Accessible.name: NoticeHost.text

        Label {
            id: text
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 20 }
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: NoticeHost.text
            textFormat: Text.PlainText
            color: Theme.dark ? "#1F1F1F" : "#FFFFFF"
            font.pixelSize: 14
        }
    }
}
