import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A timeline of posts, one card each, paged by the controller; a failed page shows "加载更多失败：" with the
// error as the footer.
PagedList {
    id: feedList

    // Tells each card's time.
    property TimelinePageState pageState

    signal userOpened(string userId)
    signal contentOpened(var preview)
    signal feedOpened(var feed)
    signal imageOpened(var feed, int index)

    footerErrorText: "加载更多失败：" + error
    retryable: true

    delegate: TimelineFeedCard {
        required feed
        x: 12
        width: ListView.view ? ListView.view.width - 24 : 0
        timeText: feedList.pageState && feed ? feedList.pageState.timeText(feed.createdAt) : ""
        controller: feedList.pageState ? feedList.pageState.controller : null
        onUserOpened: userId => feedList.userOpened(userId)
        onContentOpened: preview => feedList.contentOpened(preview)
        onFeedOpened: opened => feedList.feedOpened(opened)
        onImageOpened: (post, index) => feedList.imageOpened(post, index)
    }
}
