import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The intro tab: title, statistics, description, the interaction row, the part chips, the author, the tags
// and the related items.
Column {
    id: pane

    property QtObject controller
    property VideoDetailState pageState
    readonly property var item: pageState.item

    spacing: 0

    Label {
        objectName: "videoTitle"
        width: pane.width
        text: pane.item.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.palette.ink
        font.pixelSize: 20
        font.bold: true
    }
    Item { width: 1; height: 8 }
    Label {
        objectName: "videoStatistics"
        width: pane.width
        text: pane.pageState.statistics
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.palette.muted
        font.pixelSize: 13
    }
    Item { width: 1; height: 8 }
    ExpandableDescription {
        objectName: "videoDescription"
        width: pane.width
        text: pane.pageState.detail.plainText
        onOpenLink: address => pane.pageState.openLink(address)
    }
    Item { width: 1; height: 8 }
    VideoActions {
        objectName: "videoActions"
        width: pane.width
        controller: pane.controller
        preview: pane.item
        qualities: pane.pageState.qualities
        selectedQuality: pane.pageState.currentQuality
    }

    Item { width: 1; height: 12; visible: pane.pageState.showPartChips }
    PortraitPartSelector {
        objectName: "partChips"
        width: pane.width
        visible: pane.pageState.showPartChips
        chips: pane.pageState.partChips
        onSelected: quality => pane.pageState.selectQuality(quality)
    }

    Item {
        width: pane.width
        height: 28
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 1
            color: Theme.palette.outline
        }
    }
    AuthorBar {
        objectName: "videoAuthorBar"
        width: pane.width
        controller: pane.controller
        preview: pane.item
        subtitle: "作者"
    }

    Column {
        width: pane.width
        visible: pane.pageState.detail.tags.length > 0
        topPadding: 18
        spacing: 8

        Label {
            text: "标签相关"
            textFormat: Text.PlainText
            color: Theme.palette.ink
            font.pixelSize: 14
            font.bold: true
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: pane.pageState.detail.tags
                delegate: Button {
                    id: tagChip
                    required property string modelData
                    objectName: "tagChip"
                    flat: true
                    text: "#" + modelData
                    Accessible.name: text
                    Accessible.onPressAction: tagChip.clicked()
                    onClicked: pane.pageState.openTag(modelData)
                    background: Rectangle {
                        implicitHeight: 32
                        radius: 8
                        color: Theme.palette.softFill
                    }
                    contentItem: Label {
                        text: tagChip.text
                        textFormat: Text.PlainText
                        color: Theme.palette.brand
                        font.pixelSize: 13
                    }
                }
            }
        }
    }

    Item { width: 1; height: 24 }
    Label {
        text: "相关内容"
        textFormat: Text.PlainText
        color: Theme.palette.ink
        font.pixelSize: 16
        font.bold: true
    }
    Item { width: 1; height: 8 }
    InlineLoading {
        objectName: "relatedLoading"
        width: pane.width
        visible: pane.pageState.relatedLoading
        message: "正在加载相关推荐"
    }
    Label {
        objectName: "relatedEmpty"
        visible: !pane.pageState.relatedLoading && pane.pageState.related.length === 0
        text: "暂时没有相关推荐"
        textFormat: Text.PlainText
        color: Theme.palette.muted
        font.pixelSize: 13
    }
    Repeater {
        model: pane.pageState.relatedLoading ? [] : pane.pageState.related
        delegate: RelatedContentTile {
            required property var modelData
            width: pane.width
            preview: modelData
            onClicked: pane.pageState.openRelated(modelData)
        }
    }
}
