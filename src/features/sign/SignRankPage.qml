import QtQuick
import QtQuick.Controls.Material
import Kelvu

// Everyone who signed in today, in the service's order; pulled down, the ranking is read again.
Item {
    id: page

    property QtObject controller

    SignPageState {
        id: sign
        objectName: "signRankPageState"
        controller: page.controller
        rankLimit: -1
    }
    Component.onCompleted: sign.startRank()

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "今日签到排行"
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: sign.rankBody === "loading"
        running: visible
    }

    PullToRefresh {
        objectName: "signRankPull"
        anchors { top: bar.bottom; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        width: page.width > page.height ? Math.min(760, page.width) : page.width
        visible: sign.rankBody !== "loading"
        flickable: list
        action: () => sign.refreshRank()

        ListView {
            id: list
            objectName: "signRankList"
            anchors.fill: parent
            model: sign.rankBody === "rows" ? sign.rankRows : []
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            spacing: 8
            topMargin: 12
            bottomMargin: 12

            header: Item {
                width: ListView.view.width
                visible: sign.rankBody === "error" || sign.rankBody === "empty"
                height: visible ? message.implicitHeight : 0
                Label {
                    id: message
                    objectName: "signRankMessage"
                    width: parent.width
                    topPadding: 160
                    leftPadding: 32
                    rightPadding: 32
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: sign.rankMessage
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                }
            }

            delegate: Rectangle {
                id: card
                required property var modelData
                x: 12
                width: ListView.view.width - 24
                height: row.implicitHeight
                radius: 10
                color: Theme.palette.card
                SignRankRow {
                    id: row
                    anchors.fill: parent
                    entry: card.modelData
                    onOpenProfile: userId => sign.openProfile(userId)
                }
            }
        }
    }
}
