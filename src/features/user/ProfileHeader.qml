import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Kelvu

// The top of a member's profile: banner, avatar with its frame, name, gender, level, number, bio, the counts
// and the follow and message buttons (or "我的主页" on one's own).
Item {
    id: header

    // The ProfileHeaderState of the loaded profile.
    property QtObject headerState
    // The page's UserProfileState, for the message button.
    property QtObject profileState
    readonly property var profile: headerState ? headerState.profile : null

    objectName: "profileHeader"
    implicitHeight: content.y + content.implicitHeight + 16

    component ProfileStat: AbstractButton {
        id: stat
        property var value: 0
        property string label
        width: 72
        height: 44
        text: label
        Accessible.name: label + " " + value
        Accessible.onPressAction: {
            if (stat.enabled)
                stat.clicked()
        }
        background: Item {}
        contentItem: Column {
            spacing: 2
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: String(stat.value)
                textFormat: Text.PlainText
                color: Theme.palette.ink
                font.pixelSize: 17
                font.bold: true
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: stat.label
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 12
            }
        }
    }

    component ProfileDivider: Rectangle {
        width: 1
        height: 26
        color: Theme.palette.outline
    }

    component LevelBadge: Rectangle {
        id: badge
        property string label
        property var exp
        readonly property color tone: ProfileText.levelColor(label)
        objectName: "levelBadge"
        implicitWidth: badgeRow.implicitWidth + 12
        implicitHeight: Math.max(20, badgeRow.implicitHeight + 4)
        radius: 7
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
        border.width: 1
        border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.55)
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 5
            Label {
                objectName: "levelLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: badge.label
                textFormat: Text.PlainText
                color: badge.tone
                font.pixelSize: 13 * 4 / 3
                font.weight: Font.Black
                font.letterSpacing: 0.4
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                visible: badge.exp !== undefined && badge.exp !== null
                width: 1
                height: 11
                color: Qt.rgba(badge.tone.r, badge.tone.g, badge.tone.b, 0.4)
            }
            Label {
                objectName: "levelExp"
                anchors.verticalCenter: parent.verticalCenter
                visible: badge.exp !== undefined && badge.exp !== null
                text: "经验 " + badge.exp
                textFormat: Text.PlainText
                color: badge.tone
                font.pixelSize: 11
            }
        }
    }

    // The banner image, or the gradient where the profile has none, under a faint shade.
    Item {
        id: banner
        objectName: "profileBanner"
        width: parent.width
        height: 104
        clip: true
        readonly property string address: SafeAddress.http(header.profile ? header.profile.banner : "")

        Shape {
            anchors.fill: parent
            visible: !bannerImage.visible
            ShapePath {
                strokeWidth: -1
                fillGradient: LinearGradient {
                    x1: 0; y1: 0
                    x2: banner.width; y2: banner.height
                    GradientStop { position: 0; color: "#4D5ECC" }
                    GradientStop { position: 1; color: "#9F73D7" }
                }
                PathLine { x: banner.width; y: 0 }
                PathLine { x: banner.width; y: banner.height }
                PathLine { x: 0; y: banner.height }
                PathLine { x: 0; y: 0 }
            }
        }
        ServicePicture {
            id: bannerImage
            objectName: "bannerImage"
            anchors.fill: parent
            visible: banner.address !== "" && status === Image.Ready
            address: banner.address
        }
        Rectangle {
            anchors.fill: parent
            color: "#22000000"
        }
    }

    // The avatar in a ring of the card colour, overlapping the banner's lower edge.
    Rectangle {
        id: ring
        anchors.horizontalCenter: parent.horizontalCenter
        y: banner.height - 42
        width: 86
        height: 86
        radius: 43
        color: Theme.palette.card

        Rectangle {
            anchors.centerIn: parent
            width: 78
            height: 78
            radius: 39
            color: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.14)
            clip: true
            Label {
                objectName: "profileInitial"
                anchors.centerIn: parent
                text: ProfileText.initial(header.profile ? header.profile.name : "", "K")
                textFormat: Text.PlainText
                color: Theme.palette.brand
                font.pixelSize: 27 * 4 / 3
                font.weight: Font.ExtraBold
            }
            ServicePicture {
                id: avatarImage
                anchors.fill: parent
                visible: status === Image.Ready
                address: SafeAddress.http(header.profile ? header.profile.avatar : "")
            }
            // The round mask of the square image.
            Rectangle {
                visible: avatarImage.visible
                anchors.centerIn: parent
                width: 78 + 16
                height: 78 + 16
                radius: width / 2
                color: "transparent"
                border.width: 8
                border.color: Theme.palette.card
            }
        }
        // The frame draws over the avatar and lets taps through (it holds no handler).
        ServicePicture {
            objectName: "avatarFrame"
            anchors.centerIn: parent
            width: 94
            height: 94
            visible: status === Image.Ready
            address: SafeAddress.http(header.profile ? header.profile.avatarFrame : "")
            fillMode: Image.PreserveAspectFit
        }
    }

    ColumnLayout {
        id: content
        x: 16
        y: banner.height + 52
        width: parent.width - 32
        spacing: 6

        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: content.width
            spacing: 6
            Label {
                id: nameLabel
                objectName: "profileName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, content.width - 120)
                text: header.profile ? header.profile.name : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.palette.ink
                font.pixelSize: 20 * 4 / 3
                font.weight: Font.ExtraBold
            }
            Label {
                objectName: "genderSymbol"
                anchors.verticalCenter: parent.verticalCenter
                visible: text !== ""
                text: ProfileText.genderSymbol(header.profile ? header.profile.gender : "")
                textFormat: Text.PlainText
                color: ProfileText.genderColor(header.profile ? header.profile.gender : "")
                font.pixelSize: 17
                font.bold: true
            }
            LevelBadge {
                anchors.verticalCenter: parent.verticalCenter
                visible: label !== ""
                label: ProfileText.levelLabel(header.profile ? header.profile.levelId : null)
                exp: header.profile ? header.profile.exp : null
            }
        }
        Label {
            objectName: "profileNumber"
            Layout.alignment: Qt.AlignHCenter
            text: header.headerState ? header.headerState.numberLine : "KV "
            textFormat: Text.PlainText
            color: Theme.palette.muted
            font.pixelSize: 12
        }
        Label {
            objectName: "profileBio"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: ProfileText.headerBio(header.profile ? header.profile.bio : "")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.palette.ink
            font.pixelSize: 13
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            ProfileStat {
                objectName: "followsStat"
                value: header.profile ? header.profile.follows : 0
                label: "关注"
                onClicked: header.headerState.openFollowList("follow")
            }
            ProfileDivider { anchors.verticalCenter: parent.verticalCenter }
            ProfileStat {
                objectName: "fansStat"
                value: header.profile ? header.profile.fans : 0
                label: "粉丝"
                onClicked: header.headerState.openFollowList("fans")
            }
            ProfileDivider { anchors.verticalCenter: parent.verticalCenter }
            ProfileStat {
                objectName: "likesStat"
                value: header.profile ? header.profile.totalLikes : 0
                label: "获赞"
                enabled: false
            }
        }
        Label {
            objectName: "ownProfileNote"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            visible: header.headerState ? header.headerState.ownProfile : false
            text: "我的主页"
            textFormat: Text.PlainText
            color: Theme.palette.muted
            font.pixelSize: 13
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            visible: header.headerState ? !header.headerState.ownProfile : false
            spacing: 12

            Button {
                id: followButton
                objectName: "followButton"
                readonly property bool following: header.headerState ? header.headerState.following === true : false
                readonly property bool busy: header.headerState ? header.headerState.followBusy : false
                width: 128
                flat: true
                enabled: !busy
                text: following ? "已关注" : "关注"
                icon.source: busy ? "" : following ? "../../shared_ui/icons/check.svg" : "../../shared_ui/icons/person_add.svg"
                icon.width: 18
                icon.height: 18
                Material.foreground: Theme.palette.brand
                Accessible.name: text
                Accessible.onPressAction: {
                    if (followButton.enabled)
                        followButton.clicked()
                }
                onClicked: header.headerState.startToggleFollow()
                background: Rectangle {
                    implicitHeight: 38
                    radius: 19
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.palette.brand
                }
                BusyIndicator {
                    objectName: "followBusy"
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    visible: followButton.busy
                    running: visible
                    Material.accent: Theme.palette.brand
                }
            }
            Button {
                id: messageButton
                objectName: "messageButton"
                width: 128
                text: "私信"
                icon.source: "../../shared_ui/icons/chat.svg"
                icon.width: 18
                icon.height: 18
                Material.foreground: Theme.palette.brand
                Accessible.name: text
                Accessible.onPressAction: messageButton.clicked()
                onClicked: header.profileState.openMessage()
                background: Rectangle {
                    implicitHeight: 38
                    radius: 19
                    color: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.14)
                }
            }
        }
    }
}
