import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// One message: the sender's avatar beside a bubble of its text or runs and its image strip, mine at the
// right in the brand colour, the other member's at the left; the time under it. A long press copies the text.
Item {
    id: bubble

    required property var record
    required property int index
    required property string messageId
    required property var uid
    required property string text
    required property var spans
    required property var images
    required property var time
    property QtObject controller
    property QtObject detail

    readonly property bool mine: detail && detail.myUserId !== 0 && Number(bubble.uid) === detail.myUserId
    readonly property string bodyKind: detail ? detail.bodyKindOf(bubble.record) : "empty"
    readonly property color textColor: mine ? "white" : Theme.palette.muted
    readonly property real maxBubbleWidth: Window.window ? Window.window.width * 0.72 : width * 0.72

    objectName: "messageBubble"
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; leftMargin: 12; rightMargin: 12 }
        spacing: 4

        Row {
            id: line
            layoutDirection: bubble.mine ? Qt.RightToLeft : Qt.LeftToRight
            width: parent.width
            spacing: 8

            LetterAvatar {
                objectName: "bubbleAvatar"
                size: 32
                frameColor: Theme.palette.canvas
                name: ""
                fallbackLetter: ""
                address: bubble.mine ? (bubble.detail ? bubble.detail.myAvatar : "") : (bubble.detail ? bubble.detail.peerAvatar : "")
                enabled: (bubble.mine ? bubble.detail.myUserId : Number(bubble.uid)) > 0
                // The member, as the other avatars are named; what it opens where the name is not known.
                Accessible.name: {
                    const name = !bubble.detail ? "" : bubble.mine ? bubble.detail.myName : bubble.detail.userName
                    return name !== "" ? name : bubble.mine ? "我的主页" : "TA 的主页"
                }
                // As text: Qt rounds a JS number into a qint64, which turns odd ids past 2^52 into their neighbour.
                onClicked: bubble.detail.openProfile(String(bubble.mine ? bubble.detail.myUserId : bubble.uid))
                SvgIcon {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    source: "../../shared_ui/icons/person.svg"
                    color: Theme.palette.brand
                    z: -1
                }
            }

            Rectangle {
                id: shape
                objectName: "bubbleShape"
                width: Math.min(bubble.maxBubbleWidth - 40, Math.max(content.implicitWidth, 24) + 24)
                height: content.implicitHeight + 20
                // The theme has no higher surface container than its surface.
                color: bubble.mine ? Theme.palette.brand : Theme.colorScheme.surface
                radius: 12

                // The corner on the sender's side, nearly square.
                Rectangle {
                    anchors.bottom: parent.bottom
                    x: bubble.mine ? parent.width - width : 0
                    width: 12
                    height: 12
                    radius: 2
                    color: parent.color
                }

                // A screen reader reads the message as the bubble's name; its press copies the text.
                AbstractButton {
                    objectName: "bubbleCopy"
                    anchors.fill: parent
                    enabled: bubble.text !== ""
                    focusPolicy: Qt.TabFocus
                    Accessible.name: bubble.text !== "" ? bubble.text
                                     : bubble.images.length > 0 ? "私信图片" : "（空消息）"
                    Accessible.description: "复制消息"
                    Accessible.onPressAction: bubble.detail.startCopy(bubble.index)
                    Keys.onSpacePressed: bubble.detail.startCopy(bubble.index)
                    onPressAndHold: bubble.detail.startCopy(bubble.index)
                    background: Item {}
                }

                Column {
                    id: content
                    x: 12
                    y: 10
                    width: shape.width - 24
                    spacing: 8

                    ContentSpans {
                        objectName: "bubbleSpans"
                        visible: bubble.bodyKind === "spans"
                        width: Math.min(implicitWidth, bubble.maxBubbleWidth - 64)
                        spans: visible ? bubble.spans : []
                        stickerSize: 34
                        lineHeight: 1.35
                        color: bubble.textColor
                        onOpenLink: address => ContentLinkHandler.openContentLink(bubble.controller, address)
                        onHeldOutsideLinks: bubble.detail.startCopy(bubble.index)
                    }
                    Label {
                        objectName: "bubbleText"
                        visible: bubble.bodyKind === "text" || bubble.bodyKind === "empty"
                        width: Math.min(implicitWidth, bubble.maxBubbleWidth - 64)
                        text: bubble.bodyKind === "empty" ? "（空消息）" : bubble.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        lineHeight: 1.35
                        color: bubble.textColor
                    }
                    ListView {
                        id: strip
                        objectName: "imageStrip"
                        visible: bubble.images.length > 0
                        orientation: ListView.Horizontal
                        width: visible ? bubble.detail.stripWidth(bubble.images.length) : 0
                        height: visible ? 76 : 0
                        spacing: 8
                        clip: true
                        interactive: bubble.images.length > 3
                        model: bubble.images
                        delegate: AbstractButton {
                            id: thumb
                            required property string modelData
                            required property int index
                            objectName: "stripImage"
                            width: 76
                            height: 76
                            Accessible.name: "私信图片"
                            Accessible.onPressAction: thumb.clicked()
                            onClicked: bubble.detail.openImage(thumb.modelData, "message-image-" + thumb.index + "-" + thumb.modelData)
                            background: Rectangle {
                                radius: 8
                                color: Theme.palette.canvas
                                clip: true
                                ServicePicture {
                                    id: picture
                                    anchors.fill: parent
                                    address: bubble.detail.imageSource(thumb.modelData)
                                }
                                SvgIcon {
                                    anchors.centerIn: parent
                                    visible: picture.status !== Image.Ready
                                    width: 24
                                    height: 24
                                    source: "../../shared_ui/icons/broken_image.svg"
                                    color: Theme.palette.muted
                                }
                            }
                        }
                    }
                }
            }
        }

        Label {
            objectName: "bubbleTime"
            visible: text !== ""
            width: parent.width
            horizontalAlignment: bubble.mine ? Text.AlignRight : Text.AlignLeft
            leftPadding: bubble.mine ? 0 : 40
            rightPadding: bubble.mine ? 40 : 0
            text: bubble.detail ? bubble.detail.timeLabel(bubble.time) : ""
            textFormat: Text.PlainText
            color: Theme.palette.muted
            font.pixelSize: 11
        }
    }
}
