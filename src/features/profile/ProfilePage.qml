import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// The profile tab: a member's header, level card, statistics and entries, or a visitor's login call and
// entries. Every entry opens its page or sheet; the statistics load once per signed-in account, also while
// another tab is shown.
Item {
    id: page

    property QtObject controller
    // The root view's theme, which the theme sheet opens with.
    property KelvuAppState appState
    readonly property alias pageState: profile

    ProfilePageState {
        id: profile
        objectName: "profilePageState"
        controller: page.controller
        appState: page.appState
    }

    PatternBackground {
        anchors.fill: parent
    }

    component Tint: Rectangle {
        property color tint: Theme.palette.brand
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
    }

    component SectionTitle: Label {
        Layout.fillWidth: true
        Layout.topMargin: 4
        leftPadding: 4
        textFormat: Text.PlainText
        color: Theme.palette.muted
        font.pixelSize: 13
        font.bold: true
    }

    component Card: Rectangle {
        radius: 16
        color: Theme.palette.card
        border.width: 1
        border.color: Qt.rgba(Theme.palette.outline.r, Theme.palette.outline.g, Theme.palette.outline.b, 0.6)
    }

    component Badge: Rectangle {
        property string text
        implicitWidth: badgeLabel.implicitWidth + 14
        implicitHeight: badgeLabel.implicitHeight + 4
        radius: height / 2
        color: Qt.rgba(Theme.palette.accent.r, Theme.palette.accent.g, Theme.palette.accent.b, 0.14)
        Label {
            id: badgeLabel
            anchors.centerIn: parent
            text: parent.text
            textFormat: Text.PlainText
            color: Theme.palette.accent
            font.pixelSize: 11
            font.bold: true
        }
    }

    // One entry as a row of the list card.
    component EntryRow: ItemDelegate {
        id: row
        focusPolicy: Qt.StrongFocus
        required property var entry
        property bool last
        readonly property string entryKey: entry.key

        objectName: "profileEntry"
        Layout.fillWidth: true
        padding: 0
        text: entry.title
        Accessible.name: entry.title
        Accessible.onPressAction: row.clicked()
        onClicked: profile.activate(entry.key)

        background: Rectangle {
            color: row.down ? Theme.palette.softFill : "transparent"
            radius: 16
        }
        contentItem: Item {
            implicitHeight: 62
            Tint {
                id: rowIcon
                anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                width: 36
                height: 36
                radius: 18
                SvgIcon {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    source: "../../shared_ui/icons/" + row.entry.icon + ".svg"
                    color: Theme.palette.brand
                }
            }
            Column {
                anchors { left: rowIcon.right; leftMargin: 12; right: trailing.left; rightMargin: 8
                          verticalCenter: parent.verticalCenter }
                spacing: 2
                Label {
                    width: parent.width
                    text: row.entry.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.palette.ink
                    font.pixelSize: 15
                    font.bold: true
                }
                Label {
                    width: parent.width
                    text: row.entry.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }
            Item {
                id: trailing
                anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                width: childrenRect.width
                height: childrenRect.height
                Badge {
                    visible: row.entry.badge !== ""
                    text: row.entry.badge
                }
                SvgIcon {
                    visible: row.entry.badge === ""
                    width: 18
                    height: 18
                    source: "../../shared_ui/icons/chevron_right.svg"
                    color: Theme.palette.muted
                }
            }
            Rectangle {
                visible: !row.last
                anchors { left: parent.left; leftMargin: 62; right: parent.right; bottom: parent.bottom }
                height: Theme.dividerThickness
                color: Theme.palette.outline
            }
        }
    }

    // One entry as a card of the grid.
    component EntryCard: ItemDelegate {
        id: card
        focusPolicy: Qt.StrongFocus
        required property var entry
        readonly property string entryKey: entry.key

        objectName: "profileEntry"
        padding: 12
        text: entry.title
        Accessible.name: entry.title
        Accessible.onPressAction: card.clicked()
        onClicked: profile.activate(entry.key)

        background: Card {
            color: card.down ? Theme.palette.softFill : Theme.palette.card
        }
        contentItem: Item {
            implicitHeight: 80
            Tint {
                id: tile
                anchors { left: parent.left; top: parent.top }
                width: 36
                height: 36
                radius: 10
                SvgIcon {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    source: "../../shared_ui/icons/" + card.entry.icon + ".svg"
                    color: Theme.palette.brand
                }
            }
            Badge {
                anchors { right: parent.right; top: parent.top }
                visible: card.entry.badge !== ""
                text: card.entry.badge
            }
            SvgIcon {
                anchors { right: parent.right; top: parent.top }
                visible: card.entry.badge === ""
                width: 16
                height: 16
                source: "../../shared_ui/icons/arrow_forward.svg"
                color: Theme.palette.muted
            }
            Column {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                spacing: 2
                Label {
                    width: parent.width
                    text: card.entry.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.palette.ink
                    font.pixelSize: 14
                    font.bold: true
                }
                Label {
                    width: parent.width
                    text: card.entry.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }
        }
    }

    // A group: its title, then its entries as a list or as a grid; a change of layout cross-fades them.
    component EntrySection: ColumnLayout {
        id: section
        required property var modelData
        readonly property var entries: modelData.entries

        Layout.fillWidth: true
        spacing: 8

        SectionTitle { text: section.modelData.title }

        Item {
            id: presentations
            Layout.fillWidth: true
            implicitHeight: profile.cardLayout ? grid.implicitHeight : list.implicitHeight

            Card {
                id: list
                objectName: "profileActionList"
                width: parent.width
                implicitHeight: listColumn.implicitHeight
                opacity: profile.cardLayout ? 0 : 1
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 180 } }

                ColumnLayout {
                    id: listColumn
                    width: parent.width
                    spacing: 0
                    Repeater {
                        model: section.entries
                        delegate: EntryRow {
                            required property var modelData
                            required property int index
                            entry: modelData
                            last: index === section.entries.length - 1
                        }
                    }
                }
            }

            Flow {
                id: grid
                objectName: "profileActionGrid"
                readonly property real cardWidth: profile.cardWidthFor(width)
                width: parent.width
                spacing: 10
                opacity: profile.cardLayout ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 180 } }

                Repeater {
                    model: section.entries
                    delegate: EntryCard {
                        required property var modelData
                        entry: modelData
                        width: grid.cardWidth
                        height: Math.max(104, implicitHeight)
                    }
                }
            }
        }
    }

    component Stat: AbstractButton {
        id: stat
        property string value

        objectName: "stat"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Accessible.name: text + " " + value
        Accessible.onPressAction: stat.clicked()

        background: Rectangle {
            radius: 12
            color: stat.down ? Theme.palette.softFill : "transparent"
        }
        contentItem: Column {
            spacing: 2
            topPadding: 12
            bottomPadding: 12
            Label {
                objectName: "statValue"
                anchors.horizontalCenter: parent.horizontalCenter
                text: stat.value
                textFormat: Text.PlainText
                color: Theme.palette.ink
                font.pixelSize: 20
                font.bold: true
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: stat.text
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 12
            }
        }
    }

    component StatDivider: Rectangle {
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: 1
        implicitHeight: 28
        color: Theme.palette.outline
    }

    component LevelCardView: Card {
        id: levelView
        readonly property var level: profile.levelCard
        readonly property color rank: level.color

        objectName: "levelCard"
        visible: level.shown
        implicitHeight: visible ? levelColumn.implicitHeight + 28 : 0

        ColumnLayout {
            id: levelColumn
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                Rectangle {
                    implicitWidth: pill.implicitWidth + 20
                    implicitHeight: pill.implicitHeight + 8
                    radius: height / 2
                    color: Qt.rgba(levelView.rank.r, levelView.rank.g, levelView.rank.b, 0.12)
                    border.width: 1
                    border.color: Qt.rgba(levelView.rank.r, levelView.rank.g, levelView.rank.b, 0.55)
                    Label {
                        id: pill
                        objectName: "levelPill"
                        anchors.centerIn: parent
                        text: levelView.level.pillText
                        textFormat: Text.PlainText
                        color: levelView.rank
                        font.bold: true
                    }
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: "levelExp"
                    visible: text !== ""
                    text: levelView.level.expText
                    textFormat: Text.PlainText
                    color: levelView.rank
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 8
                radius: 4
                color: Qt.rgba(levelView.rank.r, levelView.rank.g, levelView.rank.b, 0.12)
                Rectangle {
                    objectName: "levelBar"
                    width: parent.width * levelView.level.progress
                    height: parent.height
                    radius: 4
                    color: levelView.rank
                }
            }
            RowLayout {
                Layout.fillWidth: true
                visible: hint.text !== "" || levelText.text !== ""
                Label {
                    id: hint
                    objectName: "levelHint"
                    Layout.fillWidth: true
                    text: levelView.level.hint
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: levelView.rank
                    font.pixelSize: 12
                }
                Label {
                    id: levelText
                    objectName: "levelText"
                    visible: text !== ""
                    text: levelView.level.levelText
                    textFormat: Text.PlainText
                    color: levelView.rank
                    font.pixelSize: 12
                    font.bold: true
                }
            }
        }
    }

    component MemberHeader: RowLayout {
        spacing: 14

        LetterAvatar {
            objectName: "profileAvatar"
            size: 64
            name: profile.name
            address: profile.avatarAddress
            fallbackLetter: "?"
            frameColor: Theme.palette.brand
            // On the brand band, as the visitor's placeholder.
            letterColor: Theme.appBarForeground
            tintColor: Qt.rgba(1, 1, 1, 0.22)
            enabled: profile.canOpenOwnProfile
            onClicked: profile.activate("avatar")
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                objectName: "profileName"
                Layout.fillWidth: true
                text: profile.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.appBarForeground
                font.pixelSize: 19
                font.bold: true
            }
            Label {
                objectName: "profileIdLine"
                Layout.fillWidth: true
                text: profile.idLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Qt.rgba(1, 1, 1, 0.85)
                font.pixelSize: 13
            }
        }
        IconButton {
            objectName: "headerSwitchAccount"
            iconName: "swap"
            toolTip: "切换账号"
            iconColor: Theme.appBarForeground
            onClicked: profile.activate("accounts")
        }
        IconButton {
            objectName: "headerTheme"
            iconName: "palette"
            toolTip: "主题外观"
            iconColor: Theme.appBarForeground
            onClicked: profile.activate("theme")
        }
    }

    component GuestHeader: RowLayout {
        spacing: 14

        Rectangle {
            implicitWidth: 64
            implicitHeight: 64
            radius: 32
            color: Qt.rgba(1, 1, 1, 0.22)
            SvgIcon {
                anchors.centerIn: parent
                width: 34
                height: 34
                source: "../../shared_ui/icons/person.svg"
                color: Theme.appBarForeground
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: "登录 Kelvu"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.appBarForeground
                font.pixelSize: 19
                font.bold: true
            }
            Label {
                Layout.fillWidth: true
                text: "登录后查看你的动态与收藏"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Qt.rgba(1, 1, 1, 0.85)
                font.pixelSize: 13
            }
        }
        Button {
            objectName: "profileLoginButton"
            text: "登录"
            Material.background: Theme.appBarForeground
            Material.foreground: Theme.palette.brand
            onClicked: profile.activate("login")
        }
    }

    Flickable {
        id: scroller
        objectName: "profileScroll"
        anchors.fill: parent
        contentHeight: content.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: Math.min(scroller.width, 1000)
            x: (scroller.width - width) / 2
            spacing: 12

            // The header band in the brand colour, its lower corners round.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: headerLoader.implicitHeight + 40
                color: Theme.palette.brand
                radius: 22
                Rectangle {
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    height: parent.radius
                    color: parent.color
                }
                Loader {
                    id: headerLoader
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                              leftMargin: 20; rightMargin: 12 }
                    // While the saved accounts are checked: the account being checked, or a wait; never the
                    // visitor's login call.
                    sourceComponent: profile.signedIn || profile.accountKnown ? memberHeader
                                     : profile.restoring ? waitingHeader : guestHeader
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                spacing: 12

                LevelCardView {
                    Layout.fillWidth: true
                }

                LoadingState {
                    objectName: "profileRestoring"
                    visible: profile.restoring
                    Layout.fillWidth: true
                    Layout.preferredHeight: 72
                }

                SectionTitle {
                    visible: profile.signedIn
                    text: "内容概览"
                }
                Card {
                    objectName: "memberStats"
                    visible: profile.signedIn
                    Layout.fillWidth: true
                    implicitHeight: 72
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 4
                        spacing: 0
                        Stat {
                            objectName: "statHistory"
                            text: "历史"
                            value: profile.historyCountText
                            onClicked: profile.activate("stat-history")
                        }
                        StatDivider {}
                        Stat {
                            objectName: "statFolders"
                            text: "收藏夹"
                            value: profile.folderCountText
                            onClicked: profile.activate("stat-folders")
                        }
                        StatDivider {}
                        Stat {
                            objectName: "statSubmissions"
                            text: "投稿"
                            value: profile.submissionCountText
                            onClicked: profile.activate("stat-submissions")
                        }
                    }
                }

                Repeater {
                    model: profile.sections
                    delegate: EntrySection {}
                }
            }
        }
    }

    Component {
        id: memberHeader
        MemberHeader {}
    }
    Component {
        id: guestHeader
        GuestHeader {}
    }
    Component {
        id: waitingHeader
        Item {
            implicitHeight: 64
            Rectangle {
                width: 64
                height: 64
                radius: 32
                color: Qt.rgba(1, 1, 1, 0.22)
            }
        }
    }
}
