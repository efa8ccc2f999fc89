import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The head of the comment section, above its cards: the title, the refresh, and the section's state while
// there are no cards to show.
Column {
    id: header

    // A CommentSectionState.
    required property QtObject section

    objectName: "commentSectionHeader"
    spacing: 8

    Item {
        width: parent.width
        height: 40
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: "评论区"
            textFormat: Text.PlainText
            color: Theme.palette.ink
            font.pixelSize: 16
            font.weight: Font.ExtraBold
        }
        IconButton {
            objectName: "commentRefresh"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            iconName: "refresh"
            toolTip: "刷新评论"
            iconColor: Theme.palette.muted
            onClicked: header.section.reload()
        }
    }

    Rectangle {
        objectName: "commentsLoading"
        visible: header.section.status === CommentSectionState.Loading
        width: parent.width
        height: 48
        radius: 12
        color: Theme.palette.card
        InlineLoading {
            anchors.centerIn: parent
            message: "正在加载评论"
        }
    }
    Column {
        visible: header.section.status === CommentSectionState.Failed
        width: parent.width
        spacing: 4
        Label {
            objectName: "commentsError"
            width: parent.width
            text: header.section.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.palette.muted
        }
        Button {
            id: retry
            objectName: "commentsRetry"
            flat: true
            text: "重试"
            Accessible.name: text
            Accessible.onPressAction: retry.clicked()
            onClicked: header.section.reload()
        }
    }
    Label {
        objectName: "commentsEmpty"
        visible: header.section.status === CommentSectionState.Empty
        width: parent.width
        topPadding: 12
        bottomPadding: 12
        horizontalAlignment: Text.AlignHCenter
        text: "暂无评论，来抢沙发吧"
        textFormat: Text.PlainText
        color: Theme.palette.muted
    }
}
