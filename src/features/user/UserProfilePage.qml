import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A member's profile: the header, and the feeds, articles and videos tabs under a tab bar that stays at the
// top once the header has scrolled away. The more menu refreshes, shares and blocks or unblocks.
Item {
    id: profilePage

    // The app controller and the member shown, as the page is pushed. The id is held as text: Qt rounds a JS
    // number into a qint64, which turns odd ids past 2^52 into their neighbour.
    property QtObject controller
    property string userId: "0"

    UserProfileState {
        id: userProfile
        objectName: "userProfileState"
        controller: profilePage.controller
        uid: profilePage.userId
    }
    Component.onCompleted: userProfile.start()

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 2
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "用户主页"

        IconButton {
            id: moreButton
            objectName: "profileMore"
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            iconName: "more"
            toolTip: "更多"
            iconColor: Theme.appBarForeground
            onClicked: {
                moreMenu.entries = userProfile.moreEntries()
                moreMenu.open()
            }

            Menu {
                id: moreMenu
                objectName: "profileMoreMenu"
                property var entries: []
                y: moreButton.height

                Instantiator {
                    model: moreMenu.entries
                    delegate: MenuItem {
                        id: menuEntry
                        required property var modelData
                        objectName: "moreEntry"
                        text: modelData.text
                        enabled: modelData.enabled
                        icon.source: modelData.icon !== "" ? (modelData.icon === "share" ? "icons/share.svg" : "../../shared_ui/icons/" + modelData.icon + ".svg") : ""
                        onTriggered: {
                            const area = profilePage.mapToGlobal(0, 0)
                            userProfile.handleMore(modelData.value, Qt.rect(area.x, area.y, profilePage.width, profilePage.height))
                        }
                        BusyIndicator {
                            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                            width: 20
                            height: 20
                            visible: menuEntry.modelData.busy
                            running: visible
                        }
                    }
                    onObjectAdded: (index, object) => moreMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => moreMenu.removeItem(object)
                }
            }
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }

        BusyIndicator {
            objectName: "profileLoading"
            anchors.centerIn: parent
            visible: userProfile.status === UserProfileState.Pending
            running: visible
            Material.accent: Theme.palette.brand
        }

        ProfileMessage {
            objectName: "profileError"
            anchors.centerIn: parent
            width: parent.width - 64
            visible: userProfile.status === UserProfileState.Failed
            text: userProfile.error
            onRetry: userProfile.startRefresh()
        }

        Component {
            id: feedCard
            UserFeedCard {
                required feed
                x: 12
                width: ListView.view ? ListView.view.width - 24 : 0
                controller: profilePage.controller
            }
        }

        Component {
            id: contentCard
            AbstractButton {
                id: card
                required property var preview
                readonly property string address: SafeAddress.http(preview ? preview.cover : "")
                objectName: "userContentCard"
                x: 12
                width: ListView.view ? ListView.view.width - 24 : 0
                height: 96
                text: preview ? preview.title : ""
                Accessible.name: text
                Accessible.onPressAction: card.clicked()
                onClicked: Navigator.push("ContentDetailPage", { controller: profilePage.controller, preview: card.preview })
                background: Rectangle {
                    radius: 10
                    color: Theme.palette.card
                    border.width: card.visualFocus ? 2 : 0
                    border.color: Theme.palette.brand
                }
                contentItem: Item {
                    Rectangle {
                        id: cover
                        width: 128
                        height: parent.height
                        radius: 10
                        color: Theme.palette.softFill
                        clip: true
                        ServicePicture {
                            id: coverImage
                            anchors.fill: parent
                            visible: card.address !== "" && status !== Image.Error
                            address: card.address
                        }
                        SvgIcon {
                            anchors.centerIn: parent
                            visible: !coverImage.visible
                            width: 26
                            height: 26
                            source: "../../shared_ui/icons/image.svg"
                            color: Theme.palette.muted
                        }
                    }
                    Label {
                        objectName: "contentTitle"
                        anchors { left: cover.right; leftMargin: 10; right: parent.right; rightMargin: 12; top: parent.top; topMargin: 10 }
                        text: card.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: Theme.palette.ink
                        font.pixelSize: 14
                        font.bold: true
                    }
                    Label {
                        objectName: "contentMeta"
                        anchors { left: cover.right; leftMargin: 10; right: parent.right; rightMargin: 12; bottom: parent.bottom; bottomMargin: 10 }
                        text: card.preview ? ProfileText.contentMeta(card.preview) : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.palette.muted
                        font.pixelSize: 12
                    }
                }
            }
        }

        Component {
            id: feedTab
            ProfileTab {
                headerState: userProfile.header
                profileState: userProfile
                barHeight: tabBar.height
                emptyText: "TA 还没有发布动态"
                delegate: feedCard
                tabState: ProfileFeedTabState {
                    controller: profilePage.controller
                    uid: profilePage.userId
                    page: userProfile
                }
            }
        }
        Component {
            id: articleTab
            ProfileTab {
                headerState: userProfile.header
                profileState: userProfile
                barHeight: tabBar.height
                emptyText: tabState.emptyText
                delegate: contentCard
                tabState: ProfileContentTabState {
                    controller: profilePage.controller
                    uid: profilePage.userId
                    page: userProfile
                    kind: ProfileContentTabState.Articles
                    emptyText: "TA 还没有发布文章"
                }
            }
        }
        Component {
            id: videoTab
            ProfileTab {
                headerState: userProfile.header
                profileState: userProfile
                barHeight: tabBar.height
                emptyText: tabState.emptyText
                delegate: contentCard
                tabState: ProfileContentTabState {
                    controller: profilePage.controller
                    uid: profilePage.userId
                    page: userProfile
                    kind: ProfileContentTabState.Videos
                    emptyText: "TA 还没有发布视频"
                }
            }
        }

        // Only the tab shown exists; a new profile builds it anew.
        Loader {
            id: tabLoader
            objectName: "profileTabLoader"
            anchors.fill: parent
            visible: active
            active: userProfile.status === UserProfileState.Loaded
            sourceComponent: tabBar.currentIndex === 1 ? articleTab : tabBar.currentIndex === 2 ? videoTab : feedTab
            onLoaded: {
                const tabState = item.tabState
                if (tabBar.currentIndex === 0)
                    userProfile.feedTab = tabState
                else if (tabBar.currentIndex === 1)
                    userProfile.articleTab = tabState
                else
                    userProfile.videoTab = tabState
                tabState.startLoad()
            }
        }

        TabBar {
            id: tabBar
            objectName: "profileTabBar"
            z: 1
            width: parent.width
            y: tabLoader.item ? tabLoader.item.barY : 0
            visible: tabLoader.active && tabLoader.status === Loader.Ready
            Material.accent: Theme.palette.brand
            background: Rectangle { color: Theme.palette.card }
            Repeater {
                model: ["动态", "文章", "视频"]
                TabButton {
                    required property string modelData
                    objectName: "profileTab_" + modelData
                    text: modelData
                    Accessible.name: text
                }
            }
        }
    }
}
