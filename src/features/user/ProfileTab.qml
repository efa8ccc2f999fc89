import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One content tab of the profile page: the profile header scrolls away above the page's pinned tab bar, then
// the tab's rows (or its loading, message or empty state) and the footer.
Item {
    id: tab

    // A ProfileFeedTabState or ProfileContentTabState, built by the page for this tab.
    property QtObject tabState
    property QtObject headerState
    property QtObject profileState
    // The tab bar's height, kept free under the header.
    property real barHeight: 48
    // The text of an empty first page.
    property string emptyText
    property Component delegate
    // Where the pinned tab bar sits: under the header until it scrolls away, then at the top.
    readonly property real barY: list.headerItem ? Math.max(0, list.headerItem.headerHeight - (list.contentY - list.originY)) : 0
    readonly property alias flickable: list

    component ProfileListFooter: Item {
        implicitHeight: 52
        BusyIndicator {
            objectName: "tabFooterLoading"
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: tab.tabState.loadingMore
            running: visible
            Material.accent: Theme.palette.brand
        }
        Button {
            id: more
            objectName: "tabFooterMore"
            anchors.centerIn: parent
            visible: !tab.tabState.loadingMore && tab.tabState.hasMore
            flat: true
            text: "加载更多"
            icon.source: "../../shared_ui/icons/expand_more.svg"
            Material.foreground: Theme.palette.brand
            Accessible.name: text
            Accessible.onPressAction: more.clicked()
            onClicked: tab.tabState.startLoadMore()
        }
        Label {
            objectName: "tabFooterEnd"
            anchors.centerIn: parent
            visible: !tab.tabState.loadingMore && !tab.tabState.hasMore
            text: "没有更多了"
            textFormat: Text.PlainText
            color: Theme.palette.muted
            font.pixelSize: 12
        }
    }

    PullToRefresh {
        objectName: "profileTabPull"
        anchors.fill: parent
        flickable: list
        color: Theme.palette.brand
        action: () => tab.tabState.startReload()

        ListView {
            id: list
            objectName: "profileTabList"
            anchors.fill: parent
            model: tab.tabState.body === "list" ? tab.tabState.items : null
            spacing: 9
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragAndOvershootBounds
            currentIndex: -1
            ScrollBar.vertical: ScrollBar {}

            header: Column {
                readonly property real headerHeight: profileHeader.height
                width: ListView.view ? ListView.view.width : 0
                bottomPadding: 9

                ProfileHeader {
                    id: profileHeader
                    width: parent.width
                    headerState: tab.headerState
                    profileState: tab.profileState
                }
                Item {
                    width: parent.width
                    height: tab.barHeight
                }
                Item {
                    objectName: "tabPlaceholder"
                    width: parent.width
                    visible: tab.tabState.body !== "list"
                    height: visible ? Math.max(220, tab.height - tab.barHeight - 40) : 0

                    BusyIndicator {
                        objectName: "tabLoading"
                        anchors.centerIn: parent
                        visible: tab.tabState.body === "loading"
                        running: visible
                        Material.accent: Theme.palette.brand
                    }
                    // A failed first page or the empty text, with "重试".
                    ProfileMessage {
                        objectName: "tabMessage"
                        textName: "tabMessageText"
                        retryName: "tabRetry"
                        anchors.centerIn: parent
                        width: parent.width - 64
                        visible: tab.tabState.body === "error" || tab.tabState.body === "empty"
                        text: tab.tabState.body === "error" ? tab.tabState.error : tab.emptyText
                        onRetry: tab.tabState.startReload()
                    }
                }
            }

            delegate: tab.delegate

            footer: ProfileListFooter {
                objectName: "tabFooter"
                width: ListView.view ? ListView.view.width : 0
                visible: tab.tabState.body === "list"
                height: visible ? implicitHeight : 0
            }
        }
    }

    LoadMoreTrigger {
        flickable: list
        extent: 300
        enabled: tab.tabState.body === "list" && tab.tabState.hasMore && !tab.tabState.loadingMore
        onTriggered: tab.tabState.startLoadMore()
    }
}
