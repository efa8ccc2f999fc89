import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The page of one article: the header card, the body block by block, the publication time, the interaction
// row, the tags and the comment area, all rows of one list so that only those near the view exist; the
// reading-progress slider and the comment composer over it.
Item {
    id: page

    property QtObject controller
    // The ContentPreview that was opened.
    property var preview

    // The parts the video page builds. Each is made with the properties named:
    // the interaction row (controller, preview, articleContent, commentAreaId),
    property Component actionsRow: Component { VideoActions {} }
    // the author bar in the header card (controller, preview, subtitle),
    property Component authorBar: Component { AuthorBar {} }
    // the comment composer at the bottom edge (controller, commentAreaId, collapsed; its expand() and posted()
    // signals open it and reload the comments).
    property Component composer: Component { CommentComposerBar {} }

    readonly property alias articleState: article

    objectName: "articleDetailPage"

    ArticleDetailState {
        id: article
        controller: page.controller
        preview: page.preview
        commentCards: commentSection.cards
        Component.onCompleted: article.start()
    }

    // The comment area's first page; its cards are rows of the article's list, after the fixed rows.
    CommentSectionState {
        id: commentSection
        objectName: "commentSectionState"
        controller: page.controller
        commentAreaId: article.hasCommentArea ? article.detail.commentAreaId : null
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
            id: back
            objectName: "backButton"
            anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
            iconName: "back"
            toolTip: "返回"
            iconColor: Theme.appBarForeground
            onClicked: Navigator.pop()
        }
        Label {
            objectName: "pageTitle"
            anchors.centerIn: parent
            text: "文章详情"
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
            objectName: "articleLoading"
            anchors.centerIn: parent
            visible: article.status === ArticleDetailState.Loading
            running: visible
        }

        Column {
            anchors.centerIn: parent
            width: parent.width - 48
            visible: article.status === ArticleDetailState.Failed
            spacing: 12

            Label {
                objectName: "articleError"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: article.errorText
                textFormat: Text.PlainText
                color: Theme.palette.ink
            }
            Button {
                objectName: "articleRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                highlighted: true
                text: "重试"
                onClicked: article.retry()
            }
        }

        Loader {
            id: content
            anchors.fill: parent
            active: article.status === ArticleDetailState.Loaded
            sourceComponent: articleBody
        }
    }

    Component {
        id: articleBody

        Item {
            readonly property alias list: list
            LandscapeCentered {
                anchors.fill: parent

                ListView {
                    id: list
                    objectName: "articleList"
                    // How far below the view's top the comment area's head stood when a reload took the cards;
                    // the new ones, alike, bring the reader back there.
                    property real heldHead: NaN
                    function headItem() {
                        const row = article.rows.firstRowOf("commentHeader")
                        return row >= 0 ? list.itemAtIndex(row) : null
                    }
                    topMargin: 14
                    bottomMargin: article.bottomInset
                    model: article.rows
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ArticleReaderScrollScope {
                        objectName: "articleScrollBar"
                        sliderShown: article.showProgressSlider
                    }
                    onContentYChanged: article.keepOffset(contentY - originY)
                    Component.onCompleted: if (article.keptOffset() > 0) contentY = originY + article.keptOffset()

                    Connections {
                        target: commentSection
                        function onReloading() {
                            const head = list.headItem()
                            list.heldHead = head ? head.y - list.contentY : NaN
                        }
                        // The rows of replaced cards go at once, not at the next frame: the cards are released
                        // after this turn, and a row still bound to one would read it gone.
                        function onCardsReplaced() {
                            list.forceLayout()
                        }
                        function onStatusChanged() {
                            if (commentSection.status === CommentSectionState.Loaded && !isNaN(list.heldHead))
                                Qt.callLater(list.returnToHead)
                            else if (commentSection.status !== CommentSectionState.Loading)
                                list.heldHead = NaN
                        }
                    }
                    // Once the loaded area has been laid out, its head as far below the view's top as it was.
                    function returnToHead() {
                        list.forceLayout()
                        const head = list.headItem()
                        if (head && !isNaN(list.heldHead)) {
                            list.contentY = head.y - list.heldHead
                            list.returnToBounds()
                        }
                        list.heldHead = NaN
                    }

                    delegate: Item {
                        id: row
                        required property int index
                        required property var model
                        readonly property string rowKind: model.rowKind
                        width: ListView.view.width
                        height: rowLoader.item ? rowLoader.item.implicitHeight : 0

                        Loader {
                            id: rowLoader
                            x: 16
                            width: row.width - 32
                            sourceComponent: row.rowKind === "block" ? blockRow
                                           : row.rowKind === "info" ? infoRow
                                           : row.rowKind === "emptyBody" ? emptyBodyRow
                                           : row.rowKind === "date" ? dateRow
                                           : row.rowKind === "actions" ? actionsRowView
                                           : row.rowKind === "tags" ? tagsRow
                                           : row.rowKind === "noComments" ? noCommentsRow
                                           : row.rowKind === "commentHeader" ? commentHeaderRow
                                           : row.rowKind === "comment" ? commentRow
                                           : row.rowKind === "commentEnd" ? commentEndRow
                                           : null
                        }

                        Component {
                            id: commentRow
                            CommentCard {
                                cardState: row.model.card
                            }
                        }

                        Component {
                            id: blockRow
                            RichBlockView {
                                blockKind: row.model.blockKind
                                level: row.model.level
                                quoteDepth: row.model.quoteDepth
                                listDepth: row.model.listDepth
                                marker: row.model.marker
                                html: row.model.html
                                code: row.model.code
                                image: row.model.image
                                alt: row.model.alt
                                columns: row.model.columns
                                headerRow: row.model.headerRow
                                cells: row.model.cells
                                bodyFirst: row.model.bodyFirst
                                bodyLast: row.model.bodyLast
                                onLinkActivated: href => {
                                    const address = article.rows.linkAddress(row.index, href)
                                    if (address !== "")
                                        article.openLink(address)
                                }
                            }
                        }
                    }
                }
            }

            ArticleProgressSlider {
                anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
                visible: article.showProgressSlider
                list: list
            }

            Loader {
                objectName: "articleComposer"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                active: article.hasCommentArea && page.composer !== null
                sourceComponent: page.composer
                onLoaded: {
                    item.controller = Qt.binding(() => page.controller)
                    item.commentAreaId = Qt.binding(() => article.detail.commentAreaId)
                    item.collapsed = Qt.binding(() => !article.composerOpen)
                    item.expand.connect(() => {
                        article.expandCommentComposer()
                        Qt.callLater(() => { if (item) item.focusInput() })
                    })
                    item.posted.connect(() => commentSection.reload())
                }
            }
        }
    }

    Component {
        id: infoRow
        // The card and the gap before the body.
        Item {
            implicitHeight: card.implicitHeight + 12
            ArticleInfoCard {
                id: card
                width: parent.width
                controller: page.controller
                articleState: article
                authorBar: page.authorBar
            }
        }
    }

    Component {
        id: emptyBodyRow
        Item {
            implicitHeight: emptyCard.height
            Rectangle {
                id: emptyCard
                width: parent.width
                height: emptyText.implicitHeight + 32
                radius: 16
                color: Theme.colorScheme.surface
                Label {
                    id: emptyText
                    objectName: "richContentEmpty"
                    x: 16
                    y: 16
                    width: parent.width - 32
                    text: "正文暂无可展示内容"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.palette.muted
                    font.pixelSize: 16
                }
            }
        }
    }

    Component {
        id: dateRow
        Item {
            implicitHeight: 14 + date.implicitHeight
            Label {
                id: date
                objectName: "articleDate"
                y: 14
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: article.dateLine
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 12
            }
        }
    }

    Component {
        id: actionsRowView
        Item {
            implicitHeight: 12 + (actions.item ? actions.item.implicitHeight : 0)
            Loader {
                id: actions
                y: 12
                width: parent.width
                active: page.actionsRow !== null
                sourceComponent: page.actionsRow
                onLoaded: {
                    item.controller = Qt.binding(() => page.controller)
                    item.preview = Qt.binding(() => article.detail.preview)
                    item.articleContent = Qt.binding(() => article.detail.content)
                    item.commentAreaId = Qt.binding(() => article.detail.commentAreaId)
                }
            }
        }
    }

    Component {
        id: tagsRow
        Item {
            implicitHeight: 16 + chips.height
            Flow {
                id: chips
                y: 16
                width: parent.width
                spacing: 8

                Repeater {
                    model: article.detail.tags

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
                        onClicked: article.openTag(modelData)
                        background: Rectangle {
                            radius: 16
                            color: Theme.palette.softFill
                            border.width: 1
                            border.color: Theme.palette.outline
                        }
                    }
                }
            }
        }
    }

    Component {
        id: noCommentsRow
        Item {
            implicitHeight: 24 + 24 + note.implicitHeight + 24
            Label {
                id: note
                objectName: "articleNoComments"
                y: 48
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "当前文章暂不支持评论"
                textFormat: Text.PlainText
                color: Theme.palette.muted
            }
        }
    }

    Component {
        id: commentHeaderRow
        Item {
            implicitHeight: 24 + header.implicitHeight
            CommentSectionHeader {
                id: header
                y: 24
                width: parent.width
                section: commentSection
            }
        }
    }

    Component {
        id: commentEndRow
        CommentSectionFooter {
            section: commentSection
        }
    }
}
