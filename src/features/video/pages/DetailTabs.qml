import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The video page's tab bar: "简介" and "评论 N", the bar under each following the swipe, then the danmaku
// buttons.
Rectangle {
    id: bar

    // Where the swipe stands: 0 on the intro, 1 on the comments, between while it moves.
    property real position: 0
    property int commentCount: 0
    property bool danmakuOn: true
    // The danmaku buttons work on a video only.
    property bool danmakuEnabled: false

    signal selected(int index)
    signal composeDanmaku()
    signal toggleDanmaku()

    implicitHeight: 46
    color: Theme.palette.card

    // The bar's lower edge, where its shadow would fall.
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.bottom }
        height: 2
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.12) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    component DetailTab: AbstractButton {
        id: tab
        // 0..1: how much this tab is the one shown.
        property real emphasis: 0

        height: bar.height
        Accessible.name: text
        Accessible.onPressAction: tab.clicked()

        contentItem: Item {
            Label {
                id: label
                anchors.horizontalCenter: parent.horizontalCenter
                y: (parent.height - height - 9) / 2
                text: tab.text
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: 500 + Math.round(200 * tab.emphasis)
                color: Qt.rgba(Theme.palette.muted.r + (Theme.palette.brand.r - Theme.palette.muted.r) * tab.emphasis,
                               Theme.palette.muted.g + (Theme.palette.brand.g - Theme.palette.muted.g) * tab.emphasis,
                               Theme.palette.muted.b + (Theme.palette.brand.b - Theme.palette.muted.b) * tab.emphasis, 1)
            }
            Rectangle {
                anchors { horizontalCenter: parent.horizontalCenter; top: label.bottom; topMargin: 6 }
                width: 42
                height: 3
                radius: 1.5
                color: Theme.palette.brand
                opacity: tab.emphasis
            }
        }
        background: Item {}
    }

    Row {
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }

        DetailTab {
            objectName: "introTab"
            width: 70
            text: "简介"
            emphasis: Math.max(0, Math.min(1, 1 - Math.abs(bar.position)))
            onClicked: bar.selected(0)
        }
        DetailTab {
            objectName: "commentTab"
            width: 98
            text: "评论 " + bar.commentCount
            emphasis: Math.max(0, Math.min(1, 1 - Math.abs(bar.position - 1)))
            onClicked: bar.selected(1)
        }
    }

    Row {
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        spacing: 2

        Button {
            id: compose
            objectName: "composeDanmakuButton"
            flat: true
            enabled: bar.danmakuEnabled
            text: "发弹幕"
            Accessible.name: text
            Accessible.onPressAction: {
                if (compose.enabled)
                    compose.clicked()
            }
            onClicked: bar.composeDanmaku()
        }
        IconButton {
            objectName: "danmakuToggle"
            anchors.verticalCenter: parent.verticalCenter
            enabled: bar.danmakuEnabled
            iconSource: Qt.resolvedUrl(bar.danmakuOn ? "../icons/subtitles.svg" : "../icons/subtitles_off.svg")
            toolTip: bar.danmakuOn ? "关闭弹幕" : "开启弹幕"
            iconColor: Theme.palette.muted
            onClicked: bar.toggleDanmaku()
        }
    }
}
