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
        // Started, not awaited; a controller without these operations yet leaves them out.
        onUnreadCountsRefreshRequested: shell.controller?.startRefreshUnreadCounts?.()
        onHomeRefreshRequested: shell.controller?.startRefreshHome?.()
    }

    // A tab requested before the shell existed applies once its first frame is drawn.
    property bool firstFrameSeen: false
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
            source: "icons/" + navIcon.icon + (navIcon.selected ? "_filled" : "") + ".svg"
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
            source: "assets/kelvu_logo.png"
        }

        Row {
            anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }

            ToolButton {
                objectName: "searchButton"
                onClicked: Navigator.push("SearchPage", { controller: shell.controller })
                ToolTip.visible: hovered
                ToolTip.text: "搜索"
                SvgIcon {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    source: "icons/search.svg"
                    color: Theme.appBarForeground
                }
            }
            ToolButton {
                objectName: "refreshButton"
                onClicked: shellState.refresh()
                ToolTip.visible: hovered
                ToolTip.text: "刷新推荐"
                SvgIcon {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    source: "icons/refresh.svg"
                    color: Theme.appBarForeground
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

                delegate: AbstractButton {
                    id: barItem
                    required property int index
                    required property var modelData
                    readonly property bool current: shellState.currentTab === index
                    readonly property color tint: current ? Theme.palette.brand : Theme.palette.muted
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    onClicked: shellState.switchTab(index)

                    contentItem: Item {
                        Column {
                            anchors.centerIn: parent
                            spacing: 3

                            NavIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                icon: barItem.modelData.icon
                                selected: barItem.current
                                color: barItem.tint
                                dot: barItem.index === HomeShellState.MessagesTab && shellState.hasUnread
                            }
                            Label {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: barItem.modelData.label
                                textFormat: Text.PlainText
                                color: barItem.tint
                                font.pixelSize: 12
                                font.weight: barItem.current ? Font.Bold : Font.Medium
                            }
                        }
                    }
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

                delegate: AbstractButton {
                    id: railItem
                    required property int index
                    required property var modelData
                    readonly property bool current: shellState.currentTab === index
                    readonly property color tint: current ? Theme.palette.brand : Theme.palette.muted
                    width: parent.width
                    height: 64
                    onClicked: shellState.switchTab(index)

                    contentItem: Item {
                        Column {
                            anchors.centerIn: parent
                            spacing: 4

                            NavIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                size: 23
                                icon: railItem.modelData.icon
                                selected: railItem.current
                                color: railItem.tint
                                dot: railItem.index === HomeShellState.MessagesTab && shellState.hasUnread
                            }
                            Label {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: railItem.modelData.label
                                textFormat: Text.PlainText
                                color: railItem.tint
                                font.pixelSize: 11
                                font.weight: railItem.current ? Font.ExtraBold : Font.DemiBold
                            }
                        }
                    }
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

        // Every tab stays built, so its lists, scroll positions and sub-tabs survive a switch.
        StackLayout {
            objectName: "tabStack"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: shellState.currentTab

            DiscoverPage {
                id: discoverPage
                objectName: "discoverPage"
                controller: shell.controller
                landscape: shellState.landscape
            }
            StubPage { asTab: true; pageName: "TimelinePage"; pageTitle: "动态" }
            StubPage { asTab: true; pageName: "MessageCenterPage"; pageTitle: "消息" }
            StubPage {
                asTab: true
                pageName: "ProfilePage"
                pageTitle: "我的"
                pageArguments: ({ controller: shell.controller, appState: shell.appState })
            }
        }
    }
}
