import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// One item of the latest content. An item the member marked folds into a one-line row until the user
// unfolds it; a tap on the full card opens the item, a long press on either opens the mark menu.
AbstractButton {
    id: card

    // The LatestKelvuItem.
    property var item
    property string timeText
    // The user unfolded the folded row; back to false for another item.
    property bool expanded: false
    readonly property string stableId: item ? item.stableId : ""
    readonly property bool collapsed: item ? item.markedByMe && !expanded : false
    readonly property string excerpt: item ? TimelineText.latestExcerpt(item) : ""
    readonly property string headline: item ? TimelineText.latestHeadline(item) : ""
    readonly property color amber: "#D29062"

    // Ids are held as text: Qt rounds a JS number into a qint64, which turns odd ids past 2^52 into their
    // neighbour on the way back to C++.
    signal userOpened(string userId)
    signal itemOpened(var item)
    signal markMenuRequested(var item)

    onStableIdChanged: expanded = false

    objectName: collapsed ? "latestFoldedRow" : "latestItemCard"
    padding: collapsed ? 12 : 14
    implicitHeight: (collapsed ? folded.implicitHeight : full.implicitHeight) + topPadding + bottomPadding
    text: collapsed ? TimelineText.latestFolded(item) : headline
    Accessible.name: text
    Accessible.onPressAction: card.clicked()
    onClicked: {
        if (card.collapsed)
            card.expanded = true
        else
            card.itemOpened(card.item)
    }
    onPressAndHold: card.markMenuRequested(card.item)

    background: Rectangle {
        radius: 14
        color: Theme.palette.card
        border.width: card.visualFocus ? 2 : 0
        border.color: Theme.palette.brand
    }

    component TypeChip: Rectangle {
        property string label
        implicitWidth: chipLabel.implicitWidth + 12
        implicitHeight: chipLabel.implicitHeight + 4
        radius: 6
        color: Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.10)

        Label {
            id: chipLabel
            objectName: "latestTypeChip"
            anchors.centerIn: parent
            text: parent.label
            textFormat: Text.PlainText
            color: Theme.palette.brand
            font.pixelSize: 11
            font.bold: true
        }
    }

    contentItem: Item {
        implicitHeight: card.collapsed ? folded.implicitHeight : full.implicitHeight

        RowLayout {
            id: folded
            visible: card.collapsed
            width: parent.width
            spacing: 8

            SvgIcon {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                source: "../../shared_ui/icons/flag_filled.svg"
                color: card.amber
            }
            Label {
                objectName: "latestFoldedText"
                Layout.fillWidth: true
                text: card.item ? TimelineText.latestFolded(card.item) : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.palette.muted
                font.pixelSize: 13
            }
            Label {
                text: "展开"
                textFormat: Text.PlainText
                color: Theme.palette.brand
                font.pixelSize: 13
                font.bold: true
            }
        }

        Item {
            id: full
            visible: !card.collapsed
            width: parent.width
            implicitHeight: Math.max(avatar.height, column.implicitHeight)

            LetterAvatar {
                id: avatar
                objectName: "latestAvatar"
                name: card.item ? card.item.authorName : ""
                address: card.item ? card.item.authorAvatar : ""
                enabled: card.item ? card.item.authorId !== undefined && card.item.authorId !== "0" : false
                onClicked: card.userOpened(card.item.authorId)
            }

            ColumnLayout {
                id: column
                anchors { left: avatar.right; leftMargin: 12; right: parent.right; top: parent.top }
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        objectName: "latestAuthor"
                        Layout.fillWidth: true
                        text: CardText.author(card.item ? card.item.authorName : "")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.palette.ink
                        font.pixelSize: 15
                        font.weight: 800
                    }
                    TypeChip { label: card.item ? TimelineText.latestKind(card.item) : "" }
                }
                Label {
                    objectName: "latestTime"
                    Layout.topMargin: 2
                    text: card.timeText
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
                Label {
                    objectName: "latestHeadline"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: text !== ""
                    text: card.headline
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    lineHeight: 1.35
                    color: Theme.palette.ink
                    font.pixelSize: 15
                    font.weight: 700
                }
                Label {
                    objectName: "latestExcerpt"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    visible: card.excerpt !== "" && card.excerpt !== card.headline
                    text: card.excerpt
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    lineHeight: 1.4
                    color: Theme.palette.muted
                    font.pixelSize: 14
                }
                Rectangle {
                    readonly property string address: SafeAddress.http(card.item ? card.item.cover : "")
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    Layout.preferredHeight: width / 2
                    visible: card.item ? card.item.cover !== "" : false
                    radius: 10
                    color: Theme.palette.canvas
                    clip: true

                    ServicePicture {
                        id: cover
                        objectName: "latestCover"
                        anchors.fill: parent
                        visible: parent.address !== "" && status !== Image.Error
                        address: parent.visible ? parent.address : ""
                    }
                    SvgIcon {
                        anchors.centerIn: parent
                        visible: !cover.visible
                        width: 28
                        height: 28
                        source: "../../shared_ui/icons/broken_image.svg"
                        color: Theme.palette.muted
                    }
                }
                Label {
                    objectName: "latestCounts"
                    Layout.topMargin: 10
                    text: card.item ? TimelineText.latestCounts(card.item) : ""
                    textFormat: Text.PlainText
                    color: Theme.palette.muted
                    font.pixelSize: 12
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: card.item ? card.item.markCount > 0 : false
                    spacing: 6
                    SvgIcon {
                        Layout.preferredWidth: 15
                        Layout.preferredHeight: 15
                        source: "../../shared_ui/icons/flag_outline.svg"
                        color: card.amber
                    }
                    Label {
                        objectName: "latestFlag"
                        Layout.fillWidth: true
                        text: card.item ? TimelineText.latestFlag(card.item) : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: card.amber
                        font.pixelSize: 12
                    }
                }
            }
        }
    }
}
