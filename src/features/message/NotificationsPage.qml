import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// The member's notifications as the message center hosts them: what is unread of each kind.
Item {
    id: page

    property QtObject controller
    // Set by the message center; the page does not read it.
    property bool embedded: false
    readonly property alias pageState: notificationsState

    NotificationsPageState {
        id: notificationsState
        objectName: "notificationsPageState"
        controller: page.controller
    }

    readonly property var counts: page.controller ? page.controller.notifyCounts : null
    readonly property var kinds: [
        { label: "赞", count: page.counts ? page.counts.like : 0 },
        { label: "评论", count: page.counts ? page.counts.comment : 0 },
        { label: "提及", count: page.counts ? page.counts.mention : 0 },
        { label: "系统", count: page.counts ? page.counts.system : 0 }
    ]

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 8

        Repeater {
            model: page.kinds

            delegate: Rectangle {
                id: kindRow
                required property var modelData
                objectName: "notifyKind"
                width: parent.width
                height: 52
                radius: 12
                color: Theme.palette.card

                Label {
                    anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                    text: kindRow.modelData.label
                    textFormat: Text.PlainText
                    color: Theme.palette.ink
                    font.pixelSize: 15
                    font.bold: true
                }
                Label {
                    anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                    text: kindRow.modelData.count > 0 ? kindRow.modelData.count + " 条未读" : "暂无未读"
                    textFormat: Text.PlainText
                    color: kindRow.modelData.count > 0 ? "#F44336" : Theme.palette.muted
                    font.pixelSize: 13
                }
            }
        }
    }
}
