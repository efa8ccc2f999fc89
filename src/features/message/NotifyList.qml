import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One sub-tab's notifications: loading, the failure with "重试", the empty view with "刷新", or the cards
// with pull-to-refresh and the end of the list.
Item {
    id: notifyList

    property QtObject controller
    property int kind: 1
    readonly property alias listState: listState

    objectName: "notifyList"

    NotifyListState {
        id: listState
        objectName: "notifyListState"
        controller: notifyList.controller
        kind: notifyList.kind
    }
    Component.onCompleted: listState.start()

    ListStatus {
        id: status
        count: listState.items.count
        loading: listState.firstLoading
        pages: true
        loadingMore: listState.loadingMore
        hasMore: listState.hasMore
    }

    LoadingState {
        objectName: "notifyLoading"
        anchors.fill: parent
        visible: listState.firstLoading
    }

    MessageState {
        objectName: "notifyError"
        anchors.fill: parent
        visible: !listState.firstLoading && listState.error !== "" && listState.items.count === 0
        text: "加载失败：" + listState.error
        retryable: true
        onRetry: listState.retry()
    }

    Column {
        objectName: "notifyEmpty"
        anchors.centerIn: parent
        width: parent.width - 64
        visible: !listState.firstLoading && listState.error === "" && listState.items.count === 0
        spacing: 10

        SvgIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            source: "icons/notifications_off.svg"
            color: Theme.palette.muted
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: listState.emptyText
            textFormat: Text.PlainText
            color: Theme.palette.muted
        }
        Button {
            id: refresh
            objectName: "notifyRefresh"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            text: "刷新"
            icon.source: "../../shared_ui/icons/refresh.svg"
            Material.foreground: Theme.palette.brand
            Accessible.name: text
            Accessible.onPressAction: refresh.clicked()
            onClicked: listState.retry()
        }
    }

    PullToRefresh {
        anchors.fill: parent
        visible: !listState.firstLoading && listState.items.count > 0
        flickable: list
        action: () => listState.startReload()

        ListView {
            id: list
            objectName: "notifyListView"
            anchors.fill: parent
            model: listState.items
            spacing: 10
            topMargin: 10
            bottomMargin: 10
            leftMargin: 12
            rightMargin: 12
            currentIndex: -1
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollBar.vertical: ScrollBar {}
            onContentYChanged: listState.scrolled(originY + contentHeight + bottomMargin - height - contentY)

            delegate: Loader {
                id: row
                required property var item
                width: ListView.view ? ListView.view.width - 24 : 0
                sourceComponent: notifyList.kind === 4 ? siteCard : notifyCard

                Component {
                    id: notifyCard
                    NotifyCard {
                        controller: notifyList.controller
                        item: row.item
                    }
                }
                Component {
                    id: siteCard
                    SystemNotifyCard {
                        item: row.item
                        controller: notifyList.controller
                    }
                }
            }

            footer: ListFooter {
                objectName: "notifyFooter"
                width: ListView.view ? ListView.view.width - 24 : 0
                kind: status.footer
                endText: "没有更多了"
            }
        }
    }
}
