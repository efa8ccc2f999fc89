import QtQuick
import QtQuick.Controls.Material
import Kelvu

// Writes one bullet comment for the player; closes once it is sent, keeps the text otherwise.
BottomSheet {
    id: sheet

    // The inline player that sends it.
    property QtObject player

    objectName: "danmakuComposeSheet"
    onOpened: field.forceActiveFocus()

    DanmakuComposeSheetState {
        id: composeState
        objectName: "danmakuComposeState"
        player: sheet.player
        onSent: sheet.close()
    }

    Column {
        width: parent.width
        padding: 18
        spacing: 8

        Row {
            width: parent.width - 36
            spacing: 12

            TextField {
                id: field
                objectName: "danmakuComposeField"
                width: parent.width - sendButton.width - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: "发个弹幕…"
                maximumLength: 100
                leftPadding: 40
                Accessible.name: "发个弹幕…"
                onAccepted: composeState.send(text)

                SvgIcon {
                    anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                    width: 22
                    height: 22
                    source: Qt.resolvedUrl("../icons/subtitles.svg")
                    color: Theme.palette.muted
                }
            }
            Button {
                id: sendButton
                objectName: "danmakuComposeSend"
                anchors.verticalCenter: parent.verticalCenter
                highlighted: true
                enabled: !composeState.sending
                text: "发送"
                Accessible.name: "发送"
                Accessible.onPressAction: sendButton.clicked()
                onClicked: composeState.send(field.text)

                contentItem: Item {
                    implicitWidth: Math.max(sendLabel.implicitWidth, 18)
                    implicitHeight: Math.max(sendLabel.implicitHeight, 18)
                    Label {
                        id: sendLabel
                        anchors.centerIn: parent
                        visible: !composeState.sending
                        text: sendButton.text
                        textFormat: Text.PlainText
                        color: "white"
                        font: sendButton.font
                    }
                    BusyIndicator {
                        objectName: "danmakuComposeRing"
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        padding: 0
                        visible: composeState.sending
                        running: visible
                        Material.accent: "white"
                    }
                }
            }
        }
        Label {
            objectName: "danmakuComposeMessage"
            visible: composeState.message !== ""
            width: parent.width - 36
            text: composeState.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colorScheme.error
            font.pixelSize: 13
        }
    }
}
