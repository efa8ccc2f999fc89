import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One reply: the author, the date, the text, its like, "回复" and, for the member's own, delete.
Item {
    id: tile

    // A CommentReplyState.
    required property QtObject replyState
    readonly property var reply: replyState.comment
    // Ids are held as text: Qt rounds a JS number into a qint64, which turns odd ids past 2^52 into their
    // neighbour on the way back to C++.
    signal replyTo(string name, string userId)

    objectName: "commentReplyTile"
    implicitHeight: column.implicitHeight + 4

    TapHandler {
        onLongPressed: tile.replyState.showActions()
    }

    Row {
        width: parent.width
        spacing: 8
        LetterAvatar {
            size: 26
            name: tile.replyState.shownName
            address: tile.replyState.avatar
            enabled: tile.reply.userId !== 0
            onClicked: tile.replyState.openAuthor()
        }
        Column {
            id: column
            width: parent.width - 34
            spacing: 2
            Item {
                width: parent.width
                height: name.implicitHeight
                Label {
                    id: name
                    objectName: "replyAuthor"
                    width: parent.width - date.implicitWidth - 8
                    text: tile.replyState.shownName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.bold: true
                    font.pixelSize: 13
                    color: Theme.palette.ink
                }
                Label {
                    id: date
                    anchors.right: parent.right
                    text: tile.replyState.date
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                    font.pixelSize: 11
                }
            }
            Label {
                objectName: "replyPlainText"
                width: parent.width
                visible: tile.reply.spans.length === 0
                text: tile.reply.text !== "" ? tile.reply.text : "（该回复没有文本内容）"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.palette.muted
                font.pixelSize: 14
                lineHeight: 1.4
            }
            ContentSpans {
                objectName: "replySpans"
                width: parent.width
                visible: tile.reply.spans.length > 0
                spans: tile.reply.spans
                stickerSize: 26
                font.pixelSize: 14
                onOpenLink: address => ContentLinkHandler.openContentLink(tile.replyState.controller, address)
            }
            Row {
                spacing: 2
                CommentLikeButton {
                    objectName: "replyLike"
                    likeState: tile.replyState
                    iconSize: 13
                    height: 26
                }
                Button {
                    id: replyButton
                    objectName: "replyReply"
                    flat: true
                    height: 26
                    topInset: 0
                    bottomInset: 0
                    padding: 4
                    text: "回复"
                    font.pixelSize: 12
                    Material.foreground: Theme.colorScheme.primary
                    Accessible.name: text
                    Accessible.onPressAction: replyButton.clicked()
                    onClicked: tile.replyTo(tile.replyState.shownName, tile.replyState.authorId)
                }
                IconButton {
                    objectName: "replyDelete"
                    visible: tile.replyState.own
                    height: 26
                    width: 26
                    iconSize: 15
                    iconSource: Qt.resolvedUrl("../icons/delete_outline.svg")
                    iconColor: Theme.colorScheme.error
                    toolTip: "删除回复"
                    onClicked: tile.replyState.confirmDelete()
                }
            }
        }
    }
}
