import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One top-level comment: the author, the text, the images, the like and reply controls and the date, then
// the reply panel when open. A long press opens the copy and delete sheet.
Item {
    id: card

    // The CommentCardState of the comment.
    required property QtObject cardState
    readonly property var comment: cardState.comment

    objectName: "commentCard"
    implicitHeight: box.height + 10

    Rectangle {
        id: box
        width: parent.width
        height: column.implicitHeight + 24
        radius: 14
        color: Theme.palette.card

        TapHandler {
            onLongPressed: card.cardState.showActions()
        }

        Column {
            id: column
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8

            // The author header.
            Row {
                spacing: 8
                width: parent.width
                LetterAvatar {
                    objectName: "commentAvatar"
                    size: 30
                    name: card.cardState.letter === "U" && card.comment.userName === "" ? "" : card.cardState.letter
                    fallbackLetter: "U"
                    address: card.cardState.shownAvatar
                    enabled: card.comment.userId !== 0
                    // The member, not the letter drawn.
                    Accessible.name: card.cardState.shownName !== "" ? card.cardState.shownName : fallbackLetter
                    onClicked: card.cardState.openAuthor()
                }
                Label {
                    objectName: "commentAuthor"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 38
                    text: card.cardState.shownName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.bold: true
                    color: Theme.palette.ink
                    TapHandler {
                        enabled: card.comment.userId !== 0
                        onTapped: card.cardState.openAuthor()
                    }
                }
            }

            // The text.
            Label {
                objectName: "commentPlainText"
                width: parent.width
                visible: card.comment.spans.length === 0
                text: card.comment.text !== "" ? card.comment.text : "（该评论没有文本内容）"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.palette.ink
                font.pixelSize: 14
            }
            ContentSpans {
                objectName: "commentSpans"
                width: parent.width
                visible: card.comment.spans.length > 0
                spans: card.comment.spans
                stickerSize: 42
                color: Theme.palette.ink
                onOpenLink: address => ContentLinkHandler.openContentLink(card.cardState.controller, address)
            }

            // The images.
            ListView {
                objectName: "commentImages"
                width: parent.width
                height: 76
                visible: card.cardState.images.length > 0
                orientation: ListView.Horizontal
                spacing: 8
                interactive: contentWidth > width
                model: card.cardState.images
                delegate: AbstractButton {
                    id: thumb
                    required property var modelData
                    required property int index
                    objectName: "commentImage"
                    width: 76
                    height: 76
                    enabled: modelData.source !== ""
                    Accessible.name: "评论图片"
                    Accessible.onPressAction: if (thumb.enabled) thumb.clicked()
                    onClicked: card.cardState.openImage(index)
                    contentItem: Item {}
                    background: Rectangle {
                        radius: 8
                        color: Theme.palette.canvas
                        clip: true
                        ServicePicture {
                            id: picture
                            anchors.fill: parent
                            address: thumb.modelData.source
                        }
                        SvgIcon {
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            visible: picture.status !== Image.Ready
                            source: "../../../shared_ui/icons/broken_image.svg"
                            color: Theme.palette.muted
                        }
                    }
                }
            }

            // The action row.
            Item {
                width: parent.width
                height: 32

                Row {
                    height: parent.height
                    spacing: 4
                    CommentLikeButton {
                        objectName: "commentLike"
                        likeState: card.cardState
                        suffix: " 赞"
                    }
                    TextAction {
                        objectName: "commentReplyCount"
                        visible: card.cardState.replyTotal > 0
                        text: card.cardState.replyTotal + " 条回复"
                        onClicked: card.cardState.toggleReplies()
                    }
                    TextAction {
                        objectName: "commentReply"
                        text: "回复"
                        onClicked: card.cardState.showReplyComposer("", 0)
                    }
                }
                Label {
                    objectName: "commentDate"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    text: card.cardState.date
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }

            CommentReplyPanel {
                width: parent.width
                visible: card.cardState.panelOpen
                cardState: card.cardState
            }
        }
    }

    component TextAction: Button {
        id: action
        flat: true
        topInset: 0
        bottomInset: 0
        height: 32
        padding: 6
        font.pixelSize: 13
        Material.foreground: Theme.colorScheme.primary
        Accessible.name: text
        Accessible.onPressAction: action.clicked()
    }
}
