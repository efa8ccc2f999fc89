import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The profile page's message: a text in the muted colour and under it "重试" with a refresh icon. The page
// shows it for a failed profile, its tabs for a failed first page and for their empty text.
Column {
    id: message

    property string text
    // The names tests and screen readers find its parts by.
    property string textName: "profileMessageText"
    property string retryName: "profileRetry"
    signal retry()

    spacing: 8

    Label {
        objectName: message.textName
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: message.text
        textFormat: Text.PlainText
        color: Theme.palette.muted
    }
    Button {
        id: retryButton
        objectName: message.retryName
        anchors.horizontalCenter: parent.horizontalCenter
        flat: true
        text: "重试"
        icon.source: "../../shared_ui/icons/refresh.svg"
        Material.foreground: Theme.palette.brand
        Accessible.name: text
        Accessible.onPressAction: retryButton.clicked()
        onClicked: message.retry()
    }
}
