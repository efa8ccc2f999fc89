import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The interaction row under a detail page's content: like, dislike (when the user turned it on), favourite,
// coin (articles and videos), the download entry (videos with play addresses) and "更多".
Item {
    id: row

    property QtObject controller
    // The ContentPreview.
    property var preview
    // The feed page: 3 and "feed"; the others leave them.
    property int resourceType: -1
    property string linkPath: ""
    // The article page: the raw body and the comment area, for the export.
    property var articleContent: null
    property var commentAreaId: null
    // The video pane: the play addresses and the quality playing.
    property var qualities: []
    property var selectedQuality: null
    readonly property alias actionsState: actions

    implicitHeight: 64
    // Until every property is assigned: started earlier, the feed page's row read a post's reactions as an
    // article's.
    property bool built: false

    VideoActionsState {
        id: actions
        objectName: "videoActionsState"
        onControllerChanged: if (row.built) start()
        onItemChanged: if (row.built) start()
        controller: row.controller
        preview: row.preview
        resourceType: row.resourceType
        linkPath: row.linkPath
        articleContent: row.articleContent
        commentAreaId: row.commentAreaId
        qualities: row.qualities
        selectedQuality: row.selectedQuality
    }

    Component.onCompleted: {
        built = true
        actions.start()
    }

    component ActionIcon: AbstractButton {
        id: action
        property url glyph
        property bool active: false
        property bool busy: false

        width: 56
        height: 56
        Accessible.name: text
        Accessible.onPressAction: action.clicked()
        readonly property color tint: action.active ? Theme.palette.brand : Theme.palette.muted

        contentItem: Column {
            spacing: 3
            SvgIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 24
                height: 24
                source: action.glyph
                color: action.tint
                opacity: action.busy ? 0.5 : 1
            }
            Label {
                width: action.width
                horizontalAlignment: Text.AlignHCenter
                text: action.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: action.tint
                font.pixelSize: 12
            }
        }
        background: Rectangle {
            anchors.centerIn: parent
            width: 56
            height: 56
            radius: 28
            color: action.down ? Theme.palette.softFill : "transparent"
        }
    }

    Row {
        id: buttons
        anchors.verticalCenter: parent.verticalCenter
        // The free space spread evenly around the buttons.
        readonly property real gap: Math.max(0, (row.width - buttons.count * 56) / (buttons.count + 1))
        readonly property int count: 3 + (actions.showDislike ? 1 : 0) + (actions.canReward ? 1 : 0)
                                     + (actions.showsDownload ? 1 : 0)
        x: gap
        spacing: gap

        ActionIcon {
            objectName: "likeAction"
            glyph: Qt.resolvedUrl(actions.liked ? "../icons/thumb_up_filled.svg" : "../icons/thumb_up.svg")
            text: actions.likeCount + " 赞"
            active: actions.liked
            busy: actions.busy
            onClicked: if (!busy) actions.like()
        }
        ActionIcon {
            objectName: "dislikeAction"
            visible: actions.showDislike
            glyph: Qt.resolvedUrl(actions.disliked ? "../icons/thumb_down_filled.svg" : "../icons/thumb_down.svg")
            text: actions.dislikeCount + " 踩"
            active: actions.disliked
            busy: actions.busy
            onClicked: if (!busy) actions.dislike()
        }
        ActionIcon {
            objectName: "favoriteAction"
            glyph: Qt.resolvedUrl(actions.favorited ? "../icons/star_filled.svg" : "../icons/star.svg")
            text: actions.favorited ? "已收藏" : "收藏"
            active: actions.favorited
            busy: actions.busy
            onClicked: if (!busy) actions.toggleFavorite()
        }
        ActionIcon {
            objectName: "coinAction"
            visible: actions.canReward
            glyph: Qt.resolvedUrl("../icons/coin.svg")
            text: "投币"
            busy: actions.rewarding
            onClicked: if (!busy) actions.reward()
        }
        DownloadEntry {
            visible: actions.showsDownload
            active: visible
            videoId: actions.itemId
            title: row.preview ? row.preview.title : ""
            cover: row.preview ? row.preview.cover : ""
            qualities: row.qualities
            selectedQuality: row.selectedQuality
        }
        ActionIcon {
            objectName: "moreAction"
            glyph: Qt.resolvedUrl("../icons/more_vert.svg")
            text: "更多"
            onClicked: actions.showMore()
        }
    }
}
