import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "我的投稿": the member's articles and videos in two tabs, page by page, pulled to refresh; a card opens the
// detail, its pencil the editor, its bin asks before deleting; the add button opens a new submission.
Item {
    id: page

    property QtObject controller

    SubmissionsPageState {
        id: submissions
        objectName: "submissionsState"
        controller: page.controller
    }
    Component.onCompleted: submissions.start()

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "我的投稿"

        IconButton {
            objectName: "submissionAdd"
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            iconSource: Qt.resolvedUrl("icons/plus.svg")
            toolTip: "发布投稿"
            iconColor: Theme.appBarForeground
            onClicked: submissions.startOpenEditor()
        }
    }

    SectionTabs {
        id: tabs
        objectName: "submissionTabs"
        anchors { left: parent.left; right: parent.right; top: bar.bottom }
        labels: ["文章", "视频"]
        currentIndex: submissions.selectedType
        onSelected: index => submissions.selectTab(index)
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: parent.bottom }
        readonly property bool hasRows: submissions.items.count > 0

        LoadingState {
            objectName: "submissionsLoading"
            anchors.fill: parent
            visible: submissions.loading && !body.hasRows
        }

        MessageState {
            objectName: "submissionsError"
            anchors.fill: parent
            visible: !submissions.loading && !body.hasRows && submissions.firstPageError !== ""
            text: submissions.firstPageError
            retryable: true
            onRetry: submissions.retry()
        }

        Column {
            objectName: "submissionsEmpty"
            anchors.centerIn: parent
            visible: !submissions.loading && !body.hasRows && submissions.firstPageError === ""
            spacing: 12
            SvgIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 48
                source: "../../shared_ui/icons/edit_note.svg"
                color: Theme.palette.muted
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "还没有投稿"
                color: Theme.palette.muted
            }
            Button {
                objectName: "submissionFirst"
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                text: "发布第一篇投稿"
                icon.source: Qt.resolvedUrl("icons/plus.svg")
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: submissions.startOpenEditor()
            }
        }

        PullToRefresh {
            objectName: "submissionsPull"
            anchors.fill: parent
            visible: body.hasRows
            flickable: list
            action: () => submissions.startRefresh()

            ListView {
                id: list
                objectName: "submissionsList"
                anchors.fill: parent
                model: submissions.items
                spacing: 8
                clip: true
                boundsBehavior: Flickable.DragOverBounds
                ScrollBar.vertical: ScrollBar {}

                function report() {
                    if (visible)
                        submissions.reportRemainingExtent(Math.max(0, contentHeight + originY - contentY - height))
                }
                onContentHeightChanged: report()
                onContentYChanged: report()
                onHeightChanged: report()
                onVisibleChanged: report()

                header: Item { height: 8 }
                delegate: SubmissionCard {
                    width: ListView.view.width
                    onOpened: submissions.startOpenDetail(submissionId)
                    onEdited: submissions.startEdit(submissionId)
                    onDeleted: submissions.startConfirmDelete(submissionId)
                }
                footer: Item {
                    objectName: "submissionsFooter"
                    width: ListView.view ? ListView.view.width : 0
                    height: 56

                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 28
                        height: 28
                        visible: submissions.loadingMore
                        running: visible
                    }
                    Button {
                        objectName: "submissionsMore"
                        anchors.centerIn: parent
                        visible: !submissions.loadingMore && submissions.hasMore
                        flat: true
                        text: submissions.loadMoreFailed ? "加载更多失败，点击重试" : "加载更多"
                        icon.source: submissions.loadMoreFailed ? "../../shared_ui/icons/refresh.svg" : ""
                        Accessible.name: text
                        Accessible.onPressAction: clicked()
                        onClicked: submissions.startLoadMore()
                    }
                    Label {
                        objectName: "submissionsEnd"
                        anchors.centerIn: parent
                        visible: !submissions.loadingMore && !submissions.hasMore
                        text: "已加载全部投稿"
                        color: Theme.palette.muted
                        font.pixelSize: 12
                    }
                }
            }
        }
    }
}
