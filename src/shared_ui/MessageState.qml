import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A list's placeholder with a message: empty, or the error of the last load, optionally with "重试".
Item {
    id: messageState

    property string text
    // "重试" under the text, for an error that asking again may mend.
    property bool retryable: false
    signal retry()

    Column {
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 8

        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: messageState.text
            textFormat: Text.PlainText
            color: Theme.palette.muted
        }

        Button {
            id: retryButton
            objectName: "messageRetry"
            visible: messageState.retryable
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            text: "重试"
            Accessible.name: text
            Accessible.onPressAction: retryButton.clicked()
            onClicked: messageState.retry()
            contentItem: Label {
                text: retryButton.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                color: Theme.palette.brand
            }
        }
    }
}
