import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The video page: the player slot (top in portrait, left in landscape), the tab bar with the danmaku
// buttons, the intro tab and the comment tab with its composer.
Item {
    id: page

    // The app controller and the card the page was opened with.
    property QtObject controller
    property var preview
    readonly property alias detailState: detailState
    readonly property bool landscape: width > height

    VideoDetailState {
        id: detailState
        objectName: "videoDetailState"
        controller: page.controller
        preview: page.preview
    }

    Component.onCompleted: detailState.start()

    // The comment area's first page, asked for once the detail names the area.
    CommentSectionState {
        id: commentSection
        objectName: "commentSectionState"
        controller: page.controller
        commentAreaId: detailState.hasCommentArea ? detailState.detail.commentAreaId : null
        onCommentAreaIdChanged: start()
    }
    Connections {
        target: detailState
        function onCommentsReloadRequested() { commentSection.reload() }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    // Without the player's own back button the page needs one.
    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        visible: detailState.showsAppBar
        height: visible ? implicitHeight : 0
        title: page.preview ? page.preview.title : ""
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }

        BusyIndicator {
            objectName: "detailLoading"
            anchors.centerIn: parent
            visible: detailState.status === VideoDetailState.Loading
            running: visible
            Material.accent: Theme.palette.brand
        }

        Column {
            objectName: "detailError"
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 8
            visible: detailState.status === VideoDetailState.Failed

            Label {
                objectName: "detailErrorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: detailState.errorText
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 14
            }
            Button {
                id: retry
                objectName: "detailRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                text: "重试"
                Accessible.name: text
                Accessible.onPressAction: retry.clicked()
                onClicked: detailState.retry()
            }
        }

        Item {
            id: content
            anchors.fill: parent
            visible: detailState.status === VideoDetailState.Loaded

            Rectangle {
                id: slot
                objectName: "playerSlot"
                x: 0
                y: 0
                width: page.landscape ? content.width - side.width : content.width
                height: page.landscape ? content.height
                                       : playerLoader.item ? playerLoader.item.portraitHeight
                                                           : DetailText.portraitPlayerHeight(content.width, page.height)
                color: page.landscape || detailState.playerSlot === VideoDetailState.Player ? "black" : "transparent"

                InlineLoading {
                    objectName: "addressLoading"
                    anchors.centerIn: parent
                    visible: detailState.playerSlot === VideoDetailState.Loading
                    message: "正在获取播放地址"
                }
                Label {
                    objectName: "noAddress"
                    anchors.centerIn: parent
                    visible: detailState.playerSlot === VideoDetailState.NoAddress
                    text: "当前没有可用播放地址"
                    textFormat: Text.PlainText
                    color: page.landscape ? "white" : Theme.palette.muted
                    font.pixelSize: 14
                }
                Loader {
                    id: playerLoader
                    anchors.fill: parent
                    // Not content.visible: a page pushed over this one hides it, and the player, lent to full
                    // screen or paused under another page, must outlive that.
                    active: detailState.status === VideoDetailState.Loaded
                            && detailState.playerSlot === VideoDetailState.Player
                    sourceComponent: KelvuVideoPlayer {
                        controller: page.controller
                        pageState: detailState
                        route: page
                        preview: detailState.item
                        qualities: detailState.qualities
                        screenHeight: page.height
                    }
                }
            }

            Item {
                id: side
                objectName: "sidePanel"
                x: page.landscape ? slot.width : 0
                y: page.landscape ? 0 : slot.height
                width: page.landscape ? DetailText.sidePanelWidth(page.width, detailState.sideRatio) : content.width
                height: content.height - y

                DetailTabs {
                    id: tabs
                    objectName: "detailTabs"
                    z: 1
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    position: swipe.width > 0 ? swipe.contentItem.contentX / swipe.width : 0
                    commentCount: detailState.item.commentCount
                    danmakuOn: detailState.danmakuOn
                    danmakuEnabled: detailState.isVideo
                    onSelected: index => swipe.setCurrentIndex(index)
                    onComposeDanmaku: detailState.composeDanmaku()
                    onToggleDanmaku: detailState.toggleDanmaku()
                }

                Item {
                    id: tabBody
                    anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: parent.bottom }

                    SwipeView {
                        id: swipe
                        objectName: "detailSwipe"
                        anchors.fill: parent
                        clip: true

                        KeepAliveTab {
                            RememberedScroll {
                                objectName: "introScroll"
                                anchors.fill: parent
                                storageKey: detailState.introStorageKey
                                contentHeight: pane.height + 16 + 36

                                // Made once the detail is in, so the row and the author bar start with the item.
                                Loader {
                                    id: pane
                                    x: 16
                                    y: 16
                                    width: parent.width - 32
                                    active: detailState.status === VideoDetailState.Loaded
                                    sourceComponent: VideoDetailPane {
                                        width: pane.width
                                        controller: page.controller
                                        pageState: detailState
                                    }
                                }
                            }
                        }
                        KeepAliveTab {
                            RememberedList {
                                id: commentScroll
                                objectName: "commentScroll"
                                anchors.fill: parent
                                storageKey: detailState.commentStorageKey
                                topMargin: 14
                                bottomMargin: detailState.commentBottomPadding
                                model: detailState.hasCommentArea ? commentSection.cards : null

                                header: Item {
                                    x: 16
                                    width: commentScroll.width - 32
                                    implicitHeight: detailState.hasCommentArea ? sectionHeader.implicitHeight
                                                                               : noArea.implicitHeight
                                    height: implicitHeight

                                    Label {
                                        id: noArea
                                        objectName: "noCommentArea"
                                        width: parent.width
                                        visible: !detailState.hasCommentArea
                                        horizontalAlignment: Text.AlignHCenter
                                        text: "当前内容暂不支持评论"
                                        textFormat: Text.PlainText
                                        color: Theme.palette.muted
                                        font.pixelSize: 14
                                    }
                                    CommentSectionHeader {
                                        id: sectionHeader
                                        width: parent.width
                                        visible: detailState.hasCommentArea
                                        section: commentSection
                                    }
                                }
                                delegate: Item {
                                    required property QtObject card
                                    width: commentScroll.width
                                    height: commentCard.implicitHeight
                                    CommentCard {
                                        id: commentCard
                                        x: 16
                                        width: parent.width - 32
                                        cardState: card
                                    }
                                }
                                footer: Item {
                                    width: commentScroll.width
                                    height: sectionEnd.implicitHeight
                                    CommentSectionFooter {
                                        id: sectionEnd
                                        width: parent.width
                                        section: commentSection
                                    }
                                }
                            }
                        }
                    }

                    Connections {
                        target: swipe.contentItem
                        function onMovingChanged() { tabBody.settle() }
                        function onContentXChanged() { tabBody.settle() }
                    }
                    // The tab counts as switched once the swipe or the animated switch has come to rest.
                    function settle() {
                        const view = swipe.contentItem
                        if (view.moving || swipe.width <= 0)
                            return
                        const at = view.contentX / swipe.width
                        if (Math.abs(at - Math.round(at)) < 0.01)
                            detailState.settleTab(Math.round(at))
                    }

                    // Kept in the tree so it keeps its text while the intro shows.
                    CommentComposerBar {
                        id: composerSlot
                        objectName: "commentComposer"
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                        visible: detailState.hasCommentArea && detailState.tabIndex === 1
                        enabled: visible
                        controller: page.controller
                        commentAreaId: detailState.hasCommentArea ? detailState.detail.commentAreaId : null
                        collapsed: !detailState.composerFull
                        onExpand: {
                            detailState.expandComposer()
                            composerSlot.focusInput()
                        }
                        onPosted: detailState.reloadComments()
                    }
                    Connections {
                        target: detailState
                        function onComposerFocusRequested() { composerSlot.focusInput() }
                    }
                }
            }
        }
    }

    // The comment list, which keeps its offset by key for the run like the intro.
    component RememberedList: ListView {
        id: list
        property string storageKey
        property bool restored: false

        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        function restore() {
            if (restored || height <= 0)
                return
            const offset = ScrollMemory.offset(storageKey)
            if (offset <= 0) {
                restored = true
            } else if (contentHeight - height >= offset) {
                contentY = originY + offset - topMargin
                restored = true
            }
        }
        onContentHeightChanged: restore()
        onHeightChanged: restore()
        Component.onCompleted: restore()
        onContentYChanged: {
            if (restored)
                ScrollMemory.keep(storageKey, contentY - originY + topMargin)
        }
    }

    // A vertical scroll view that keeps its offset by key for the run.
    component RememberedScroll: Flickable {
        id: scroll
        property string storageKey
        property bool restored: false

        contentWidth: width
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        function restore() {
            if (restored || height <= 0)
                return
            const offset = ScrollMemory.offset(storageKey)
            if (offset <= 0) {
                restored = true
            } else if (contentHeight - height >= offset) {
                contentY = offset - topMargin
                restored = true
            }
        }
        onContentHeightChanged: restore()
        onHeightChanged: restore()
        Component.onCompleted: restore()
        onContentYChanged: {
            if (restored)
                ScrollMemory.keep(storageKey, contentY + topMargin)
        }
    }
}
