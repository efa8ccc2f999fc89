import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The dialog that writes a reply to a comment, or, prefilled with a mention, to one of its replies. Inert
// while its reply is being posted.
Popup {
    id: dialog

    property QtObject controller
    // The CommentCardState replied to.
    property QtObject card
    property string initialText
    property var result
    readonly property alias dialogState: replyState
    readonly property alias input: input

    objectName: "commentReplyDialog"
    modal: true
    Overlay.modal: ModalDim {}
    focus: true
    closePolicy: replyState.submitting ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(460, parent.width - 32)
    padding: 16

    CommentReplyDialogState {
        id: replyState
        controller: dialog.controller
        card: dialog.card
        input: input.inputState
        onFinished: dialog.close()
    }
    onOpened: input.inputState.requestFocus()

    background: Rectangle {
        color: Theme.palette.card
        radius: 16
    }

    contentItem: Column {
        spacing: 10

        Item {
            width: parent.width
            height: 36
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "回复评论"
                textFormat: Text.PlainText
                color: Theme.palette.ink
                font.pixelSize: 17
                font.bold: true
            }
            IconButton {
                objectName: "replyDialogClose"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                enabled: !replyState.submitting
                iconSource: Qt.resolvedUrl("../../../core/widgets/icons/close.svg")
                toolTip: "关闭"
                onClicked: dialog.close()
            }
        }
        InlineEmojiInput {
            id: input
            width: parent.width
            color: Theme.palette.softFill
            hint: "友善交流，理性发言"
            fontSize: 14
            initialText: dialog.initialText
            controller: dialog.controller
            searchesUsers: true
        }
        Label {
            objectName: "replyDialogError"
            width: parent.width
            visible: replyState.error !== ""
            text: replyState.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colorScheme.error
            font.pixelSize: 12
        }
        Item {
            width: parent.width
            height: 44
            Row {
                anchors.verticalCenter: parent.verticalCenter
                IconButton {
                    objectName: "replyDialogMention"
                    enabled: !replyState.submitting
                    iconSource: Qt.resolvedUrl("../icons/alternate_email.svg")
                    iconColor: Theme.colorScheme.primary
                    toolTip: "@ 用户"
                    onClicked: MentionPicker.pick(dialog.controller, input.inputState)
                }
                IconButton {
                    objectName: "replyDialogEmoji"
                    enabled: !replyState.submitting
                    iconName: "smile"
                    iconColor: Theme.colorScheme.primary
                    toolTip: "表情包"
                    onClicked: input.inputState.pickEmoji()
                }
            }
            Button {
                id: send
                objectName: "replyDialogSend"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                highlighted: true
                Material.accent: Theme.colorScheme.primary
                enabled: !replyState.submitting
                text: replyState.submitting ? "" : "发布"
                Accessible.name: "发布"
                Accessible.onPressAction: send.clicked()
                onClicked: replyState.submit()
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    visible: replyState.submitting
                    running: visible
                }
            }
        }
    }
}
