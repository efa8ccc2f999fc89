import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// One post in a member's feeds tab: its text (the runs where it has them), what it forwards, its images and
// the counts with the time. A tap opens the post, or for a synced post what it stands for.
AbstractButton {
    id: card

    // The TimelineFeed.
    property var feed
    property QtObject controller
    readonly property var resource: feed ? feed.resource : undefined
    readonly property bool hasResource: resource !== undefined && resource !== null
    readonly property bool hasSpans: feed ? feed.spans.length > 0 : false

    objectName: "userFeedCard"
    padding: 14
    implicitHeight: body.implicitHeight + topPadding + bottomPadding
    text: feed ? feed.text : ""
    Accessible.name: text
    Accessible.onPressAction: card.clicked()
    onClicked: ProfileText.openFeed(card.controller, card.feed)

    background: Rectangle {
        radius: 12
        color: Theme.palette.card
        border.width: card.visualFocus ? 2 : 0
        border.color: Theme.palette.brand
    }

    component FeedTypeTag: Rectangle {
        property int type: 0
        implicitWidth: tagLabel.implicitWidth + 10
        implicitHeight: tagLabel.implicitHeight + 4
        radius: 6
        color: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.10)
        Label {
            id: tagLabel
            objectName: "feedTypeTag"
            anchors.centerIn: parent
            text: ProfileText.typeTag(parent.type)
            textFormat: Text.PlainText
            color: Theme.palette.brand
            font.pixelSize: 11
            font.bold: true
        }
    }

    // The item a post forwards.
    component ProfileResourceCard: AbstractButton {
        id: resourceCard
        property var preview
        readonly property string address: SafeAddress.http(preview ? preview.cover : "")
        objectName: "profileResourceCard"
        implicitHeight: 64
        text: preview ? preview.title : ""
        Accessible.name: text
        Accessible.onPressAction: resourceCard.clicked()
        onClicked: ProfileText.openResource(card.controller, resourceCard.preview)

        background: Rectangle {
            radius: 10
            color: Theme.palette.softFill
        }
        contentItem: RowLayout {
            spacing: 10
            Rectangle {
                Layout.leftMargin: 8
                Layout.preferredWidth: 72
                Layout.preferredHeight: 48
                radius: 6
                color: Theme.palette.canvas
                clip: true
                ServicePicture {
                    id: resourceCover
                    anchors.fill: parent
                    visible: resourceCard.address !== "" && status !== Image.Error
                    address: resourceCard.address
                }
                SvgIcon {
                    anchors.centerIn: parent
                    visible: !resourceCover.visible
                    width: 22
                    height: 22
                    source: "../../shared_ui/icons/image.svg"
                    color: Theme.palette.muted
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.rightMargin: 10
                spacing: 4
                Label {
                    objectName: "resourceTitle"
                    Layout.fillWidth: true
                    text: resourceCard.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.palette.ink
                    font.pixelSize: 13 * 4 / 3
                    font.bold: true
                }
                RowLayout {
                    spacing: 6
                    FeedTypeTag { type: resourceCard.preview ? resourceCard.preview.type : 0 }
                    Label {
                        Layout.fillWidth: true
                        text: resourceCard.preview ? ProfileText.contentMeta(resourceCard.preview) : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.palette.muted
                        font.pixelSize: 12
                    }
                }
            }
        }
    }

    contentItem: ColumnLayout {
        id: body
        spacing: 0

        ContentSpans {
            objectName: "feedSpans"
            Layout.fillWidth: true
            visible: card.hasSpans
            spans: card.hasSpans ? card.feed.spans : []
            stickerSize: 42
            color: Theme.palette.ink
            lineHeight: 1.4
            font.pixelSize: 15
            onOpenLink: address => ContentLinkHandler.openContentLink(card.controller, address)
        }
        Label {
            objectName: "feedText"
            Layout.fillWidth: true
            visible: !card.hasSpans
            text: card.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeight: 1.4
            maximumLineCount: card.feed && ProfileText.feedTextLines(card.feed) > 0 ? ProfileText.feedTextLines(card.feed) : 100000
            elide: Text.ElideRight
            color: Theme.palette.ink
            font.pixelSize: 15
        }
        ProfileResourceCard {
            Layout.fillWidth: true
            Layout.topMargin: 10
            visible: card.hasResource
            preview: card.hasResource ? card.resource : null
        }
        ListView {
            id: thumbnails
            objectName: "feedImages"
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.preferredHeight: 104
            visible: count > 0
            orientation: ListView.Horizontal
            spacing: 7
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: card.feed ? card.feed.images : []

            delegate: AbstractButton {
                id: thumbnail
                required property int index
                required property string modelData
                readonly property string address: SafeAddress.http(modelData)
                objectName: "feedThumbnail"
                width: 104
                height: 104
                enabled: ProfileText.thumbnailOpens(card.feed.images, index)
                Accessible.name: "动态图片 " + (index + 1)
                Accessible.onPressAction: {
                    if (thumbnail.enabled)
                        thumbnail.clicked()
                }
                onClicked: ProfileText.openThumbnail(card.feed.images, index)
                background: Rectangle {
                    radius: 8
                    color: Theme.palette.canvas
                }
                contentItem: Item {
                    ServicePicture {
                        id: thumb
                        anchors.fill: parent
                        visible: status !== Image.Error && thumbnail.address !== ""
                        address: thumbnail.address
                    }
                    SvgIcon {
                        anchors.centerIn: parent
                        visible: !thumb.visible
                        width: 26
                        height: 26
                        source: "../../shared_ui/icons/broken_image.svg"
                        color: Theme.palette.muted
                    }
                }
            }
        }
        Label {
            objectName: "feedMeta"
            Layout.fillWidth: true
            Layout.topMargin: 10
            text: card.feed ? ProfileText.feedMeta(card.controller, card.feed) : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.palette.muted
            font.pixelSize: 12
        }
    }
}
