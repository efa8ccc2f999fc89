import QtQuick
import QtQuick.Controls

// The root view. The shell replaces this placeholder.
Item {
    id: root

    Rectangle {
        anchors.fill: parent
        color: "#fafafa"
    }

    Label {
        anchors.centerIn: parent
        text: "Kelvu Client"
        textFormat: Text.PlainText
        font.pixelSize: 28
    }
}
