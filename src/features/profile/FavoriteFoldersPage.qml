import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The member's favourite folders, one row each in the service's order; a row opens the folder.
Item {
    id: page

    // The app controller, as the page is pushed.
    property QtObject controller

    FavoriteFoldersPageState {
        id: foldersState
        objectName: "favoriteFoldersPageState"
        controller: page.controller
    }

    Component.onCompleted: foldersState.start()

    PatternBackground {
        anchors.fill: parent
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "我的收藏"
    }

    component FolderCard: AbstractButton {
        id: card
        property QtObject controller
        // The FavoriteFolder.
        property var folder
        property string subtitle

        objectName: "folderCard"
        implicitHeight: 72
        text: folder ? folder.name : ""
        Accessible.name: text
        Accessible.onPressAction: card.clicked()
        onClicked: Navigator.push("FavoriteItemsPage", { controller: card.controller, folder: card.folder })

        background: Rectangle {
            radius: 12
            color: card.down ? Theme.palette.softFill : Theme.palette.card
            border.width: card.visualFocus ? 2 : 0
            border.color: Theme.palette.brand
        }

        contentItem: Item {
            Rectangle {
                id: badge
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                radius: 20
                color: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.12)

                SvgIcon {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    source: "../../shared_ui/icons/bookmark.svg"
                    color: Theme.palette.brand
                }
            }

            Label {
                id: count
                objectName: "folderCount"
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                text: card.folder ? String(card.folder.count) : ""
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 14
                font.bold: true
            }

            Column {
                anchors {
                    left: badge.right; leftMargin: 12
                    right: count.left; rightMargin: 12
                    verticalCenter: parent.verticalCenter
                }
                spacing: 3

                Label {
                    objectName: "folderName"
                    width: parent.width
                    text: card.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.palette.ink
                    font.pixelSize: 15
                    font.bold: true
                }
                Label {
                    objectName: "folderSubtitle"
                    width: parent.width
                    text: card.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }
        }
    }

    Item {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }

        LoadingState {
            objectName: "foldersLoading"
            anchors.fill: parent
            visible: foldersState.body === ListState.Loading
        }

        MessageState {
            objectName: "foldersError"
            anchors.fill: parent
            visible: foldersState.body === ListState.Error
            text: foldersState.error
            retryable: foldersState.retryable
            onRetry: foldersState.retry()
        }

        MessageState {
            objectName: "foldersEmpty"
            anchors.fill: parent
            visible: foldersState.body === ListState.Empty
            text: "还没有收藏夹"
        }

        PullToRefresh {
            objectName: "foldersPull"
            anchors.fill: parent
            visible: foldersState.body === ListState.List
            flickable: list
            color: Theme.palette.accent
            action: () => foldersState.startRefresh()

            ListView {
                id: list
                objectName: "folderList"
                anchors.fill: parent
                model: page.controller ? page.controller.favoriteFolders : null
                spacing: 8
                topMargin: 12
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.DragAndOvershootBounds
                currentIndex: -1
                reuseItems: true
                ScrollBar.vertical: ScrollBar {}

                delegate: FolderCard {
                    required folder
                    subtitle: foldersState.subtitleOf(folder)
                    x: 12
                    width: ListView.view ? ListView.view.width - 24 : 0
                    controller: page.controller
                }

                footer: ListFooter {
                    objectName: "foldersFooter"
                    width: ListView.view ? ListView.view.width : 0
                    kind: ListState.End
                }
            }
        }
    }
}
