import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The articles and videos that carry one tag, titled "#" and the tag, newest first page by page.
Item {
    id: page

    // The app controller and the tag's text, as the page is pushed.
    property QtObject controller
    property string tag

    TagArticlesPageState {
        id: tagState
        objectName: "tagArticlesPageState"
        controller: page.controller
        tag: page.tag
    }

    Component.onCompleted: tagState.start()

    PatternBackground {
        anchors.fill: parent
    }

    // Above the list, which scrolls under it.
    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: tagState.title
    }

    component TagArticleCard: AbstractButton {
        id: card
        property QtObject controller
        // The ContentPreview.
        property var preview

        objectName: "tagArticleCard"
        implicitHeight: 96
        text: preview ? preview.title : ""
        Accessible.name: text
        Accessible.onPressAction: card.clicked()
        onClicked: Navigator.push("ContentDetailPage", { controller: card.controller, preview: card.preview })

        background: Rectangle {
            radius: 10
            color: Theme.palette.card
            border.width: card.visualFocus ? 2 : 0
            border.color: Theme.palette.brand
        }

        contentItem: Item {
            CoverImage {
                id: cover
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 128
                height: 80
                radius: 6
                compact: true
                item: card.preview
            }
            Label {
                objectName: "tagCardTitle"
                anchors { left: cover.right; leftMargin: 10; right: parent.right; rightMargin: 12; top: cover.top }
                text: card.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.palette.ink
                font.pixelSize: 14
                font.weight: 700
            }
            Label {
                objectName: "tagCardMeta"
                anchors { left: cover.right; leftMargin: 10; right: parent.right; rightMargin: 12; bottom: cover.bottom }
                text: card.preview ? CardText.tagMeta(card.preview) : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.palette.muted
                font.pixelSize: 12
            }
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }

        BusyIndicator {
            objectName: "tagLoading"
            anchors.centerIn: parent
            visible: tagState.body === ListState.Loading
            running: visible
            Material.accent: Theme.palette.brand
        }

        Column {
            objectName: "tagError"
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: 8
            visible: tagState.body === ListState.Error

            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: tagState.error
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 13
            }
            Button {
                id: retry
                objectName: "tagRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                text: "重试"
                Accessible.name: text
                Accessible.onPressAction: retry.clicked()
                onClicked: tagState.retry()
                contentItem: Label {
                    text: retry.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.palette.brand
                }
            }
        }

        PullToRefresh {
            objectName: "tagPull"
            anchors.fill: parent
            visible: tagState.body === ListState.List || tagState.body === ListState.Empty
            flickable: list
            color: Theme.palette.accent
            action: () => tagState.startRefresh()

            ListView {
                id: list
                objectName: "tagList"
                anchors.fill: parent
                model: tagState.items
                spacing: 8
                topMargin: 10
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.DragAndOvershootBounds
                currentIndex: -1
                reuseItems: true
                ScrollBar.vertical: ScrollBar {}

                // The empty state inside the list, so it can be pulled too.
                header: Item {
                    width: ListView.view ? ListView.view.width : 0
                    height: tagState.body === ListState.Empty ? page.height * 0.65 : 0
                    visible: height > 0

                    Label {
                        objectName: "tagEmpty"
                        anchors.centerIn: parent
                        text: "这个标签下还没有内容"
                        textFormat: Text.PlainText
                        color: Theme.palette.muted
                        font.pixelSize: 13
                    }
                }

                delegate: TagArticleCard {
                    required preview
                    x: 12
                    controller: page.controller
                    width: ListView.view ? ListView.view.width - 24 : 0
                }

                footer: ListFooter {
                    objectName: "tagFooter"
                    width: ListView.view ? ListView.view.width : 0
                    kind: tagState.body === ListState.List ? tagState.footer : ListState.None
                    buttons: true
                    errorText: tagState.error
                    onRetry: tagState.loadNext()
                    onMore: tagState.loadNext()
                }
            }
        }

        LoadMoreTrigger {
            flickable: list
            extent: 260
            enabled: tagState.loadsOnScroll && list.visible
            onTriggered: tagState.loadNext()
        }
    }
}
