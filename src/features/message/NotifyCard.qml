import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// A like, comment or mention: the sender's avatar and name (each opens the profile), the time, the text and
// "查看原内容", which opens the content the notification concerns.
Rectangle {
    id: card

    property QtObject controller
    property var item

    objectName: "notifyCard"
    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: Theme.palette.card

    NotifyCardState {
        id: cardState
        objectName: "notifyCardState"
        controller: card.controller
        item: card.item
    }
    Component.onCompleted: cardState.start()

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 12

        LetterAvatar {
            objectName: "notifyAvatar"
            Layout.alignment: Qt.AlignTop
            size: 40
            name: cardState.senderLetter
            address: cardState.senderAvatar
            enabled: cardState.canOpenSender
            Accessible.name: cardState.senderName
            onClicked: cardState.openSender()
        }

        // The column's tap opens the content; the name's tap is its own.
        Item {
            id: column
            Layout.fillWidth: true
            implicitHeight: texts.implicitHeight

            TapHandler {
                enabled: cardState.canOpenReference && !cardState.opening
                onTapped: cardState.startOpenReference()
            }

            Column {
                id: texts
                width: parent.width
                spacing: 6

                RowLayout {
                    width: parent.width
                    spacing: 8
                    AbstractButton {
                        id: name
                        objectName: "notifySender"
                        Layout.fillWidth: true
                        implicitHeight: nameLabel.implicitHeight
                        enabled: cardState.canOpenSender
                        Accessible.name: cardState.senderName
                        Accessible.onPressAction: name.clicked()
                        onClicked: cardState.openSender()
                        contentItem: Label {
                            id: nameLabel
                            text: cardState.senderName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Theme.palette.ink
                            font.bold: true
                            font.pixelSize: 15
                        }
                        background: Item {}
                    }
                    Label {
                        objectName: "notifyTime"
                        visible: text !== ""
                        text: cardState.timeLabel(card.item.time)
                        textFormat: Text.PlainText
                        color: Theme.palette.muted
                        font.pixelSize: 12
                    }
                }
                Label {
                    objectName: "notifyBody"
                    width: parent.width
                    text: card.item.body !== "" ? card.item.body : "（空通知）"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    lineHeight: 1.4
                    color: Theme.palette.ink
                    font.pixelSize: 14
                }
                BusyIndicator {
                    objectName: "notifyOpening"
                    visible: cardState.opening
                    running: visible
                    width: 22
                    height: 22
                }
                Row {
                    objectName: "notifyOpenReference"
                    visible: !cardState.opening && cardState.canOpenReference
                    spacing: 4
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: "查看原内容"
                    Accessible.onPressAction: cardState.startOpenReference()
                    SvgIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        source: "icons/open_in_new.svg"
                        color: Theme.colorScheme.primary
                    }
                    Label {
                        text: "查看原内容"
                        textFormat: Text.PlainText
                        color: Theme.colorScheme.primary
                        font.pixelSize: 13
                    }
                }
                Label {
                    objectName: "notifyCommentId"
                    visible: card.item.commentId !== undefined && card.item.commentId !== null
                    text: visible ? "评论 ID " + card.item.commentId : ""
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }
        }
    }
}
