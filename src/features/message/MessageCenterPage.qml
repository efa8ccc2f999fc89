import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// The message center tab: for a member, the private messages and the notifications as two sub-tabs, with a
// dot on "通知" while notifications are unread; for a visitor, a call to sign in; a wait while the saved
// accounts are checked.
PatternBackground {
    id: page

    // The app controller.
    property QtObject controller
    // The shell's refresh button reaches the tab through it.
    readonly property alias pageState: centerState

    MessageCenterPageState {
        id: centerState
        objectName: "messageCenterPageState"
        controller: page.controller
    }

    // A sub-tab asked for before the page was drawn applies once its first frame is.
    property bool firstFrameSeen: false
    Connections {
        target: page.Window.window
        enabled: !page.firstFrameSeen
        function onFrameSwapped() {
            page.firstFrameSeen = true
            centerState.firstFrameShown()
        }
    }

    FollowingFeedState {
        objectName: "messageCenterPrompt"
        anchors.fill: parent
        visible: !centerState.signedIn && !centerState.restoring
        iconName: "chat"
        title: "登录后查看消息通知"
        subtitle: "私信、收到的赞、评论和@提及都在这里。"
        buttonText: "登录"
        onButtonClicked: Navigator.push("LoginSheet", { controller: page.controller })
    }

    LoadingState {
        objectName: "messageCenterRestoring"
        anchors.fill: parent
        visible: centerState.restoring
    }

    // The hosted pages exist only while a member is signed in.
    Loader {
        objectName: "messageCenterBody"
        anchors.fill: parent
        active: centerState.signedIn
        visible: active
        sourceComponent: memberBody
    }

    Component {
        id: memberBody

        ColumnLayout {
            spacing: 0

            Label {
                objectName: "messageCenterTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.topMargin: 14
                text: "消息通知"
                textFormat: Text.PlainText
                color: Theme.palette.ink
                font.pixelSize: 20
                font.weight: Font.ExtraBold
            }

            TimelineTabs {
                objectName: "messageSubTabs"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.topMargin: 10
                labels: ["私信", "通知"]
                selected: centerState.currentSubTab
                position: centerState.position
                dotted: centerState.notificationsDot ? [1] : []
                onSegmentSelected: value => centerState.selectSubTab(value)
            }

            SwipeView {
                id: swipe
                objectName: "messageSwipe"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.topMargin: 8
                clip: true
                currentIndex: centerState.currentSubTab

                KeepAliveTab {
                    MessageListPage {
                        id: messageList
                        anchors.fill: parent
                        controller: page.controller
                        embedded: true
                    }
                }
                KeepAliveTab {
                    NotificationsPage {
                        id: notifications
                        anchors.fill: parent
                        controller: page.controller
                        embedded: true
                        shown: swipe.currentIndex === 1
                    }
                }

                Component.onCompleted: {
                    centerState.messageListState = messageList.pageState
                    centerState.notificationsState = notifications.pageState
                    centerState.viewAttached = true
                }
                Component.onDestruction: {
                    centerState.viewAttached = false
                    centerState.messageListState = null
                    centerState.notificationsState = null
                }
            }

            Binding {
                target: centerState
                property: "swipeOffset"
                value: swipe.contentItem.contentX - swipe.contentItem.originX
            }
            Binding {
                target: centerState
                property: "swipeWidth"
                value: swipe.width + swipe.spacing
            }
            Binding {
                target: centerState
                property: "moving"
                value: swipe.contentItem.moving
            }
            Binding {
                target: centerState
                property: "swipeIndex"
                value: swipe.currentIndex
            }

            Connections {
                target: centerState
                function onSubTabRequested(subTab) {
                    swipe.setCurrentIndex(subTab)
                }
            }
        }
    }
}
