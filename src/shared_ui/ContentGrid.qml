import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A paged grid of content cards. While nothing is held it shows a placeholder (loading, the error, or the
// empty text), which does not scroll; otherwise the cards in rows of fixed height, created only near the
// view: the fresh items above the junction marker, the rest, and the footer of a grid that pages.
Item {
    id: grid

    // Handed to every card.
    property QtObject controller
    // A ContentListModel.
    property ContentListModel items
    // The list is loading from scratch.
    property bool loading: false
    // The list's error text; "" for none.
    property string error
    property bool hasError: error !== ""
    property string emptyText
    // The grid asks for more (loadMore): it has a footer and a load-more trigger.
    property bool pages: false
    property bool loadingMore: false
    property bool hasMore: false
    // Leading items shown above the junction marker; 0 for none.
    property int freshCount: 0
    // The cards show a remove button (removeRequested).
    property bool removable: false
    // The error placeholder offers "重试" (retry).
    property bool retryable: false
    // 4 columns in landscape, else 2.
    property bool landscape: Window.width > Window.height
    // The list, for a pull-to-refresh around the grid.
    readonly property alias flickable: list
    readonly property alias gridState: gridState

    signal loadMore()
    signal junctionTapped()
    signal removeRequested(var preview)
    signal retry()

    // Back to the first row over 300 ms, easing out; nothing while a placeholder shows.
    function scrollToTop() {
        if (!list.visible)
            return
        toTop.stop()
        toTop.from = list.contentY
        toTop.to = list.originY - list.topMargin
        toTop.start()
    }

    ContentGridState {
        id: gridState
        items: grid.items
        loading: grid.loading
        hasError: grid.hasError
        pages: grid.pages
        loadingMore: grid.loadingMore
        hasMore: grid.hasMore
        freshCount: grid.freshCount
        width: grid.width
        landscape: grid.landscape
    }

    LoadMoreTrigger {
        flickable: list
        extent: 300
        enabled: gridState.loadsOnScroll && list.visible
        onTriggered: grid.loadMore()
    }

    LoadingState {
        anchors.fill: parent
        visible: gridState.body === ListState.Loading
    }

    MessageState {
        objectName: "gridError"
        anchors.fill: parent
        visible: gridState.body === ListState.Error
        text: grid.error
        retryable: grid.retryable
        onRetry: grid.retry()
    }

    MessageState {
        objectName: "gridEmpty"
        anchors.fill: parent
        visible: gridState.body === ListState.Empty
        text: grid.emptyText
    }

    component FeedJunction: AbstractButton {
        id: junction
        objectName: "feedJunction"
        implicitWidth: junctionRow.implicitWidth + 28
        implicitHeight: 34
        text: "刚刚看到这里，点击刷新"
        Accessible.name: text
        Accessible.onPressAction: junction.clicked()

        background: Rectangle {
            radius: height / 2
            color: Theme.palette.card
            border.width: junction.visualFocus ? 2 : Theme.dividerThickness
            border.color: junction.visualFocus ? Theme.palette.brand : Theme.palette.outline
        }
        contentItem: Item {
            Row {
                id: junctionRow
                anchors.centerIn: parent
                spacing: 6

                SvgIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 15
                    height: 15
                    source: "icons/refresh.svg"
                    color: Theme.palette.muted
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: junction.text
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                    font.pixelSize: 13
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "contentGridList"
        anchors.fill: parent
        visible: gridState.body === ListState.List
        model: gridState.rows
        // Always scrollable, so a short grid can still be pulled to refresh.
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        cacheBuffer: Math.ceil(gridState.tileHeight)
        reuseItems: true
        currentIndex: -1
        highlightFollowsCurrentItem: false
        ScrollBar.vertical: ScrollBar {}

        header: Item { height: 12 }

        delegate: Item {
            id: row
            required property int kind
            required property var previews
            required property real rowHeight

            width: ListView.view ? ListView.view.width : 0
            height: rowHeight

            Row {
                x: 12
                spacing: 10
                visible: row.kind === ContentGridRows.Cards

                Repeater {
                    model: row.kind === ContentGridRows.Cards ? row.previews.length : 0

                    delegate: ContentCard {
                        required property int index
                        width: gridState.tileWidth
                        height: gridState.tileHeight
                        controller: grid.controller
                        preview: row.previews[index]
                        removable: grid.removable
                        onRemoveRequested: preview => grid.removeRequested(preview)
                    }
                }
            }

            Loader {
                active: row.kind === ContentGridRows.Junction
                anchors.horizontalCenter: parent.horizontalCenter
                y: 6
                sourceComponent: FeedJunction {
                    onClicked: grid.junctionTapped()
                }
            }
        }

        footer: Column {
            width: ListView.view ? ListView.view.width : 0

            Item {
                width: 1
                height: 82 - 12
            }
            ListFooter {
                objectName: "gridFooter"
                width: parent.width
                kind: gridState.footer
                errorText: grid.error
                onRetry: grid.loadMore()
            }
            Item {
                width: 1
                height: gridState.footer === ListState.None ? 0 : 12
            }
        }
    }

    NumberAnimation {
        id: toTop
        target: list
        property: "contentY"
        duration: 300
        easing.type: Easing.OutCubic
    }
}
