import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "文章阅读设置": read by the content pages when they open.
Item {
    id: page

    ArticleReaderSettingsPageState {
        id: reader
        objectName: "readerSettingsState"
    }
    Component.onCompleted: reader.start()

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.canvas
    }

    PageBar {
        id: bar
        z: 1
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "文章阅读设置"
    }

    Flickable {
        id: scroller
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(scroller.width - 32, 760)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 12

            SettingsCard {
                SettingsTile {
                    objectName: "scrollbarTile"
                    badgeIcon: Qt.resolvedUrl("icons/drag_indicator.svg")
                    title: "阅读进度滑块(Beta)"
                    subtitle: "长文章右侧显示可拖拽的阅读进度条，滚动时自动出现，无操作自动隐藏"
                    switchRow: true
                    actionable: reader.loaded
                    switchOn: reader.scrollbar
                    onSwitched: value => reader.setScrollbar(value)
                }
                SettingsDivider {}
                SettingsTile {
                    objectName: "fullCommentInputTile"
                    badgeIcon: Qt.resolvedUrl("icons/chat_bubble.svg")
                    title: "显示完整评论输入框"
                    subtitle: "开启后文章、视频和动态页始终显示输入框；关闭时收纳为右下角按钮"
                    switchRow: true
                    actionable: reader.loaded
                    switchOn: reader.fullCommentInput
                    onSwitched: value => reader.setFullCommentInput(value)
                }
                SettingsDivider {}
                SettingsTile {
                    objectName: "showDislikeTile"
                    badgeIcon: Qt.resolvedUrl("icons/thumb_down.svg")
                    title: "显示点踩操作"
                    subtitle: "在文章、视频和动态详情页的互动栏中显示点踩按钮"
                    switchRow: true
                    actionable: reader.loaded
                    switchOn: reader.showDislike
                    onSwitched: value => reader.setShowDislike(value)
                }
            }

            Label {
                width: parent.width
                leftPadding: 4
                rightPadding: 4
                wrapMode: Text.Wrap
                text: "上述选项默认关闭。评论输入框收纳后可从右下角展开；点踩操作开启后会显示在各类内容详情页的互动栏中。"
                textFormat: Text.PlainText
                color: Theme.palette.muted
                font.pixelSize: 12
                lineHeight: 1.5
            }
        }
    }
}
