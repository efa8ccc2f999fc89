import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The login sheet: a saved account to switch to (while nobody is logged in), account and password, or a
// phone number and an SMS code. It closes after a login or a switch went through, and with nothing on Esc.
BottomSheet {
    id: sheet

    property QtObject controller

    radius: 26
    maxHeightRatio: 0.78
    height: parent ? parent.height * 0.78 : 0

    LoginSheetState {
        id: loginState
        objectName: "loginSheetState"
        controller: sheet.controller
        onCloseRequested: sheet.close()
    }
    onAboutToHide: loginState.sheetClosing()
    // What the user types first goes to the account.
    onOpened: accountField.forceActiveFocus()

    component SavedAccountRow: ItemDelegate {
        id: row
        focusPolicy: Qt.StrongFocus
        required property var modelData
        objectName: "savedAccountRow"
        width: parent ? parent.width : 0
        enabled: !loginState.switching
        text: modelData.name
        Accessible.name: modelData.name
        Accessible.onPressAction: if (row.enabled) row.clicked()
        onClicked: loginState.startSwitchTo(modelData.key)

        contentItem: Item {
            implicitHeight: 52
            AccountAvatar {
                id: rowAvatar
                anchors.verticalCenter: parent.verticalCenter
                size: 40
                source: row.modelData.avatar
                initial: row.modelData.initial
            }
            Column {
                anchors { left: rowAvatar.right; leftMargin: 12; right: trailing.left; rightMargin: 8 }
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
                    objectName: "savedAccountSubtitle"
                    width: parent.width
                    text: row.modelData.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: row.modelData.expired ? "#D04A4A" : Theme.palette.muted
                    font.bold: row.modelData.expired
                    font.pixelSize: 12
                }
            }
            Item {
                id: trailing
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: 24
                height: 24
                BusyIndicator {
                    anchors.fill: parent
                    visible: loginState.switching
                    running: visible
                }
                SvgIcon {
                    anchors.fill: parent
                    visible: !loginState.switching
                    source: "../../shared_ui/icons/swap.svg"
                    color: Theme.palette.muted
                }
            }
        }
    }

    Column {
        width: parent.width
        leftPadding: 24
        rightPadding: 24
        topPadding: 8
        bottomPadding: 24
        spacing: 14

        readonly property real innerWidth: width - leftPadding - rightPadding

        Row {
            spacing: 12
            Rectangle {
                width: 44
                height: 44
                radius: 22
                color: Theme.palette.softFill
                SvgIcon {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    source: "../../shared_ui/icons/paw.svg"
                    color: Theme.palette.brand
                }
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "登录 Kelvu"
                textFormat: Text.PlainText
                color: Theme.palette.ink
                font.pixelSize: 20
                font.bold: true
            }
        }

        Column {
            objectName: "savedAccounts"
            visible: loginState.savedRows.length > 0
            width: parent.innerWidth
            spacing: 4
            Label {
                text: "已保存的账号"
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 13
            }
            Repeater {
                model: loginState.savedRows
                delegate: SavedAccountRow {}
            }
            Item {
                width: parent.width
                height: 28
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: Theme.palette.outline
                }
                Label {
                    anchors.centerIn: parent
                    leftPadding: 8
                    rightPadding: 8
                    text: "登录其他账号"
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                    font.pixelSize: 12
                    background: Rectangle { color: Theme.palette.card }
                }
            }
        }

        TabBar {
            id: modes
            objectName: "loginModes"
            width: parent.innerWidth
            enabled: !loginState.loggingIn
            currentIndex: loginState.mode === LoginSheetState.Sms ? 1 : 0
            onCurrentIndexChanged: loginState.mode = currentIndex === 1 ? LoginSheetState.Sms : LoginSheetState.Password
            TabButton {
                objectName: "passwordMode"
                text: "密码登录"
                icon.source: "../../shared_ui/icons/lock.svg"
                Accessible.onPressAction: if (enabled) modes.currentIndex = 0
            }
            TabButton {
                objectName: "smsMode"
                text: "验证码登录"
                icon.source: "../../shared_ui/icons/sms.svg"
                Accessible.onPressAction: if (enabled) modes.currentIndex = 1
            }
        }

        Column {
            visible: loginState.mode === LoginSheetState.Password
            width: parent.innerWidth
            spacing: 10
            TextField {
                id: accountField
                objectName: "loginAccount"
                width: parent.width
                placeholderText: "用户名 / ID / 邮箱 / 手机号"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                text: loginState.accountText
                onTextEdited: loginState.accountText = text
                Accessible.name: placeholderText
            }
            TextField {
                id: passwordField
                objectName: "loginPassword"
                width: parent.width
                placeholderText: "密码"
                echoMode: loginState.obscurePassword ? TextInput.Password : TextInput.Normal
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                rightPadding: eye.width + 4
                text: loginState.passwordText
                onTextEdited: loginState.passwordText = text
                onAccepted: loginState.startLogin()
                Accessible.name: placeholderText
                IconButton {
                    id: eye
                    objectName: "togglePassword"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    iconName: loginState.obscurePassword ? "eye" : "eye_off"
                    toolTip: loginState.obscurePassword ? "显示密码" : "隐藏密码"
                    iconColor: Theme.palette.muted
                    onClicked: loginState.obscurePassword = !loginState.obscurePassword
                }
            }
        }

        Column {
            visible: loginState.mode === LoginSheetState.Sms
            width: parent.innerWidth
            spacing: 10
            TextField {
                objectName: "sms-login-phone"
                width: parent.width
                placeholderText: "手机号"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                maximumLength: 11
                validator: RegularExpressionValidator { regularExpression: /\d{0,11}/ }
                text: loginState.phoneText
                onTextEdited: loginState.phoneText = text
                Accessible.name: placeholderText
            }
            Row {
                width: parent.width
                spacing: 10
                TextField {
                    objectName: "sms-login-code"
                    width: parent.width - sendCode.width - parent.spacing
                    placeholderText: "验证码"
                    inputMethodHints: Qt.ImhDigitsOnly
                    maximumLength: 6
                    validator: RegularExpressionValidator { regularExpression: /\d{0,6}/ }
                    text: loginState.codeText
                    onTextEdited: loginState.codeText = text
                    onAccepted: loginState.startLogin()
                    Accessible.name: placeholderText
                }
                Button {
                    id: sendCode
                    objectName: "sms-send-code"
                    width: 120
                    height: 56
                    enabled: loginState.canSendCode
                    text: loginState.sendingCode ? "" : loginState.sendCodeText
                    // "60s 后重发" keeps its small s.
                    font.capitalization: Font.MixedCase
                    Accessible.name: loginState.sendCodeText
                    Accessible.onPressAction: if (enabled) clicked()
                    onClicked: loginState.startSendCode()
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        visible: loginState.sendingCode
                        running: visible
                    }
                }
            }
        }

        Button {
            id: loginButton
            objectName: "loginButton"
            width: parent.innerWidth
            height: 50
            highlighted: true
            Material.background: Theme.palette.brand
            enabled: !loginState.loggingIn
            text: loginState.loggingIn ? "" : (loginState.mode === LoginSheetState.Sms ? "验证码登录" : "登录")
            Accessible.name: loginState.mode === LoginSheetState.Sms ? "验证码登录" : "登录"
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: loginState.startLogin()
            BusyIndicator {
                anchors.centerIn: parent
                width: 24
                height: 24
                visible: loginState.loggingIn
                running: visible
                Material.accent: "#FFFFFF"
            }
        }
    }
}
