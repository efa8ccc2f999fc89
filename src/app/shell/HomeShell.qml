import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// The application's first page: the masthead, the four tabs kept alive side by side, and the navigation
// strip, a bottom bar in portrait and a side rail in landscape.
Item {
    id: shell

    // The root view's theme values, which the profile tab hands to the theme sheet.
    property KelvuAppState appState
    // The app controller, handed to every page the shell opens.
    property QtObject controller
    readonly property alias homeState: shellState
    // What the bottom navigation bar takes of the shell's height; 0 with the side rail.
    readonly property real bottomBarHeight: bottomBar.visible ? bottomBar.height : 0

    readonly property var tabs: [
        { label: "首页", icon: "house" },
        { label: "动态", icon: "sparkles" },
        { label: "消息", icon: "chat" },
        { label: "我的", icon: "person" }
    ]

    HomeShellState {
        id: shellState
        objectName: "homeShellState"
        controller: shell.controller
        unreadTotal: shell.controller?.unreadTotal ?? 0
        requestedTab: shell.controller?.homeTab ?? 0
        viewWidth: shell.width
        viewHeight: shell.height
        discoverState: discoverPage.pageState
        timelineState: timelineTab.item ? timelineTab.item.pageState : null
        messageCenterState: messageCenterTab.item ? messageCenterTab.item.pageState : null
        homeAnswered: (shell.controller?.homeItems?.count ?? 0) > 0 || (shell.controller?.homeItems?.hasError ?? false)
        // Started, not awaited; a controller without these operations yet leaves them out.
        onUnreadCountsRefreshRequested: shell.controller?.startRefreshUnreadCounts?.()
        onHomeRefreshRequested: shell.controller?.startRefreshHome?.()
    }

    // A tab requested before the shell existed applies once its first frame is drawn.
    property bool firstFrameSeen: false
    // The other three tabs are built when the shell's state wants them, a little each frame, and then stay.
    readonly property bool tabsBuilt: timelineTab.status === Loader.Ready && messageCenterTab.status === Loader.Ready
                                      && profileTab.status === Loader.Ready
    component DeferredTab: Loader {
        active: shellState.otherTabsWanted
        asynchronous: true
    }
    Connections {
        target: shell.Window.window
        enabled: !shell.firstFrameSeen
        function onFrameSwapped() {
            shell.firstFrameSeen = true
            shellState.firstFrameShown()
        }
    }

    component NavIcon: Item {
        id: navIcon
        property string icon
        property bool selected
        property bool dot
        property color color
        property real size: 24
        implicitWidth: size
        implicitHeight: size

        SvgIcon {
            anchors.fill: parent
            source: "../../shared_ui/icons/" + navIcon.icon + (navIcon.selected ? "_filled" : "") + ".svg"
            color: navIcon.color
        }
        // Its top-right corner 3 units beyond the icon's.
        Rectangle {
            objectName: "unreadDot"
            visible: navIcon.dot
            width: 7
            height: 7
            radius: 3.5
            color: "#F44336"
            x: navIcon.width + 3 - width
            y: -3
        }
    }

    component Masthead: Rectangle {
        color: Theme.palette.brand
        implicitHeight: 52

        AssetImage {
            objectName: "mastheadLogo"
            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
            height: 30
            width: implicitHeight > 0 ? implicitWidth * height / implicitHeight : 0
            source: "../../shared_ui/assets/kelvu_logo.png"
        }

        Row {
            anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }

            IconButton {
                objectName: "searchButton"
                iconName: "search"
                toolTip: "搜索"
                iconColor: Theme.appBarForeground
                onClicked: Navigator.push("SearchPage", { controller: shell.controller })
            }
            IconButton {
                objectName: "refreshButton"
                iconName: "refresh"
                toolTip: "刷新推荐"
                iconColor: Theme.appBarForeground
                onClicked: shellState.refresh()
            }
        }
    }

    // One tab of either strip: the icon above the label, in the brand colour when current. A screen reader
    // names it by its label and its press switches the tab.
    component NavItem: AbstractButton {
        id: navItem
        required property int index
        required property var modelData
        property real iconSize: 24
        property int labelSize: 12
        property int currentWeight: Font.Bold
        property int otherWeight: Font.Medium
        readonly property bool current: shellState.currentTab === index
        readonly property color tint: current ? Theme.palette.brand : Theme.palette.muted

        objectName: "navItem" + index
        spacing: 3
        text: modelData.label
        Accessible.name: modelData.label
        Accessible.onPressAction: navItem.clicked()
        onClicked: shellState.switchTab(index)

        contentItem: Item {
            Column {
                anchors.centerIn: parent
                spacing: navItem.spacing

                NavIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: navItem.iconSize
                    icon: navItem.modelData.icon
                    selected: navItem.current
                    color: navItem.tint
                    dot: navItem.index === HomeShellState.MessagesTab && shellState.hasUnread
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: navItem.modelData.label
                    textFormat: Text.PlainText
                    color: navItem.tint
                    font.pixelSize: navItem.labelSize
                    font.weight: navItem.current ? navItem.currentWeight : navItem.otherWeight
                }
            }
        }
    }

    component BottomNavigation: Rectangle {
        color: Theme.palette.card
        implicitHeight: 62

        RowLayout {
            anchors.fill: parent
            spacing: 0

            Repeater {
                model: shell.tabs

                delegate: NavItem {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
        }
    }

    component SideRail: Rectangle {
        color: Theme.palette.card
        implicitWidth: 75

        Column {
            anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 12 }
            spacing: 4

            Repeater {
                model: shell.tabs

                delegate: NavItem {
                    width: parent.width
                    height: 64
                    iconSize: 23
                    spacing: 4
                    labelSize: 11
                    currentWeight: Font.ExtraBold
                    otherWeight: Font.DemiBold
                }
            }
        }
    }

    // Only the strip that shows is built, so the first frame does not pay for the other one.
    Loader {
        id: rail
        objectName: "sideRail"
        active: shellState.landscape
        visible: active
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        sourceComponent: SideRail {}
    }

    Loader {
        id: bottomBar
        objectName: "bottomNavigation"
        active: !shellState.landscape
        visible: active
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        sourceComponent: BottomNavigation {}
    }

    ColumnLayout {
        id: content
        spacing: 0
        anchors {
            left: shellState.landscape ? rail.right : parent.left
            right: parent.right
            top: parent.top
            bottom: shellState.landscape ? parent.bottom : bottomBar.top
        }

        Masthead {
            Layout.fillWidth: true
        }

        // Every tab stays built, so its lists, scroll positions and sub-tabs survive a switch. Clipped, so
        // that no tab draws over the masthead or takes the navigation's clicks, however it scrolls.
        StackLayout {
            objectName: "tabStack"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            currentIndex: shellState.currentTab

            DiscoverPage {
                id: discoverPage
                objectName: "discoverPage"
                controller: shell.controller
                landscape: shellState.landscape
                cardsWanted: shellState.homeCardsWanted
            }
            DeferredTab {
                id: timelineTab
                sourceComponent: TimelinePage {
                    objectName: "timelinePage"
                    controller: shell.controller
                }
            }
            DeferredTab {
                id: messageCenterTab
                sourceComponent: MessageCenterPage {
                    objectName: "messageCenterPage"
                    controller: shell.controller
                }
            }
            DeferredTab {
                id: profileTab
                sourceComponent: ProfilePage {
                    objectName: "profilePage"
                    controller: shell.controller
                    appState: shell.appState
                }
            }
        }
    }
}
