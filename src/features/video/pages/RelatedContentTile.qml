import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One related item: its cover, title, author and counts; a tap opens its page over this one.
AbstractButton {
    id: tile

    // The ContentPreview.
    property var preview

    objectName: "relatedTile"
    implicitHeight: 104
    text: preview ? preview.title : ""
    Accessible.name: text
    Accessible.onPressAction: tile.clicked()

    background: Rectangle {
        color: tile.down ? Theme.palette.softFill : "transparent"
        radius: 8
    }

    contentItem: Item {
        Rectangle {
            id: coverBox
            y: 7
            width: 130
            height: 90
            radius: 7
            color: Theme.palette.canvas
            clip: true

            ServicePicture {
                id: image
                anchors.fill: parent
                visible: address !== "" && status === Image.Ready
                address: SafeAddress.http(tile.preview ? tile.preview.cover : "")
            }
        }
        Item {
            anchors { left: coverBox.right; leftMargin: 10; right: parent.right; top: coverBox.top }
            height: 90

            Label {
                objectName: "relatedTitle"
                width: parent.width
                text: tile.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.palette.ink
                font.pixelSize: 14
                font.weight: 600
            }
            Column {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                spacing: 2
                Label {
                    width: parent.width
                    text: tile.preview ? tile.preview.authorName : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
                Label {
                    width: parent.width
                    text: tile.preview ? DetailText.relatedCounts(tile.preview) : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }
        }
    }
}
