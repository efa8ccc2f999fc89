import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The latest site content in the service's order, without the items this installation marked before the
// list loaded.
PagedList {
    id: latestList

    property TimelinePageState pageState

    signal userOpened(string userId)
    signal itemOpened(var item)
    signal markMenuRequested(var item)

    emptyText: "最新内容暂时没有可展示的帖子"
    footerErrorText: "加载更多失败：" + error
    retryable: true

    delegate: LatestItemCard {
        required item
        x: 12
        width: ListView.view ? ListView.view.width - 24 : 0
        timeText: latestList.pageState && item ? latestList.pageState.timeText(item.publishedAt) : ""
        onUserOpened: userId => latestList.userOpened(userId)
        onItemOpened: opened => latestList.itemOpened(opened)
        onMarkMenuRequested: menuItem => latestList.markMenuRequested(menuItem)
    }
}
