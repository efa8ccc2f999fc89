import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "设置": every setting of the client in four sections, then the login state. Switches and the layout
// follow the controller; the rest opens a sub-page or a dialog.
Item {
    id: page

    property QtObject controller

    SettingsPageState {
        id: settings
        objectName: "settingsState"
        controller: page.controller
    }
    Component.onCompleted: settings.start()

    function push(name, properties) {
        Navigator.push(name, Object.assign({ controller: page.controller }, properties || {}))
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "设置"
    }

    Flickable {
        id: scroller
        objectName: "settingsList"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            width: Math.min(scroller.width - 32, 760)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 20

            SettingsSection {
                title: "账号与界面"
                SettingsTile {
                    objectName: "editProfileTile"
                    badgeIcon: Qt.resolvedUrl("icons/badge.svg")
                    title: "编辑资料"
                    subtitle: "单独修改昵称、性别或个人简介"
                    onClicked: page.push("ProfileEditPage")
                }
                SettingsDivider {}
                SettingsTile {
                    objectName: "blacklistTile"
                    badgeIcon: Qt.resolvedUrl("icons/person_off.svg")
                    title: "黑名单"
                    subtitle: "查看和管理已拉黑的用户"
                    onClicked: page.push("BlacklistPage")
                }
                SettingsDivider {}
                ProfileEntryLayoutTile {
                    controller: page.controller
                }
                SettingsDivider {}
                SettingsTile {
                    objectName: "autoSignInTile"
                    badgeIcon: Qt.resolvedUrl("icons/event_repeat.svg")
                    title: "自动签到"
                    subtitle: "打开应用和每日零点自动检查签到"
                    switchRow: true
                    switchOn: page.controller ? page.controller.autoSignIn : false
                    onSwitched: value => page.controller.startSetAutoSignIn(value)
                }
                SettingsDivider {}
                SettingsTile {
                    objectName: "backgroundNotificationsTile"
                    badgeIcon: Qt.resolvedUrl("icons/bell.svg")
                    title: "后台通知服务"
                    subtitle: "定时检查新私信与互动，并发送系统通知"
                    switchRow: true
                    switchOn: page.controller ? page.controller.backgroundNotifications : false
                    onSwitched: value => page.controller.startSetBackgroundNotifications(value)
                }
            }

            SettingsSection {
                title: "播放与阅读"
                SettingsTile {
                    objectName: "playerSettingsTile"
                    badgeIcon: Qt.resolvedUrl("icons/play_circle.svg")
                    title: "播放器配置"
                    subtitle: "默认清晰度与自动播放"
                    onClicked: Navigator.push("PlayerSettingsPage")
                }
                SettingsDivider {}
                SettingsTile {
                    objectName: "danmakuSettingsTile"
                    badgeIcon: Qt.resolvedUrl("icons/subtitles.svg")
                    title: "弹幕设置"
                    subtitle: settings.danmakuSummary
                    actionable: settings.loaded
                    onClicked: Navigator.push("DanmakuSettingsPage", {
                        danmakuEnabled: settings.danmakuEnabled,
                        danmakuOpacity: settings.danmakuOpacity,
                        danmakuSize: settings.danmakuSize,
                        listener: settings
                    })
                }
                SettingsDivider {}
                SettingsTile {
                    objectName: "readerSettingsTile"
                    badgeIcon: Qt.resolvedUrl("icons/book.svg")
                    title: "文章阅读设置"
                    subtitle: "阅读进度、评论输入框与互动按钮设置"
                    onClicked: Navigator.push("ArticleReaderSettingsPage")
                }
            }

            SettingsSection {
                title: "下载与网络"
                SettingsTile {
                    objectName: "downloadSettingsTile"
                    badgeIcon: Qt.resolvedUrl("icons/download.svg")
                    title: "下载设置"
                    subtitle: "仅 Wi-Fi 下载、并发数与存储空间"
                    onClicked: Navigator.push("DownloadSettingsPage")
                }
                SettingsDivider {}
                SettingsTile {
                    objectName: "diagnosticsTile"
                    badgeIcon: Qt.resolvedUrl("icons/network_check.svg")
                    title: "网络诊断"
                    subtitle: "检测 DNS、延迟与业务接口连通性"
                    onClicked: Navigator.push("NetworkDiagnosticsPage")
                }
                SettingsDivider {}
                SettingsTile {
                    objectName: "acceleratorTile"
                    badgeIcon: Qt.resolvedUrl("icons/bolt.svg")
                    title: "下载加速配置"
                    subtitle: "自定义 GitHub 更新与下载加速地址"
                    onClicked: acceleratorDialog.openWith(settings.acceleratorBase)
                }
            }

            SettingsSection {
                title: "应用与支持"
                SettingsTile {
                    objectName: "checkUpdateTile"
                    badgeIcon: Qt.resolvedUrl("icons/system_update.svg")
                    title: "检查更新"
                    subtitle: settings.checkUpdateSubtitle
                    actionable: !settings.checking
                    onClicked: settings.startCheckUpdate()
                }
                SettingsDivider {}
                SettingsTile {
                    objectName: "clearCacheTile"
                    badgeIcon: Qt.resolvedUrl("icons/cleaning.svg")
                    title: "清除缓存"
                    subtitle: "清理表情包等本地缓存数据"
                    onClicked: settings.startClearCache()
                }
                SettingsDivider {}
                SettingsTile {
                    objectName: "feedbackTile"
                    badgeIcon: Qt.resolvedUrl("icons/feedback.svg")
                    title: "意见反馈"
                    subtitle: "前往反馈帖留言"
                    onClicked: settings.openFeedback()
                }
                SettingsDivider {}
                SettingsTile {
                    objectName: "aboutTile"
                    badgeIcon: Qt.resolvedUrl("icons/info.svg")
                    title: "关于"
                    subtitle: settings.aboutSubtitle
                    onClicked: Navigator.push("AboutDialog")
                }
            }

            Label {
                objectName: "loginLine"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: settings.loginText
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 12
            }
        }
    }

    AcceleratorDialog {
        id: acceleratorDialog
        onSaved: text => settings.startConfigureAccelerator(text)
    }

    UpdateDialog {
        checker: settings
    }
}
