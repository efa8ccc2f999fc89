import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The transient notice of NoticeHost, at the bottom of the window over every page and sheet, and above the
// focused field or the composer it would cover there. The root view puts it straight into the window's
// content beside the layer of sheets and dialogs, and above it. It takes no input: what lies under it stays
// usable.
Item {
    id: bar

    // The height at the window's bottom the notice keeps clear of, such as a navigation bar.
    property real bottomInset: 0
    // Where it stands, taken when it shows and when the focus moves while it does.
    property real margin: 24 + bottomInset

    function place() {
        if (NoticeHost.showing)
            bar.margin = NoticeHost.bottomMarginIn(bar, Qt.size(notice.width, notice.height), 24 + bar.bottomInset)
    }
    onBottomInsetChanged: Qt.callLater(bar.place)
    onHeightChanged: Qt.callLater(bar.place)
    // After the text has given the notice its size.
    Connections {
        target: NoticeHost
        function onChanged() { Qt.callLater(bar.place) }
    }
    Connections {
        target: bar.Window.window
        function onActiveFocusItemChanged() { Qt.callLater(bar.place) }
    }

    anchors.fill: parent
    // Above the layer that holds the sheets and dialogs (z 1000001).
    z: 2000000
    opacity: NoticeHost.showing ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 150 } }

    Rectangle {
        id: notice
        objectName: "notice"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: bar.margin }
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
