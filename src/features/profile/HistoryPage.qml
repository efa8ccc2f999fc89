import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The member's viewing history as a grid of cards, newest first, paged by the service's cursor.
Item {
    id: page

    // The app controller, as the page is pushed.
    property QtObject controller

    HistoryPageState {
        id: historyState
        objectName: "historyPageState"
        controller: page.controller
    }

    Component.onCompleted: historyState.start()

    PatternBackground {
        anchors.fill: parent
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "历史记录"
    }

    PullToRefresh {
        objectName: "historyPull"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        flickable: grid.flickable
        color: Theme.palette.accent
        action: () => historyState.startRefresh()

        ContentGrid {
            id: grid
            objectName: "historyGrid"
            anchors.fill: parent
            controller: page.controller
            items: page.controller ? page.controller.historyItems : null
            loading: items ? items.loading : false
            error: items ? items.error : ""
            hasError: items ? items.hasError : false
            emptyText: "还没有浏览记录"
            pages: true
            loadingMore: items ? items.loadingMore : false
            hasMore: items ? !items.atEnd : false
            retryable: true
            onLoadMore: historyState.loadMore()
            onRetry: historyState.startRefresh()
        }
    }
}
