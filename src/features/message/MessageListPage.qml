import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The member's private-message conversations, newest first, as the message center hosts them: the first
// page, one row a conversation.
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

    LoadingState {
        anchors.fill: parent
        visible: listState.loading && !listState.loaded
    }

    MessageState {
        objectName: "messageListError"
        anchors.fill: parent
        visible: !listState.loading && !listState.loaded && listState.error !== ""
        text: listState.error
        retryable: true
        onRetry: listState.start()
    }

    MessageState {
        objectName: "messageListEmpty"
        anchors.fill: parent
        visible: listState.loaded && listState.conversations.length === 0
        text: "还没有私信"
    }

    ListView {
        id: list
        objectName: "conversationList"
        anchors.fill: parent
        visible: listState.loaded && listState.conversations.length > 0
        model: listState.conversations
        spacing: 8
        topMargin: 10
        bottomMargin: 10
        currentIndex: -1
        reuseItems: true
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: row
            required property var modelData
            x: 12
            width: ListView.view ? ListView.view.width - 24 : 0
            height: 64
            radius: 12
            color: Theme.palette.card

            Label {
                id: unread
                objectName: "conversationUnread"
                anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                visible: row.modelData.unread > 0
                text: String(row.modelData.unread)
                textFormat: Text.PlainText
                color: "#F44336"
                font.pixelSize: 13
                font.bold: true
            }

            Column {
                anchors {
                    left: parent.left; leftMargin: 14
                    right: unread.visible ? unread.left : parent.right; rightMargin: 14
                    verticalCenter: parent.verticalCenter
                }
                spacing: 4

                Label {
                    objectName: "conversationName"
                    width: parent.width
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.palette.ink
                    font.pixelSize: 15
                    font.bold: true
                }
                Label {
                    width: parent.width
                    text: row.modelData.lastMessage
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.palette.muted
                    font.pixelSize: 13
                }
            }
        }

        footer: ListFooter {
            width: ListView.view ? ListView.view.width : 0
            kind: ListState.End
        }
    }
}
