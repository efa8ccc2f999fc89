import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The blacklisted members, each with its "解除"; pulled down, the list is read again.
Item {
    id: page

    property QtObject controller

    BlacklistState {
        id: blacklist
        objectName: "blacklistState"
        controller: page.controller
    }
    Component.onCompleted: blacklist.start()

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "黑名单"
    }

    LoadingState {
        objectName: "blacklistLoading"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        visible: !blacklist.loaded
    }

    PullToRefresh {
        objectName: "blacklistPull"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        visible: blacklist.loaded
        flickable: list
        action: () => blacklist.startRefresh()

        ListView {
            id: list
            objectName: "blacklistList"
            anchors.fill: parent
            model: blacklist.rows
            boundsBehavior: Flickable.DragOverBounds
            clip: true

            header: Column {
                width: ListView.view.width
                visible: blacklist.rows.length === 0
                height: visible ? implicitHeight : 0
                topPadding: 180
                spacing: 12
                SvgIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 48
                    height: 48
                    source: "../../shared_ui/icons/person_off.svg"
                    color: Theme.palette.muted
                }
                Label {
                    objectName: "blacklistMessage"
                    width: parent.width
                    leftPadding: 32
                    rightPadding: 32
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: blacklist.emptyText
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                }
                Button {
                    objectName: "blacklistRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: blacklist.canRetry
                    flat: true
                    text: "重试"
                    icon.source: "../../shared_ui/icons/refresh.svg"
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    onClicked: blacklist.retry()
                }
            }

            delegate: Item {
                id: row
                required property var modelData
                required property int index
                objectName: "blacklistRow"
                width: ListView.view.width
                height: 68

                Rectangle {
                    visible: row.index > 0
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    height: 1
                    color: Theme.palette.outline
                }
                Rectangle {
                    id: avatar
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 44
                    height: 44
                    radius: 22
                    color: Theme.palette.softFill
                    clip: true
                    SvgIcon {
                        anchors.centerIn: parent
                        visible: image.status !== Image.Ready
                        width: 24
                        height: 24
                        source: "../../shared_ui/icons/person.svg"
                        color: Theme.palette.muted
                    }
                    ServicePicture {
                        id: image
                        anchors.fill: parent
                        visible: status === Image.Ready
                        address: row.modelData.avatar
                    }
                }
                Column {
                    anchors { left: avatar.right; leftMargin: 12; right: unblock.left; rightMargin: 8 }
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Label {
                        objectName: "blacklistName"
                        width: parent.width
                        text: row.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.palette.ink
                        font.pixelSize: 15
                    }
                    Label {
                        width: parent.width
                        text: row.modelData.subtitle
                        textFormat: Text.PlainText
                        color: Theme.palette.muted
                        font.pixelSize: 12
                    }
                }
                Button {
                    id: unblock
                    objectName: "unblockButton"
                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    flat: true
                    enabled: !row.modelData.pending
                    text: row.modelData.pending ? "" : "解除"
                    Accessible.name: "解除"
                    Accessible.onPressAction: if (enabled) clicked()
                    onClicked: blacklist.startUnblock(row.modelData.id)
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        visible: row.modelData.pending
                        running: visible
                    }
                }
            }
        }
    }
}
