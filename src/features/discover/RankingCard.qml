import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One row of the hot ranking: the rank (ranks 1 to 3 in the accent colour), the cover, the title and the
// counts. A tap opens the item's detail page.
AbstractButton {
    id: card

    property QtObject controller
    // The ContentPreview.
    property var item
    property int rank: 1
    // Ranks 1 to 3.
    property bool podium: false

    objectName: "rankingCard"
    implicitHeight: 91
    text: item ? item.title : ""
    Accessible.name: rank + " " + text
    Accessible.onPressAction: card.clicked()
    onClicked: Navigator.push("ContentDetailPage", { controller: card.controller, preview: card.item })

    background: Rectangle {
        radius: 12
        color: Theme.palette.card
        border.width: card.visualFocus ? 2 : 0
        border.color: Theme.palette.brand
    }

    contentItem: Item {
        Label {
            id: rankLabel
            objectName: "rankLabel"
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: 40
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: card.rank
            textFormat: Text.PlainText
            color: card.podium ? Theme.palette.accent : Theme.palette.muted
            font.pixelSize: 20
            font.weight: Font.Black
        }

        CoverImage {
            id: cover
            anchors { left: rankLabel.right; verticalCenter: parent.verticalCenter }
            width: 107
            height: 68
            radius: 8
            item: card.item
        }

        Label {
            objectName: "rankingTitle"
            anchors { left: cover.right; leftMargin: 10; right: parent.right; rightMargin: 12; top: cover.top }
            text: card.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.palette.ink
            font.pixelSize: 14
            font.bold: true
        }

        Label {
            objectName: "rankingCounts"
            anchors { left: cover.right; leftMargin: 10; right: parent.right; rightMargin: 12; bottom: cover.bottom }
            text: card.item ? CardText.rankingCounts(card.item) : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.palette.muted
            font.pixelSize: 12
        }
    }
}
