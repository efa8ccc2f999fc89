import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// One private conversation: the messages as bubbles, newest at the bottom, older ones read as the list is
// scrolled up; the composer at the bottom; the blacklist entry in the title bar's menu.
Item {
    id: page

    property QtObject controller
    // Held as text: Qt rounds a JS number into a qint64, which turns odd ids past 2^52 into their neighbour.
    property string userId: "0"
    property string userName
    readonly property alias pageState: detail

    MessageDetailState {
        id: detail
        objectName: "messageDetailState"
        controller: page.controller
        userId: page.userId
        userName: page.userName
        input: composer.inputState
    }
    Component.onCompleted: detail.start()

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: page.userName

        IconButton {
            id: more
            objectName: "messageMore"
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            visible: detail.hasMenu
            iconName: "more"
            toolTip: "更多"
            iconColor: Theme.appBarForeground
            onClicked: menu.open()

            Menu {
                id: menu
                objectName: "messageMenu"
                y: more.height

                MenuItem {
                    objectName: "blockEntry"
                    enabled: detail.blockEntry !== "checking" && !detail.blockChangeRunning
                    text: detail.blockEntry === "checking" ? "正在校验黑名单状态…"
                        : detail.blockEntry === "failed" ? "重新校验黑名单状态"
                        : detail.blocked ? "解除拉黑" : "拉黑用户"
                    icon.source: detail.blockEntry === "checking" ? ""
                               : detail.blockEntry === "failed" ? "../../shared_ui/icons/refresh.svg"
                               : detail.blocked ? "../../shared_ui/icons/person_add.svg" : "../../shared_ui/icons/person_off.svg"
                    onTriggered: {
                        if (detail.blockEntry === "failed")
                            detail.retryBlockStatus()
                        else
                            detail.startToggleBlocked()
                    }
                    BusyIndicator {
                        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        visible: detail.blockEntry === "checking"
                        running: visible
                        width: 20
                        height: 20
                    }
                }
            }
        }
    }

    ListStatus {
        id: status
        count: detail.records.count
        loading: !detail.loaded && detail.error === ""
        hasError: !detail.loaded && detail.error !== ""
        pages: true
        loadingMore: detail.loadingMore
        hasMore: detail.hasMore
    }

    Item {
        id: area
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: composerRow.top }

        LoadingState {
            objectName: "messagesLoading"
            anchors.fill: parent
            visible: status.body === ListState.Loading
        }

        MessageState {
            objectName: "messagesError"
            anchors.fill: parent
            visible: status.body === ListState.Error
            text: detail.error
            retryable: true
            onRetry: detail.retry()
        }

        MessageState {
            objectName: "messagesEmpty"
            anchors.fill: parent
            visible: status.body === ListState.Empty
            text: "和 TA 说点什么吧"
        }

        ListView {
            id: list
            objectName: "messageList"
            anchors.fill: parent
            visible: status.body === ListState.List
            clip: true
            model: detail.records
            verticalLayoutDirection: ListView.BottomToTop
            spacing: 10
            topMargin: 10
            bottomMargin: 10
            currentIndex: -1
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollBar.vertical: ScrollBar {}
            onContentYChanged: detail.scrolled(contentY - originY + topMargin)

            delegate: MessageBubble {
                width: ListView.view ? ListView.view.width : 0
                controller: page.controller
                detail: page.pageState
            }

            footer: ListFooter {
                objectName: "messageFooter"
                width: ListView.view ? ListView.view.width : 0
                kind: status.footer
                endText: "没有更早的消息了"
            }
        }
    }

    Rectangle {
        id: composerRow
        objectName: "messageComposer"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: row.implicitHeight + 16
        color: Theme.palette.card
        // "发送失败：…" stands above the text it kept.
        Component.onCompleted: NoticeHost.keepClear(composerRow)

        RowLayout {
            id: row
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
            spacing: 4

            InlineEmojiInput {
                id: composer
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                hint: "说点什么…"
                fontSize: 15
                controller: page.controller
                uploadsImages: true
                color: Theme.palette.softFill
            }
            IconButton {
                objectName: "messageImage"
                Layout.alignment: Qt.AlignBottom
                iconName: "image"
                toolTip: "图片"
                onClicked: composer.inputState.pickImage()
            }
            IconButton {
                objectName: "messageEmoji"
                Layout.alignment: Qt.AlignBottom
                iconName: "smile"
                toolTip: "表情"
                onClicked: composer.inputState.pickEmoji()
            }
            Button {
                id: send
                objectName: "messageSend"
                Layout.alignment: Qt.AlignBottom
                highlighted: true
                enabled: !detail.sending
                text: "发送"
                Material.accent: Theme.palette.brand
                Accessible.name: text
                Accessible.onPressAction: {
                    if (send.enabled)
                        send.clicked()
                }
                onClicked: detail.startSend()
                contentItem: Item {
                    implicitWidth: 40
                    implicitHeight: 20
                    Label {
                        anchors.centerIn: parent
                        visible: !detail.sending
                        text: send.text
                        textFormat: Text.PlainText
                        color: "white"
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: detail.sending
                        running: visible
                        width: 22
                        height: 22
                        Material.accent: "white"
                    }
                }
            }
        }
    }
}
