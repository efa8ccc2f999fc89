import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// The member's notifications as the message center hosts them: the unread summary and the four sub-tabs,
// each a list built when it is shown.
Item {
    id: page

    property QtObject controller
    // Set by the message center; the page does not read it.
    property bool embedded: false
    // Whether the page is in view: its sub-tab lists are built from the first time it is.
    property bool shown: true
    property bool everShown: false
    onShownChanged: if (shown) everShown = true
    Component.onCompleted: {
        if (shown)
            everShown = true
        notificationsState.start()
    }
    readonly property alias pageState: notificationsState

    NotificationsPageState {
        id: notificationsState
        objectName: "notificationsPageState"
        controller: page.controller
        onTabRequested: tab => page.tabPosition = tab
    }
    // A sub-tab asked for before the page was drawn applies once its first frame is.
    property bool firstFrameSeen: false
    Connections {
        target: page.Window.window
        enabled: !page.firstFrameSeen
        function onFrameSwapped() {
            page.firstFrameSeen = true
            notificationsState.firstFrameShown()
        }
    }

    property real tabPosition: notificationsState.currentTab
    Behavior on tabPosition {
        NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Row {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 6
            spacing: 8

            Label {
                text: "未读"
                textFormat: Text.PlainText
                color: Theme.palette.brand
                font.bold: true
                font.pixelSize: 13
            }
            Label {
                objectName: "notifySummary"
                text: notificationsState.summary
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 13
            }
        }

        SectionTabs {
            objectName: "notifyTabs"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            labels: ["赞", "评论", "提及", "系统"]
            currentIndex: notificationsState.currentTab
            position: page.tabPosition
            onSelected: index => notificationsState.selectTab(index)
        }

        // Only the shown sub-tab's list exists; coming back to a sub-tab reads its first page again.
        Item {
            objectName: "notifyTabView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            Repeater {
                model: page.everShown ? [notificationsState.currentTab] : []
                delegate: NotifyList {
                    required property int modelData
                    width: parent ? parent.width : 0
                    height: parent ? parent.height : 0
                    controller: page.controller
                    kind: modelData + 1
                }
            }
        }
    }
}
