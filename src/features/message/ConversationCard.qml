import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// One conversation: the other member, the time of the last message, its preview and the unread count.
ItemDelegate {
    id: card
    focusPolicy: Qt.StrongFocus

    required property var conversation
    // Held as text: Qt rounds a JS number into a qint64, which turns odd ids past 2^52 into their neighbour.
    required property string userId
    required property string name
    required property string avatar
    required property string lastMessage
    required property int unread
    required property var time
    property QtObject controller
    property QtObject listState
    readonly property bool removing: listState ? listState.removingIds.indexOf(card.userId) >= 0 : false

    objectName: "conversationCard"
    enabled: !removing
    padding: 12
    Accessible.name: card.name
    Accessible.onPressAction: card.clicked()
    onClicked: card.listState.open(card.userId, card.name)
    onPressAndHold: card.listState.remove(card.userId, card.name)

    background: Rectangle {
        radius: 12
        color: card.down ? Theme.palette.softFill : Theme.palette.card
    }

    contentItem: RowLayout {
        spacing: 12

        LetterAvatar {
            size: 46
            name: card.name
            address: card.avatar
            fallbackLetter: "U"
            enabled: false
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    objectName: "conversationName"
                    Layout.fillWidth: true
                    text: card.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.palette.ink
                    font.pixelSize: 15
                    font.bold: true
                }
                BusyIndicator {
                    objectName: "conversationRemoving"
                    visible: card.removing
                    running: visible
                    implicitWidth: 18
                    implicitHeight: 18
                }
                Label {
                    objectName: "conversationTime"
                    visible: !card.removing && text !== ""
                    text: card.listState ? card.listState.timeLabel(card.time) : ""
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    objectName: "conversationPreview"
                    Layout.fillWidth: true
                    text: card.lastMessage !== "" ? card.lastMessage : "暂无消息"
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.palette.muted
                    font.pixelSize: 13
                }
                Rectangle {
                    objectName: "conversationUnread"
                    visible: card.unread > 0
                    radius: 10
                    color: Theme.palette.brand
                    implicitHeight: 20
                    implicitWidth: Math.max(20, badge.implicitWidth + 12)
                    Label {
                        id: badge
                        anchors.centerIn: parent
                        text: String(card.unread)
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 11
                        font.bold: true
                    }
                }
            }
        }
    }
}
