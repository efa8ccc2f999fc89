import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The contents of one favourite folder as a grid of cards, each with a button that takes it out.
Item {
    id: page

    // The app controller and the FavoriteFolder, as the page is pushed.
    property QtObject controller
    property var folder

    FavoriteItemsPageState {
        id: itemsState
        objectName: "favoriteItemsPageState"
        controller: page.controller
        folder: page.folder
    }

    Component.onCompleted: itemsState.start()

    PatternBackground {
        anchors.fill: parent
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: itemsState.folder.name
    }

    PullToRefresh {
        objectName: "favoriteItemsPull"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        flickable: grid.flickable
        color: Theme.palette.accent
        action: () => itemsState.startRefresh()

        ContentGrid {
            id: grid
            objectName: "favoriteItemsGrid"
            anchors.fill: parent
            controller: page.controller
            items: itemsState.items
            loading: itemsState.loading
            error: itemsState.error
            emptyText: "收藏夹里还没有内容"
            pages: true
            loadingMore: itemsState.loadingMore
            hasMore: itemsState.hasMore
            removable: true
            retryable: true
            onLoadMore: itemsState.loadMore()
            onRetry: itemsState.startRefresh()
            onRemoveRequested: preview => itemsState.removeItem(preview)
        }
    }
}
