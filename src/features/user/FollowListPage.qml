import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The members one member follows, or their fans, page by page as the list scrolls towards its end.
Item {
    id: followPage

    // The app controller, the member whose list this is, and "follow" or "fans". Ids are held as text: Qt
    // rounds a JS number into a qint64, which turns odd ids past 2^52 into their neighbour.
    property QtObject controller
    property string uid: "0"
    property string type: "follow"

    FollowListState {
        id: follows
        objectName: "followListState"
        controller: followPage.controller
        uid: followPage.uid
        type: followPage.type
    }
    Component.onCompleted: follows.startLoad()

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: follows.title
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }

        BusyIndicator {
            objectName: "followLoading"
            anchors.centerIn: parent
            visible: follows.body === "loading"
            running: visible
            Material.accent: Theme.palette.brand
        }

        Column {
            objectName: "followError"
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: 8
            visible: follows.body === "error"
            Label {
                objectName: "followErrorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: follows.error
                textFormat: Text.PlainText
                color: Theme.palette.muted
            }
            Button {
                id: retry
                objectName: "followRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                text: "重试"
                icon.source: "../../shared_ui/icons/refresh.svg"
                Material.foreground: Theme.palette.brand
                Accessible.name: text
                Accessible.onPressAction: retry.clicked()
                onClicked: follows.startLoad()
            }
        }

        PullToRefresh {
            objectName: "followPull"
            anchors.fill: parent
            visible: follows.body === "list" || follows.body === "empty"
            flickable: list
            color: Theme.palette.brand
            action: () => follows.startRefresh()

            ListView {
                id: list
                objectName: "followList"
                anchors.fill: parent
                model: follows.items
                spacing: 10
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.DragAndOvershootBounds
                currentIndex: -1
                ScrollBar.vertical: ScrollBar {}

                header: Item {
                    width: ListView.view ? ListView.view.width : 0
                    height: follows.body === "empty" ? body.height : 10
                    Column {
                        objectName: "followEmpty"
                        anchors.centerIn: parent
                        spacing: 10
                        visible: follows.body === "empty"
                        SvgIcon {
                            objectName: "followEmptyIcon"
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 42
                            height: 42
                            source: follows.emptyIcon === "person" ? "../../shared_ui/icons/person.svg" : "icons/heart_outline.svg"
                            color: Theme.palette.muted
                        }
                        Label {
                            objectName: "followEmptyText"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: follows.emptyText
                            textFormat: Text.PlainText
                            color: Theme.palette.muted
                        }
                    }
                }

                delegate: AbstractButton {
                    id: row
                    required property var user
                    objectName: "followUserCard"
                    x: 12
                    width: ListView.view ? ListView.view.width - 24 : 0
                    height: 68
                    text: user.name
                    Accessible.name: text
                    Accessible.onPressAction: row.clicked()
                    onClicked: follows.openUser(row.user)
                    background: Rectangle {
                        radius: 12
                        color: Theme.palette.card
                        border.width: row.visualFocus ? 2 : 0
                        border.color: Theme.palette.brand
                    }
                    contentItem: Item {
                        LetterAvatar {
                            id: avatar
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            size: 46
                            name: row.user.name
                            address: row.user.avatar
                            fallbackLetter: "U"
                            enabled: false
                        }
                        Column {
                            anchors { left: avatar.right; leftMargin: 12; right: chevron.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 3
                            Label {
                                objectName: "followName"
                                width: parent.width
                                text: row.user.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: Theme.palette.ink
                                font.pixelSize: 15
                                font.weight: Font.ExtraBold
                            }
                            Label {
                                objectName: "followBio"
                                width: parent.width
                                text: ProfileText.rowBio(row.user.bio)
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: Theme.palette.muted
                                font.pixelSize: 12.5 * 4 / 3
                            }
                        }
                        SvgIcon {
                            id: chevron
                            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                            width: 20
                            height: 20
                            source: "../../shared_ui/icons/chevron_right.svg"
                            color: Theme.palette.muted
                        }
                    }
                }

                footer: Item {
                    objectName: "followFooter"
                    width: ListView.view ? ListView.view.width : 0
                    visible: follows.body === "list"
                    height: visible ? 48 : 0
                    BusyIndicator {
                        objectName: "followFooterLoading"
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        visible: follows.loadingMore
                        running: visible
                        Material.accent: Theme.palette.brand
                    }
                    Label {
                        objectName: "followFooterText"
                        anchors.centerIn: parent
                        visible: !follows.loadingMore
                        text: follows.hasMore ? "上拉加载更多" : "没有更多了"
                        textFormat: Text.PlainText
                        color: Theme.palette.muted
                        font.pixelSize: 12
                    }
                }
            }
        }

        LoadMoreTrigger {
            flickable: list
            extent: 300
            // Only an empty page tells the end: a list too short to scroll asks for it at once, so that its
            // footer does not offer more when all is shown.
            fillsView: true
            enabled: follows.body === "list" && follows.hasMore && !follows.loadingMore
            onTriggered: follows.startLoadMore()
        }
    }
}
