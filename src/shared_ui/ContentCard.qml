import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The card of one video, article or feed in a content grid: cover, title, author and counts. A tap opens
// the item's detail page; the remove button shows only on grids that can remove.
AbstractButton {
    id: card

    property QtObject controller
    // The ContentPreview.
    property var preview
    // The favourites' grids: a remove button that asks to take the card out.
    property bool removable: false
    signal removeRequested(var preview)

    readonly property real inset: 6

    objectName: "contentCard"
    text: preview ? preview.title : ""
    Accessible.name: text
    onClicked: Navigator.push("ContentDetailPage", { controller: card.controller, preview: card.preview })

    background: Rectangle {
        radius: 12
        color: Theme.palette.card
        border.width: card.visualFocus ? 2 : 0
        border.color: Theme.palette.brand
    }

    contentItem: Item {
        CoverImage {
            id: cover
            x: card.inset
            y: card.inset
            width: parent.width - 2 * card.inset
            height: width / 1.38
            radius: 8
            item: card.preview
        }

        Label {
            id: title
            objectName: "cardTitle"
            anchors { left: parent.left; right: parent.right; top: cover.bottom; margins: 8; topMargin: 6 }
            text: card.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.palette.ink
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }

        Label {
            objectName: "cardAuthor"
            anchors { left: parent.left; right: parent.right; top: title.bottom; margins: 8; topMargin: 1 }
            text: CardText.author(card.preview ? card.preview.authorName : "")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.palette.muted
            font.pixelSize: 12
        }

        // At the bottom of the tile, whatever the title's length.
        Item {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8; bottomMargin: 6 }
            height: 20

            SvgIcon {
                id: heart
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                source: "icons/heart_filled.svg"
                color: Theme.palette.muted
            }
            Label {
                id: likes
                objectName: "cardLikes"
                anchors { left: heart.right; leftMargin: 3; verticalCenter: parent.verticalCenter }
                text: CardText.count(card.preview ? card.preview.likeCount : 0)
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 12
            }
            SvgIcon {
                id: eye
                anchors { left: likes.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
                width: 15
                height: 15
                source: "icons/eye.svg"
                color: Theme.palette.muted
            }
            Label {
                objectName: "cardViews"
                anchors {
                    left: eye.right; leftMargin: 3; verticalCenter: parent.verticalCenter
                    right: remove.visible ? remove.left : parent.right; rightMargin: 4
                }
                text: CardText.count(card.preview ? card.preview.viewCount : 0)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.palette.muted
                font.pixelSize: 12
            }
            IconButton {
                id: remove
                objectName: "cardRemove"
                visible: card.removable
                anchors { right: parent.right; rightMargin: -6; verticalCenter: parent.verticalCenter }
                width: 32
                height: 32
                padding: 0
                iconName: "bookmark_remove"
                iconSize: 18
                iconColor: Theme.colorScheme.error
                toolTip: "移出收藏夹"
                onClicked: card.removeRequested(card.preview)
            }
        }
    }
}
