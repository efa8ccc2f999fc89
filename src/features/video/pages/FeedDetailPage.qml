import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The page of one feed post: the author, the body, the images, the item the post refers to, the interaction
// row, the tags and the comments, all in one list; the comment composer over its bottom edge.
Item {
    id: page

    property QtObject controller
    // Held as text: Qt rounds a JS number into a qint64, which turns odd ids past 2^52 into their neighbour.
    property string feedId: "0"
    readonly property alias feedState: feed

    objectName: "feedDetailPage"

    FeedDetailState {
        id: feed
        objectName: "feedDetailState"
        controller: page.controller
        feedId: page.feedId
        Component.onCompleted: feed.start()
    }
    CommentSectionState {
        id: commentSection
        objectName: "commentSectionState"
        controller: page.controller
        commentAreaId: feed.hasCommentArea ? feed.detail.commentAreaId : null
        onCommentAreaIdChanged: start()
    }

    PatternBackground {
        anchors.fill: parent
    }

    Rectangle {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 52
        color: Theme.palette.brand
        z: 2
        IconButton {
            objectName: "backButton"
            anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
            iconName: "back"
            toolTip: "返回"
            iconColor: Theme.appBarForeground
            onClicked: Navigator.pop()
        }
        Label {
            anchors.centerIn: parent
            text: "动态详情"
            textFormat: Text.PlainText
            color: Theme.appBarForeground
            font.pixelSize: 18
            font.bold: true
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }

        BusyIndicator {
            objectName: "feedLoading"
            anchors.centerIn: parent
            visible: feed.status === FeedDetailState.Loading
            running: visible
        }
        Column {
            anchors.centerIn: parent
            width: parent.width - 48
            visible: feed.status === FeedDetailState.Failed
            spacing: 12
            Label {
                objectName: "feedError"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: feed.errorText
                textFormat: Text.PlainText
                color: Theme.palette.ink
            }
            Button {
                id: retry
                objectName: "feedRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                highlighted: true
                text: "重试"
                Accessible.name: text
                Accessible.onPressAction: retry.clicked()
                onClicked: feed.retry()
            }
        }
        Loader {
            anchors.fill: parent
            active: feed.status === FeedDetailState.Loaded
            sourceComponent: loadedBody
        }
    }

    Component {
        id: loadedBody
        Item {
            LandscapeCentered {
                anchors.fill: parent
                ListView {
                    id: list
                    objectName: "feedList"
                    topMargin: 14
                    bottomMargin: feed.bottomInset
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    model: feed.hasCommentArea ? commentSection.cards : null
                    onContentYChanged: if (contentHeight > 0) ScrollMemory.keep(feed.storageKey, contentY - originY)

                    // How far the view stood below the cards' start (the header's end: a header that grows or
                    // shrinks does so upwards) when a reload took them; the new ones, alike, bring the reader
                    // back there once laid out.
                    property real heldOffset: NaN
                    readonly property real cardsStart: headerItem ? headerItem.y + headerItem.height : 0
                    Connections {
                        target: commentSection
                        function onReloading() {
                            list.heldOffset = list.headerItem ? list.contentY - list.cardsStart : NaN
                        }
                        function onStatusChanged() {
                            if (commentSection.status === CommentSectionState.Loaded && !isNaN(list.heldOffset))
                                Qt.callLater(list.returnToPlace)
                            else if (commentSection.status !== CommentSectionState.Loading)
                                list.heldOffset = NaN
                        }
                    }
                    function returnToPlace() {
                        list.forceLayout()
                        if (list.headerItem && !isNaN(list.heldOffset)) {
                            list.contentY = list.cardsStart + list.heldOffset
                            list.returnToBounds()
                        }
                        list.heldOffset = NaN
                    }
                    header: Item {
                        width: list.width
                        height: head.implicitHeight
                        Column {
                            id: head
                            x: 16
                            width: parent.width - 32
                            spacing: 12

                            Rectangle {
                                width: parent.width
                                radius: 16
                                color: Theme.palette.card
                                height: 14 * 2 + 44
                                Row {
                                    x: 14
                                    y: 14
                                    width: parent.width - 28
                                    spacing: 10
                                    LetterAvatar {
                                        objectName: "feedAuthorAvatar"
                                        size: 44
                                        name: feed.detail.feed.authorName
                                        fallbackLetter: "K"
                                        address: feed.detail.feed.authorAvatar
                                        enabled: feed.detail.feed.authorId !== undefined && feed.detail.feed.authorId !== null
                                        onClicked: feed.openProfile()
                                    }
                                    Column {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: parent.width - 44 - 10 - views.width - 10
                                        spacing: 3
                                        Label {
                                            objectName: "feedAuthorName"
                                            width: parent.width
                                            text: feed.authorName
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            font.weight: Font.ExtraBold
                                            color: Theme.palette.ink
                                            TapHandler {
                                                enabled: feed.detail.feed.authorId !== undefined && feed.detail.feed.authorId !== null
                                                onTapped: feed.openProfile()
                                            }
                                        }
                                        Label {
                                            objectName: "feedDate"
                                            visible: feed.dateText !== ""
                                            text: feed.dateText
                                            textFormat: Text.PlainText
                                            color: Theme.palette.muted
                                            font.pixelSize: 12
                                        }
                                    }
                                    Label {
                                        id: views
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: feed.detail.feed.viewCount + " 浏览"
                                        textFormat: Text.PlainText
                                        color: Theme.palette.muted
                                        font.pixelSize: 12
                                    }
                                }
                            }

                            RichContentCard {
                                width: parent.width
                                content: feed.body
                                inset: 16
                                openLink: address => ContentLinkHandler.openContentLink(page.controller, address)
                            }

                            Grid {
                                id: grid
                                objectName: "feedImageGrid"
                                visible: feed.images.length > 0
                                width: parent.width
                                columns: feed.imageColumns
                                spacing: 6
                                readonly property real cell: (width - (columns - 1) * spacing) / columns
                                Repeater {
                                    model: feed.images
                                    delegate: AbstractButton {
                                        id: cell
                                        required property var modelData
                                        objectName: "feedImage"
                                        width: grid.cell
                                        height: grid.cell
                                        enabled: modelData.source !== ""
                                        Accessible.name: "动态图片"
                                        Accessible.onPressAction: if (cell.enabled) cell.clicked()
                                        onClicked: feed.openImage(modelData.index)
                                        contentItem: Item {}
                                        background: Rectangle {
                                            radius: 10
                                            color: Theme.palette.canvas
                                            clip: true
                                            ServicePicture {
                                                id: picture
                                                anchors.fill: parent
                                                address: cell.modelData.source
                                            }
                                            SvgIcon {
                                                anchors.centerIn: parent
                                                width: 28
                                                height: 28
                                                visible: picture.status === Image.Error || cell.modelData.source === ""
                                                source: "../../../shared_ui/icons/broken_image.svg"
                                                color: Theme.palette.muted
                                            }
                                        }
                                    }
                                }
                            }

                            // The item the post refers to.
                            AbstractButton {
                                id: resource
                                objectName: "feedResource"
                                visible: feed.hasResource
                                width: parent.width
                                height: visible ? 78 : 0
                                Accessible.name: feed.resource.title
                                Accessible.onPressAction: resource.clicked()
                                onClicked: feed.openResource()
                                background: Rectangle {
                                    radius: 12
                                    color: Theme.colorScheme.surfaceVariant
                                }
                                contentItem: Row {
                                    leftPadding: 12
                                    spacing: 12
                                    Rectangle {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 54
                                        height: 54
                                        radius: 7
                                        color: "transparent"
                                        clip: true
                                        ServicePicture {
                                            anchors.fill: parent
                                            visible: feed.resourceCover !== ""
                                            address: feed.resourceCover
                                        }
                                        SvgIcon {
                                            anchors.centerIn: parent
                                            width: 30
                                            height: 30
                                            visible: feed.resourceCover === ""
                                            source: "../../../shared_ui/icons/article_outline.svg"
                                            color: Theme.palette.muted
                                        }
                                    }
                                    Column {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: resource.width - 54 - 36
                                        spacing: 4
                                        Label {
                                            objectName: "feedResourceTitle"
                                            width: parent.width
                                            text: feed.resource.title
                                            textFormat: Text.PlainText
                                            maximumLineCount: 2
                                            wrapMode: Text.Wrap
                                            elide: Text.ElideRight
                                            color: Theme.palette.ink
                                        }
                                        Label {
                                            text: feed.resource.viewCount + " 浏览 · " + feed.resource.likeCount + " 赞"
                                            textFormat: Text.PlainText
                                            color: Theme.palette.muted
                                            font.pixelSize: 12
                                        }
                                    }
                                }
                            }

                            VideoActions {
                                objectName: "feedActions"
                                width: parent.width
                                controller: page.controller
                                preview: feed.card
                                resourceType: 3
                                linkPath: "feed"
                            }

                            Flow {
                                visible: feed.detail.tags.length > 0
                                width: parent.width
                                spacing: 8
                                topPadding: 4
                                Repeater {
                                    model: feed.detail.tags
                                    Button {
                                        required property string modelData
                                        objectName: "tagChip"
                                        flat: true
                                        text: "#" + modelData
                                        Accessible.name: text
                                        font.pixelSize: 13
                                        topInset: 0
                                        bottomInset: 0
                                        height: 32
                                        onClicked: Navigator.push("TagArticlesPage", { controller: page.controller, tag: modelData })
                                        background: Rectangle {
                                            radius: 16
                                            color: Theme.palette.softFill
                                            border.width: 1
                                            border.color: Theme.palette.outline
                                        }
                                    }
                                }
                            }

                            Item {
                                width: parent.width
                                height: 12 + (feed.hasCommentArea ? sectionHeader.implicitHeight : noComments.implicitHeight + 24)
                                Label {
                                    id: noComments
                                    objectName: "feedNoComments"
                                    y: 24
                                    width: parent.width
                                    visible: !feed.hasCommentArea
                                    horizontalAlignment: Text.AlignHCenter
                                    text: "当前文章暂不支持评论"
                                    textFormat: Text.PlainText
                                    color: Theme.palette.muted
                                }
                                CommentSectionHeader {
                                    id: sectionHeader
                                    y: 12
                                    width: parent.width
                                    visible: feed.hasCommentArea
                                    section: commentSection
                                }
                            }
                        }
                    }
                    delegate: Item {
                        required property QtObject card
                        width: list.width
                        height: commentCard.implicitHeight
                        CommentCard {
                            id: commentCard
                            x: 16
                            width: parent.width - 32
                            cardState: card
                        }
                    }
                    footer: Item {
                        width: list.width
                        height: end.implicitHeight
                        CommentSectionFooter {
                            id: end
                            width: parent.width
                            section: commentSection
                        }
                    }
                }
            }
            CommentComposerBar {
                id: composer
                objectName: "feedComposer"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                visible: feed.hasCommentArea
                enabled: visible
                controller: page.controller
                commentAreaId: feed.hasCommentArea ? feed.detail.commentAreaId : null
                collapsed: !feed.composerOpen
                onExpand: {
                    feed.expandComposer()
                    Qt.callLater(() => composer.focusInput())
                }
                onPosted: commentSection.reload()
            }
        }
    }
}
