import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The replies under a comment card: page by page, each reply a tile kept by its id.
Rectangle {
    id: panel

    required property QtObject cardState

    objectName: "commentReplyPanel"
    implicitHeight: visible ? column.implicitHeight + 16 : 0
    radius: 12
    color: Theme.palette.softFill

    Column {
        id: column
        x: 10
        y: 8
        width: parent.width - 20
        spacing: 6

        ProgressBar {
            objectName: "repliesLoading"
            width: parent.width
            visible: panel.cardState.loadingReplies
            indeterminate: true
        }
        Label {
            objectName: "noReplies"
            visible: panel.cardState.replies.length === 0 && !panel.cardState.loadingReplies
                     && panel.cardState.replyError === ""
            text: "暂无回复"
            textFormat: Text.PlainText
            color: Theme.palette.muted
            font.pixelSize: 12
        }
        Repeater {
            model: panel.cardState.replies
            delegate: CommentReplyTile {
                required property QtObject modelData
                width: column.width
                replyState: modelData
                onReplyTo: (name, userId) => panel.cardState.showReplyComposer(name, userId)
            }
        }
        Row {
            visible: panel.cardState.replyError !== ""
            spacing: 8
            width: parent.width
            Label {
                objectName: "replyError"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - retry.width - 8)
                text: panel.cardState.replyError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.colorScheme.error
                font.pixelSize: 12
            }
            Button {
                id: retry
                objectName: "replyRetry"
                flat: true
                text: "重试"
                Accessible.name: text
                Accessible.onPressAction: retry.clicked()
                onClicked: panel.cardState.retryReplies()
            }
        }
        BusyIndicator {
            objectName: "moreRepliesLoading"
            visible: panel.cardState.loadingMoreReplies
            running: visible
            width: 24
            height: 24
        }
        Button {
            id: more
            objectName: "moreReplies"
            visible: !panel.cardState.loadingMoreReplies && panel.cardState.hasMoreReplies
            flat: true
            text: panel.cardState.moreRepliesText
            font.pixelSize: 12
            Material.foreground: Theme.colorScheme.primary
            Accessible.name: text
            Accessible.onPressAction: more.clicked()
            onClicked: panel.cardState.loadReplies(true)
        }
    }
}
