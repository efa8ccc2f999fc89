import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The thumb of a comment or reply and its count; the like changes at once and reverts silently.
AbstractButton {
    id: button

    // A CommentLikeState.
    required property QtObject likeState
    property string suffix
    property real iconSize: 16

    height: 32
    implicitWidth: row.implicitWidth + 12
    Accessible.name: (likeState.liked ? "取消点赞 " : "点赞 ") + likeState.likes
    Accessible.onPressAction: button.clicked()
    onClicked: likeState.toggleLike()

    contentItem: Item {
        Row {
            id: row
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: button.iconSize
                height: button.iconSize
                source: button.likeState.liked ? "../icons/thumb_up_filled.svg" : "../icons/thumb_up.svg"
                color: button.likeState.liked ? Theme.colorScheme.primary : Theme.palette.muted
            }
            Label {
                objectName: "likeCount"
                anchors.verticalCenter: parent.verticalCenter
                text: button.likeState.likes + button.suffix
                textFormat: Text.PlainText
                color: button.likeState.liked ? Theme.colorScheme.primary : Theme.palette.muted
                font.pixelSize: 13
            }
        }
    }
    background: Item {}
}
