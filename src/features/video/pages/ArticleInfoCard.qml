import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The article's header card: the cover (16:9, cropped; a tap opens it in the image preview), the title and
// the author bar with the statistics line.
Item {
    id: card

    property QtObject controller
    // The ArticleDetailState.
    property QtObject articleState
    // The interaction row's author bar, made with controller, preview and subtitle; until the video page's
    // author bar is there, a line with the avatar, the name and the subtitle stands in.
    property Component authorBar: null
    property color surroundings: Theme.pageBackground

    readonly property var detail: articleState ? articleState.detail : null
    readonly property var preview: detail ? detail.preview : null

    objectName: "articleInfoCard"
    implicitHeight: column.height

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Theme.colorScheme.surface
    }

    Column {
        id: column
        width: parent.width

        Item {
            id: coverBox
            objectName: "articleCover"
            readonly property bool ready: cover.status === Image.Ready
            visible: card.articleState ? card.articleState.hasCover : false
            width: parent.width
            height: visible ? width * 9 / 16 : 0

            Rectangle {
                anchors.fill: parent
                visible: cover.status !== Image.Ready
                color: Theme.palette.canvas

                SvgIcon {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    source: "../../../shared_ui/icons/image.svg"
                    color: Theme.palette.muted
                }
            }

            ServicePicture {
                id: cover
                anchors.fill: parent
                address: card.articleState ? card.articleState.cover : ""
            }

            // The card's rounded top edge, cut from its surroundings.
            Rectangle {
                readonly property real frame: 6
                anchors.fill: parent
                anchors.margins: -frame
                anchors.bottomMargin: -2 * frame - 16
                radius: 16 + frame
                color: "transparent"
                border.width: frame
                border.color: card.surroundings
            }

            TapHandler {
                enabled: card.articleState ? card.articleState.cover !== "" : false
                onTapped: card.articleState.openCover()
            }
            HoverHandler {
                enabled: card.articleState ? card.articleState.cover !== "" : false
                cursorShape: Qt.PointingHandCursor
            }
        }

        Item {
            width: parent.width
            height: inner.height + 32

            Column {
                id: inner
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12

                Label {
                    objectName: "articleTitle"
                    width: parent.width
                    text: card.preview ? card.preview.title : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.colorScheme.onSurface
                    font.pixelSize: 24
                    lineHeight: 1.2
                }

                Loader {
                    width: parent.width
                    sourceComponent: card.authorBar ? card.authorBar : authorLine
                    onLoaded: {
                        if (!card.authorBar)
                            return
                        item.controller = Qt.binding(() => card.controller)
                        item.preview = Qt.binding(() => card.preview)
                        item.subtitle = Qt.binding(() => card.articleState.statsLine)
                    }
                }
            }
        }
    }

    Component {
        id: authorLine

        Row {
            spacing: 10

            Rectangle {
                width: 40
                height: 40
                radius: 20
                color: Theme.palette.softFill
                clip: true

                ServicePicture {
                    anchors.fill: parent
                    address: card.articleState ? card.articleState.authorAvatar : ""
                }
                // Round, cut from the card.
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -4
                    radius: 24
                    color: "transparent"
                    border.width: 4
                    border.color: Theme.colorScheme.surface
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: inner.width - 50
                spacing: 2

                Label {
                    objectName: "articleAuthor"
                    width: parent.width
                    text: card.preview ? card.preview.authorName : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.colorScheme.onSurface
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Label {
                    objectName: "articleStats"
                    width: parent.width
                    text: card.articleState ? card.articleState.statsLine : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
            }
        }
    }
}
