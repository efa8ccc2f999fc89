import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The accounts saved on this device: the current one, the others to switch to or forget, and the login of
// another.
Item {
    id: page

    property QtObject controller

    AccountManageState {
        id: accounts
        objectName: "accountManageState"
        controller: page.controller
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "账号管理"
    }

    component AccountRow: ItemDelegate {
        id: row
        focusPolicy: Qt.StrongFocus
        required property var modelData
        required property int index
        objectName: "accountRow"
        width: parent ? parent.width : 0
        enabled: !accounts.switching
        text: modelData.name
        Accessible.name: modelData.name
        Accessible.onPressAction: if (row.enabled) row.clicked()
        onClicked: accounts.startSwitchTo(modelData.key)

        contentItem: Item {
            implicitHeight: 50
            AccountAvatar {
                id: rowAvatar
                anchors.verticalCenter: parent.verticalCenter
                size: 40
                source: row.modelData.avatar
                initial: row.modelData.initial
            }
            Column {
                anchors { left: rowAvatar.right; leftMargin: 12; right: more.left; rightMargin: 4 }
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Label {
                    width: parent.width
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.palette.ink
                    font.pixelSize: 15
                    font.bold: true
                }
                Label {
                    objectName: "accountSubtitle"
                    width: parent.width
                    text: row.modelData.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: row.modelData.expired ? "#D04A4A" : Theme.palette.muted
                    font.bold: row.modelData.expired
                    font.pixelSize: 12
                }
            }
            IconButton {
                id: more
                objectName: "accountMore"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                visible: !accounts.switching
                width: visible ? implicitWidth : 0
                iconName: "more"
                toolTip: "更多操作"
                iconColor: Theme.palette.muted
                onClicked: menu.open()
                Menu {
                    id: menu
                    MenuItem {
                        objectName: "deleteAccount"
                        text: "删除此账号"
                        Material.foreground: "#D04A4A"
                        onTriggered: accounts.startConfirmDelete(row.modelData.key)
                    }
                }
            }
        }
        Rectangle {
            visible: row.index > 0
            anchors { left: parent.left; leftMargin: 68; right: parent.right; top: parent.top }
            height: 1
            color: Theme.palette.outline
        }
    }

    Flickable {
        objectName: "accountList"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: Math.min(parent.width, 720)
            x: (parent.width - width) / 2
            padding: 16
            spacing: 14

            readonly property real innerWidth: width - 2 * padding

            Rectangle {
                objectName: "currentAccountCard"
                width: parent.innerWidth
                height: 84
                radius: 14
                color: Theme.palette.card

                AccountAvatar {
                    id: currentAvatar
                    visible: accounts.signedIn
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    size: 52
                    source: accounts.currentAvatar
                    initial: accounts.currentInitial
                }
                Rectangle {
                    visible: !accounts.signedIn
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 52
                    height: 52
                    radius: 26
                    color: Theme.palette.softFill
                    SvgIcon {
                        anchors.centerIn: parent
                        width: 26
                        height: 26
                        source: "../../shared_ui/icons/paw.svg"
                        color: Theme.palette.brand
                    }
                }
                Column {
                    anchors { left: parent.left; leftMargin: 80; right: action.left; rightMargin: 8 }
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Label {
                        objectName: "currentAccountName"
                        width: parent.width
                        text: accounts.signedIn ? accounts.currentName : "当前未登录"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.palette.ink
                        font.pixelSize: 16
                        font.bold: true
                    }
                    Label {
                        width: parent.width
                        text: accounts.signedIn ? accounts.currentSubtitle : "登录后可同步浏览记录与消息"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.palette.muted
                        font.pixelSize: 12
                    }
                }
                Button {
                    id: action
                    objectName: accounts.signedIn ? "logoutButton" : "loginButton"
                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    enabled: !accounts.switching
                    flat: accounts.signedIn
                    highlighted: !accounts.signedIn
                    text: accounts.signedIn ? "退出登录" : "登录"
                    icon.source: accounts.signedIn ? "../../shared_ui/icons/logout.svg" : ""
                    Material.foreground: accounts.signedIn ? "#D04A4A" : undefined
                    Material.background: accounts.signedIn ? "transparent" : Theme.palette.brand
                    Accessible.name: text
                    Accessible.onPressAction: if (enabled) clicked()
                    onClicked: accounts.signedIn ? accounts.startConfirmLogout() : accounts.openLoginSheet()
                }
            }

            Label {
                visible: accounts.rows.length > 0
                text: "已保存的账号"
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 13
            }
            Rectangle {
                visible: accounts.rows.length > 0
                width: parent.innerWidth
                height: rowsColumn.implicitHeight
                radius: 14
                color: Theme.palette.card
                clip: true
                Column {
                    id: rowsColumn
                    width: parent.width
                    Repeater {
                        model: accounts.rows
                        delegate: AccountRow {}
                    }
                }
            }
            Label {
                objectName: "accountsEmpty"
                visible: accounts.rows.length === 0
                width: parent.innerWidth
                topPadding: 12
                bottomPadding: 12
                horizontalAlignment: Text.AlignHCenter
                text: accounts.emptyText
                textFormat: Text.PlainText
                color: Theme.palette.muted
            }

            Button {
                objectName: "addAccountButton"
                width: parent.innerWidth
                height: 50
                highlighted: true
                enabled: !accounts.switching
                Material.background: Theme.palette.brand
                text: accounts.addAccountText
                icon.source: "../../shared_ui/icons/person_add.svg"
                Accessible.name: text
                Accessible.onPressAction: if (enabled) clicked()
                onClicked: accounts.openLoginSheet()
            }
            Label {
                width: parent.innerWidth
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "账号凭证仅保存在本设备，切换或删除不会影响账号在其他设备的使用。"
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 12
            }
        }
    }
}
