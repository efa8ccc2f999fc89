import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The member's private-message conversations as the message center hosts them, page by page; a tap opens
// one, a long press removes it after a confirmation.
Item {
    id: page

    property QtObject controller
    // Set by the message center; the page does not read it.
    property bool embedded: false
    readonly property alias pageState: listState

    MessageListPageState {
        id: listState
        objectName: "messageListPageState"
        controller: page.controller
    }

    Component.onCompleted: listState.start()

    ListStatus {
        id: status
        count: listState.conversations.count
        loading: !listState.loaded && listState.error === ""
        hasError: !listState.loaded && listState.error !== ""
        pages: true
        loadingMore: listState.loadingMore
        hasMore: listState.hasMore
    }

    LoadingState {
        objectName: "messageListLoading"
        anchors.fill: parent
        visible: status.body === ListState.Loading
    }

    MessageState {
        objectName: "messageListError"
        anchors.fill: parent
        visible: status.body === ListState.Error
        text: listState.error
        retryable: true
        onRetry: listState.retry()
    }

    MessageState {
        objectName: "messageListEmpty"
        anchors.fill: parent
        visible: status.body === ListState.Empty
        text: "还没有私信会话"
        retryable: true
        onRetry: listState.retry()
    }

    PullToRefresh {
        anchors.fill: parent
        visible: status.body === ListState.List
        flickable: list
        action: () => listState.startReload()

        ListView {
            id: list
            objectName: "conversationList"
            anchors.fill: parent
            model: listState.conversations
            spacing: 10
            topMargin: 10
            bottomMargin: 10
            leftMargin: 12
            rightMargin: 12
            currentIndex: -1
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollBar.vertical: ScrollBar {}
            onContentYChanged: listState.scrolled(originY + contentHeight + bottomMargin - height - contentY)

            delegate: ConversationCard {
                width: ListView.view ? ListView.view.width - 24 : 0
                controller: page.controller
                listState: page.pageState
            }

            footer: ListFooter {
                objectName: "conversationFooter"
                width: ListView.view ? ListView.view.width - 24 : 0
                kind: status.footer
                endText: "没有更多会话了"
            }
        }
    }
}
