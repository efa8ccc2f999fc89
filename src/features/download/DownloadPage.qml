import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// "下载管理": every download, in progress and finished, with the number of finished videos and the space
// they take, batch deletion, playing and exporting finished parts.
Item {
    id: page

    // The download engine; the process-wide one when not given.
    property QtObject manager: null

    DownloadPageState {
        id: pageState
        objectName: "downloadPageState"
        manager: page.manager
    }

    Component.onCompleted: pageState.start()

    PatternBackground {
        anchors.fill: parent
    }

    // The number of finished videos and the space the downloads take.
    component StatsHeader: Rectangle {
        property string completedText
        property string usedText

        implicitHeight: 56
        radius: 12
        color: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.1)

        SvgIcon {
            id: folderIcon
            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
            width: 24
            height: 24
            source: Qt.resolvedUrl("icons/folder.svg")
            color: Theme.palette.brand
        }
        Label {
            objectName: "statsCompleted"
            anchors { left: folderIcon.right; leftMargin: 10; right: used.left; rightMargin: 8
                      verticalCenter: parent.verticalCenter }
            text: parent.completedText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.palette.ink
            font.pixelSize: 15
            font.bold: true
        }
        Label {
            id: used
            objectName: "statsUsed"
            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
            text: parent.usedText
            textFormat: Text.PlainText
            color: Theme.palette.muted
            font.pixelSize: 13
        }
    }

    // One tab's tasks: loading, the error with "重试", the empty text, or the cards.
    component TaskList: Item {
        id: taskList
        property var model
        property string emptyText

        LoadingState {
            anchors.fill: parent
            visible: pageState.controller.loading
        }
        Column {
            anchors.centerIn: parent
            width: parent.width - 64
            visible: pageState.controller.hasError
            spacing: 12

            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: pageState.controller.error
                textFormat: Text.PlainText
                color: Theme.palette.muted
            }
            Button {
                objectName: "retryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "重试"
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: pageState.controller.reload()
            }
        }
        MessageState {
            objectName: "emptyText"
            anchors.fill: parent
            visible: !pageState.controller.loading && !pageState.controller.hasError && list.count === 0
            text: taskList.emptyText
        }

        ListView {
            id: list
            objectName: "taskList"
            anchors.fill: parent
            visible: count > 0
            model: taskList.model
            spacing: 8
            topMargin: 4
            bottomMargin: 16
            leftMargin: 12
            rightMargin: 12
            clip: true
            cacheBuffer: 200
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: row
                required property string taskId
                required property var task
                readonly property bool selected: pageState.selectedIds.indexOf(taskId) >= 0

                objectName: "taskRow"
                width: ListView.view.width - 24
                height: card.implicitHeight

                DownloadTaskCard {
                    id: card
                    objectName: "taskCard"
                    anchors.fill: parent
                    task: row.task
                    border.width: row.selected ? 2 : 0
                    border.color: Theme.palette.brand
                    onAction: (name) => pageState.act(name, row.taskId)

                    TapHandler {
                        onLongPressed: pageState.pressAndHold(row.taskId)
                    }
                }

                AbstractButton {
                    id: toggle
                    objectName: "selectToggle"
                    visible: pageState.selectionMode
                    anchors { right: parent.right; top: parent.top; margins: 6 }
                    width: 32
                    height: 32
                    checkable: true
                    checked: row.selected
                    text: "选择"
                    Accessible.name: text
                    Accessible.checkable: true
                    Accessible.checked: row.selected
                    Accessible.onPressAction: toggle.clicked()
                    onClicked: pageState.toggleSelected(row.taskId)

                    contentItem: SvgIcon {
                        source: Qt.resolvedUrl(row.selected ? "icons/check_circle_filled.svg" : "icons/circle.svg")
                        color: row.selected ? Theme.palette.brand : Theme.palette.muted
                    }
                }
            }
        }
    }

    PageBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "下载管理"

        Button {
            objectName: "selectionAction"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            flat: true
            text: pageState.selectionMode ? pageState.deleteSelectedText : "批量清理"
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: pageState.selectionMode ? pageState.deleteSelected() : pageState.toggleSelectionMode()

            contentItem: Label {
                text: parent.text
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                color: pageState.selectionMode ? Theme.colorScheme.error : Theme.appBarForeground
                font.pixelSize: 14
            }
        }
    }

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        spacing: 0

        StatsHeader {
            objectName: "statsHeader"
            Layout.fillWidth: true
            Layout.margins: 12
            completedText: pageState.completedText
            usedText: pageState.usedText
        }

        TabBar {
            id: tabs
            objectName: "downloadTabs"
            Layout.fillWidth: true
            currentIndex: 1
            Material.accent: Theme.palette.brand
            background: Item {}

            TabButton {
                objectName: "activeTab"
                text: pageState.activeTabText
                Accessible.name: text
            }
            TabButton {
                objectName: "completedTab"
                text: pageState.completedTabText
                Accessible.name: text
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 8
            currentIndex: tabs.currentIndex

            TaskList {
                objectName: "activeList"
                model: pageState.controller.activeTasks
                emptyText: pageState.activeEmptyText
            }
            TaskList {
                objectName: "completedList"
                model: pageState.controller.completedTasks
                emptyText: pageState.completedEmptyText
            }
        }
    }
}
