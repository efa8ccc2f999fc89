import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// The timeline tab: the title with the compose button, the segmented control, and the sub-tabs 时间线, 最新
// and 关注 side by side, switched by the control or by swiping. Each list can be pulled to refresh and keeps
// its scroll position while another shows.
PatternBackground {
    id: page

    // The app controller.
    property QtObject controller
    // The shell's refresh button reaches the tab through it.
    readonly property alias pageState: timeline
    readonly property bool signedIn: page.controller ? page.controller.signedIn : false

    TimelinePageState {
        id: timeline
        objectName: "timelinePageState"
        controller: page.controller
        swipeOffset: swipe.contentItem.contentX - swipe.contentItem.originX
        swipeWidth: swipe.width + swipe.spacing
        moving: swipe.contentItem.moving
        onPositionRequested: position => swipe.setCurrentIndex(position)
        onScrollToTopRequested: kind => {
            if (kind === TimelinePageState.All)
                allList.scrollToTop()
            else if (kind === TimelinePageState.Latest)
                latestList.scrollToTop()
            else if (followingLoader.item)
                followingLoader.item.scrollToTop()
        }
    }

    // Only the whole timeline loads at start, once the first frame is drawn.
    property bool firstFrameSeen: false
    Connections {
        target: page.Window.window
        enabled: !page.firstFrameSeen
        function onFrameSwapped() {
            page.firstFrameSeen = true
            timeline.start()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Layout.topMargin: 6
            Label {
                Layout.fillWidth: true
                text: "动态"
                textFormat: Text.PlainText
                color: Theme.palette.ink
                font.pixelSize: 21
                font.weight: 800
            }
            IconButton {
                objectName: "composeButton"
                iconName: "edit_note"
                toolTip: "发布动态"
                onClicked: timeline.startCompose()
            }
        }

        TimelineTabs {
            objectName: "timelineTabs"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            labels: ["时间线", "最新", "关注"]
            values: timeline.kinds
            selected: timeline.activeKind
            position: timeline.position
            onSegmentSelected: value => timeline.selectKind(value)
        }

        SwipeView {
            id: swipe
            objectName: "timelineSwipe"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 8
            clip: true

            KeepAliveTab {
                PullToRefresh {
                    objectName: "allPull"
                    anchors.fill: parent
                    flickable: allList.flickable
                    action: () => timeline.startRefreshActiveTab()

                    TimelineFeedList {
                        id: allList
                        objectName: "allFeedList"
                        anchors.fill: parent
                        items: page.controller ? page.controller.feeds : null
                        pageState: timeline
                        emptyText: "时间线暂时没有可展示的动态"
                        onRetry: timeline.reload(TimelinePageState.All)
                        onLoadMore: timeline.loadMore(TimelinePageState.All)
                        onUserOpened: userId => timeline.openUserProfile(userId)
                        onContentOpened: preview => timeline.openContentDetail(preview)
                        onFeedOpened: feed => timeline.openFeed(feed)
                        onImageOpened: (feed, index) => timeline.openFeedImage(feed, index)
                    }
                }
            }

            KeepAliveTab {
                PullToRefresh {
                    objectName: "latestPull"
                    anchors.fill: parent
                    flickable: latestList.flickable
                    action: () => timeline.startRefreshActiveTab()

                    LatestItemList {
                        id: latestList
                        objectName: "latestList"
                        anchors.fill: parent
                        items: page.controller ? page.controller.latestItems : null
                        pageState: timeline
                        onRetry: timeline.reload(TimelinePageState.Latest)
                        onLoadMore: timeline.loadMore(TimelinePageState.Latest)
                        onUserOpened: userId => timeline.openUserProfile(userId)
                        onItemOpened: item => timeline.openLatestItem(item)
                        onMarkMenuRequested: item => timeline.startOpenMarkMenu(item)
                    }
                }
            }

            // While signed out the prompt stands alone, without the pull or the kept list; while the saved
            // accounts are checked, a wait.
            Item {
                LoadingState {
                    objectName: "followingRestoring"
                    anchors.fill: parent
                    visible: timeline.restoring
                }
                FollowingFeedState {
                    objectName: "followingPrompt"
                    anchors.fill: parent
                    visible: !page.signedIn && !timeline.restoring
                    iconName: "people"
                    title: "登录后查看关注动态"
                    subtitle: "先去时间线发现感兴趣的创作者吧。"
                    onButtonClicked: timeline.startLoginForFollowing()
                }
                Loader {
                    id: followingLoader
                    anchors.fill: parent
                    active: page.signedIn
                    sourceComponent: KeepAliveTab {
                        function scrollToTop() { followingList.scrollToTop() }
                        PullToRefresh {
                            objectName: "followingPull"
                            anchors.fill: parent
                            flickable: followingList.flickable
                            action: () => timeline.startRefreshActiveTab()

                            TimelineFeedList {
                                id: followingList
                                objectName: "followingFeedList"
                                anchors.fill: parent
                                items: page.controller ? page.controller.followingFeeds : null
                                pageState: timeline
                                emptyText: "还没有关注动态，先去时间线发现创作者吧"
                                onRetry: timeline.reload(TimelinePageState.Following)
                                onLoadMore: timeline.loadMore(TimelinePageState.Following)
                                onUserOpened: userId => timeline.openUserProfile(userId)
                                onContentOpened: preview => timeline.openContentDetail(preview)
                                onFeedOpened: feed => timeline.openFeed(feed)
                                onImageOpened: (feed, index) => timeline.openFeedImage(feed, index)
                            }
                        }
                    }
                }
            }
        }
    }
}
