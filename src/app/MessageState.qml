import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A list's placeholder with a message: empty, or the error of the last load.
Item {
    id: messageState

    property string text

    Label {
        anchors.fill: parent
        anchors.margins: 32
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        text: messageState.text
        textFormat: Text.PlainText
        color: Theme.palette.muted
    }
}
