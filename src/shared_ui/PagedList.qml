import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A list that pages, over a keyed list model: a placeholder while nothing is held (loading, the error, with
// "重试" where retryable, or the empty text), else the rows and a footer for loading more, the end, or the error
// with a retry. Scrolling within extent of the end asks for more while scrollLoads holds.
Item {
    id: paged

    // A KeyedListModel with loading, loadingMore, error and atEnd.
    property var items
    property bool loading: items ? items.loading : false
    property bool loadingMore: items ? items.loadingMore : false
    property bool hasMore: items ? !items.atEnd : false
    // The list's error text; "" for none.
    property string error: items ? items.error : ""
    property bool hasError: items ? items.hasError : false
    property string emptyText
    // "重试" under the error shown in place of the list; it asks for the first page again (retry).
    property bool retryable: false
    // The footer's text for an error; the error itself by default.
    property string footerErrorText: error
    // The footer's text while more can be loaded; a small gap when empty.
    property string moreText
    property real extent: 220
    property bool scrollLoads: hasMore && !loadingMore
    property real spacing: 10
    property Component delegate
    readonly property alias flickable: list

    signal loadMore()
    signal retry()

    // Back to the top over 250 ms, easing out; nothing while a placeholder shows.
    function scrollToTop() {
        if (!list.visible)
            return
        toTop.stop()
        toTop.from = list.contentY
        toTop.to = list.originY
        toTop.start()
    }

    ListStatus {
        id: status
        count: paged.items ? paged.items.count : 0
        loading: paged.loading
        hasError: paged.hasError
        pages: true
        loadingMore: paged.loadingMore
        hasMore: paged.hasMore
    }

    LoadMoreTrigger {
        flickable: list
        extent: paged.extent
        enabled: paged.scrollLoads && list.visible
        onTriggered: paged.loadMore()
    }

    LoadingState {
        anchors.fill: parent
        visible: status.body === ListState.Loading
    }

    MessageState {
        objectName: "listError"
        anchors.fill: parent
        visible: status.body === ListState.Error
        text: paged.error
        retryable: paged.retryable
        onRetry: paged.retry()
    }

    MessageState {
        objectName: "listEmpty"
        anchors.fill: parent
        visible: status.body === ListState.Empty
        text: paged.emptyText
    }

    ListView {
        id: list
        objectName: "pagedList"
        anchors.fill: parent
        visible: status.body === ListState.List
        model: paged.items
        spacing: paged.spacing
        // Always scrollable, so a short list can still be pulled to refresh.
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        currentIndex: -1
        ScrollBar.vertical: ScrollBar {}
        delegate: paged.delegate

        // Room above the first row and below the footer, as part of the content, so the list's end is its
        // footer's.
        header: Item { height: 10 }
        footer: Column {
            width: ListView.view ? ListView.view.width : 0
            topPadding: paged.spacing
            bottomPadding: 10

            ListFooter {
                objectName: "listFooter"
                width: parent.width
                kind: status.footer
                errorText: paged.footerErrorText
                moreText: paged.moreText
                onRetry: paged.loadMore()
            }
        }
    }

    NumberAnimation {
        id: toTop
        target: list
        property: "contentY"
        duration: 250
        easing.type: Easing.OutCubic
    }
}
