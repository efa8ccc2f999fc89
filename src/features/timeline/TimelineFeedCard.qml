import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// One post of a timeline: the author's avatar and name, the time, the body, what the post refers to, its
// images and its counts. A tap on the card opens the post (or, for an auto-synced post, what it stands for).
AbstractButton {
    id: card

    // The TimelineFeed.
    property var feed
    // Opens the links of the runs.
    property QtObject controller
    // The relative time of the post.
    property string timeText
    readonly property var resource: feed ? feed.resource : undefined
    readonly property bool hasResource: resource !== undefined && resource !== null
    readonly property bool hasSpans: feed ? feed.spans.length > 0 : false

    // Ids are held as text: Qt rounds a JS number into a qint64, which turns odd ids past 2^52 into their
    // neighbour on the way back to C++.
    signal userOpened(string userId)
    signal contentOpened(var preview)
    signal feedOpened(var feed)
    signal imageOpened(var feed, int index)

    objectName: "timelineFeedCard"
    padding: 14
    implicitHeight: body.implicitHeight + topPadding + bottomPadding
    text: feed ? feed.text : ""
    Accessible.name: (feed ? CardText.author(feed.authorName) + "：" : "") + text
    Accessible.onPressAction: card.clicked()
    onClicked: card.feedOpened(card.feed)

    background: Rectangle {
        radius: 14
        color: Theme.palette.card
        border.width: card.visualFocus ? 2 : 0
        border.color: Theme.palette.brand
    }

    component FeedTypeTag: Rectangle {
        property int type: 0
        implicitWidth: tagLabel.implicitWidth + 12
        implicitHeight: tagLabel.implicitHeight + 4
        radius: 6
        color: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.12)

        Label {
            id: tagLabel
            objectName: "feedTypeTag"
            anchors.centerIn: parent
            text: TimelineText.feedType(parent.type)
            textFormat: Text.PlainText
            color: Theme.palette.brand
            font.pixelSize: 11
            font.bold: true
        }
    }

    // The article, video or post that a post refers to.
    component ResourceCard: AbstractButton {
        id: resourceCard
        property var preview
        objectName: "timelineResourceCard"
        implicitHeight: 72
        text: preview ? preview.title : ""
        Accessible.name: text
        Accessible.onPressAction: resourceCard.clicked()

        background: Rectangle {
            radius: 10
            color: Theme.palette.softFill
            border.width: resourceCard.visualFocus ? 2 : 0
            border.color: Theme.palette.brand
        }
        contentItem: RowLayout {
            spacing: 10

            Rectangle {
                Layout.leftMargin: 8
                Layout.preferredWidth: 88
                Layout.preferredHeight: 56
                radius: 6
                color: Theme.palette.canvas
                clip: true

                readonly property string address: SafeAddress.http(resourceCard.preview ? resourceCard.preview.cover : "")
                ServicePicture {
                    id: resourceCover
                    objectName: "resourceCover"
                    anchors.fill: parent
                    visible: parent.address !== "" && status !== Image.Error
                    address: parent.address
                }
                SvgIcon {
                    anchors.centerIn: parent
                    visible: !resourceCover.visible
                    width: 24
                    height: 24
                    source: "../../shared_ui/icons/article_outline.svg"
                    color: Theme.palette.muted
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.rightMargin: 10
                spacing: 6

                Label {
                    objectName: "resourceTitle"
                    Layout.fillWidth: true
                    text: resourceCard.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.palette.ink
                    font.pixelSize: 14
                    font.bold: true
                }
                RowLayout {
                    spacing: 6
                    FeedTypeTag { type: resourceCard.preview ? resourceCard.preview.type : 0 }
                    Label {
                        Layout.fillWidth: true
                        text: resourceCard.preview ? resourceCard.preview.viewCount + " 浏览 · " + resourceCard.preview.likeCount + " 赞" : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.palette.muted
                        font.pixelSize: 12
                    }
                }
            }
        }
    }

    component Count: Row {
        property string icon
        property var value: 0
        spacing: 4
        SvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            source: "../../shared_ui/icons/" + parent.icon + ".svg"
            color: Theme.palette.muted
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: String(parent.value)
            textFormat: Text.PlainText
            color: Theme.palette.muted
            font.pixelSize: 12
        }
    }

    contentItem: Item {
        implicitHeight: body.implicitHeight

        LetterAvatar {
            id: avatar
            objectName: "feedAvatar"
            name: card.feed ? card.feed.authorName : ""
            address: card.feed ? card.feed.authorAvatar : ""
            enabled: card.feed ? card.feed.authorId !== undefined : false
            onClicked: card.userOpened(card.feed.authorId)
        }

        ColumnLayout {
            id: body
            anchors { left: avatar.right; leftMargin: 12; right: parent.right; top: parent.top }
            spacing: 0

            Label {
                objectName: "feedAuthor"
                Layout.fillWidth: true
                text: CardText.author(card.feed ? card.feed.authorName : "")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.palette.ink
                font.pixelSize: 15
                font.bold: true
            }
            Label {
                objectName: "feedTime"
                Layout.fillWidth: true
                Layout.topMargin: 2
                text: card.timeText
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 12
            }
            // A post with runs draws them; only one without is its plain text, cut beside a resource.
            ContentSpans {
                objectName: "feedSpans"
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: card.hasSpans
                spans: card.hasSpans ? card.feed.spans : []
                color: Theme.palette.ink
                lineHeight: 1.45
                font.pixelSize: 15
                onOpenLink: address => ContentLinkHandler.openContentLink(card.controller, address)
            }
            Label {
                objectName: "feedText"
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: !card.hasSpans
                text: card.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeight: 1.45
                maximumLineCount: card.hasResource ? 4 : 100000
                elide: Text.ElideRight
                color: Theme.palette.ink
                font.pixelSize: 15
            }
            ResourceCard {
                Layout.fillWidth: true
                Layout.topMargin: 10
                visible: card.hasResource
                preview: card.hasResource ? card.resource : null
                onClicked: card.contentOpened(card.resource)
            }
            ListView {
                id: thumbnails
                objectName: "feedImages"
                readonly property real side: 96
                Layout.fillWidth: true
                Layout.topMargin: 10
                Layout.preferredHeight: side
                visible: count > 0
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: card.feed ? card.feed.images : []

                delegate: AbstractButton {
                    id: thumbnail
                    required property int index
                    required property string modelData
                    readonly property string address: SafeAddress.http(modelData)
                    objectName: "feedThumbnail"
                    width: thumbnails.side
                    height: thumbnails.side
                    enabled: address !== ""
                    Accessible.name: "动态图片 " + (index + 1)
                    Accessible.onPressAction: {
                        if (thumbnail.enabled)
                            thumbnail.clicked()
                    }
                    onClicked: card.imageOpened(card.feed, index)

                    background: Rectangle {
                        radius: 8
                        color: Theme.palette.canvas
                    }
                    contentItem: Item {
                        ServicePicture {
                            id: thumb
                            objectName: "feedThumbnailImage"
                            anchors.fill: parent
                            visible: status !== Image.Error && thumbnail.address !== ""
                            address: thumbnail.address
                        }
                        SvgIcon {
                            objectName: "brokenImage"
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
            Row {
                Layout.topMargin: 10
                spacing: 18
                Count { objectName: "feedLikes"; icon: "thumb_up"; value: card.feed ? card.feed.likeCount : 0 }
                Count { icon: "comment"; value: card.feed ? card.feed.commentCount : 0 }
                Count { icon: "eye"; value: card.feed ? card.feed.viewCount : 0 }
            }
        }
    }
}
