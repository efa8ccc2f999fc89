import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One block of a rich body as a slice of the body's card: the card's rounded top on the first block, its
// rounded bottom on the last, so a list can show the body one row per block. Text blocks are selectable with
// the pointer, each on its own (a selection does not run from one block into the next).
Item {
    id: block

    // The block roles of RichContentModel.
    property int blockKind: RichBlockKind.Paragraph
    property int level: 0
    property int quoteDepth: 0
    property int listDepth: 0
    property string marker
    property string html
    property string code
    property string image
    property string alt
    property int columns: 0
    property bool headerRow: false
    property var cells: []
    property bool bodyFirst: false
    property bool bodyLast: false
    // The card's inner inset.
    property real inset: 16
    property color cardColor: Theme.colorScheme.surface

    // A link of the block's styled text was tapped: its "#n".
    signal linkActivated(string href)

    readonly property real spacing: blockKind === RichBlockKind.ListItem ? 6 : 10
    readonly property real indent: Math.max(0, listDepth - 1) * 20 + quoteDepth * 14
    readonly property bool textual: blockKind === RichBlockKind.Paragraph || blockKind === RichBlockKind.Heading
                                    || blockKind === RichBlockKind.ListItem

    implicitHeight: (bodyFirst ? inset : 0) + content.height + (bodyLast ? inset : spacing)
    clip: true

    // The card, cut so that only the body's ends are round.
    Rectangle {
        x: 0
        width: parent.width
        y: block.bodyFirst ? 0 : -radius
        height: parent.height - y + (block.bodyLast ? 0 : radius)
        radius: 16
        color: block.cardColor
    }

    // The quote's tinted box with its bar, behind quoted blocks; most blocks are no quote and make none.
    Loader {
        active: block.quoteDepth > 0
        x: block.inset + Math.max(0, block.listDepth - 1) * 20
        y: content.y - 4
        width: parent.width - x - block.inset
        height: content.height + 8
        sourceComponent: Rectangle {
            radius: 4
            color: Qt.rgba(Theme.colorScheme.primaryContainer.r, Theme.colorScheme.primaryContainer.g, Theme.colorScheme.primaryContainer.b, 0.42)

            Rectangle {
                width: 3
                height: parent.height
                color: Theme.colorScheme.primary
            }
        }
    }

    Loader {
        id: content
        x: block.inset + block.indent
        y: block.bodyFirst ? block.inset : 0
        width: block.width - x - block.inset
        sourceComponent: block.textual ? textBlock
                       : block.blockKind === RichBlockKind.Code ? codeBlock
                       : block.blockKind === RichBlockKind.Image ? imageBlock
                       : block.blockKind === RichBlockKind.Table ? tableBlock
                       : ruleBlock
    }

    Component {
        id: textBlock

        Item {
            readonly property bool item: block.blockKind === RichBlockKind.ListItem
            readonly property real markerWidth: item ? 22 : 0
            height: text.height
            // A screen reader reads the block as its kind (a paragraph, a heading, a list item) and its
            // plain text; a sticker's object character says nothing.
            Accessible.role: block.blockKind === RichBlockKind.Heading ? Accessible.Heading
                           : item ? Accessible.ListItem : Accessible.Paragraph
            Accessible.name: (item && block.marker !== "" ? block.marker + " " : "")
                             + text.getText(0, text.length).replace(/\uFFFC/g, "").trim()

            Loader {
                active: parent.item && block.marker !== ""
                width: parent.markerWidth
                y: (text.font.pixelSize * 1.7 - height) / 2
                sourceComponent: Label {
                    text: block.marker
                    textFormat: Text.PlainText
                    color: Theme.colorScheme.onSurface
                    font.pixelSize: 16
                }
            }

            TextEdit {
                id: text
                objectName: "richText"
                x: parent.markerWidth
                width: parent.width - x
                readOnly: true
                selectByMouse: true
                persistentSelection: false
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.RichText
                text: block.html
                color: block.quoteDepth > 0 ? Theme.colorScheme.onSurfaceVariant : Theme.colorScheme.onSurface
                selectionColor: Qt.rgba(Theme.colorScheme.primary.r, Theme.colorScheme.primary.g, Theme.colorScheme.primary.b, 0.3)
                selectedTextColor: color
                font.pixelSize: block.blockKind !== RichBlockKind.Heading ? 16
                              : block.level === 1 ? 24 : block.level === 2 ? 22 : 16
                font.weight: block.blockKind !== RichBlockKind.Heading ? Font.Normal
                           : block.level <= 3 ? Font.ExtraBold : Font.DemiBold
                onLinkActivated: link => block.linkActivated(link)

                StickerTextResources {
                    document: text.textDocument
                    text: block.html
                }
                HoverHandler {
                    cursorShape: text.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
                }
            }
        }
    }

    Component {
        id: codeBlock

        CodeBlockView {
            code: block.code
        }
    }

    Component {
        id: imageBlock

        ArticleImage {
            address: block.image
            alt: block.alt
            frameColor: block.cardColor
        }
    }

    Component {
        id: ruleBlock

        Item {
            height: 17
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: Theme.palette.outline
            }
        }
    }

    Component {
        id: tableBlock

        // Wider tables scroll sideways within the body.
        Flickable {
            id: table
            height: tableText.height + (scrollBar.visible ? 10 : 0)
            contentWidth: tableText.width
            contentHeight: tableText.height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentWidth > width
            clip: true
            Accessible.role: Accessible.StaticText
            Accessible.name: tableText.getText(0, tableText.length).replace(/\uFFFC/g, "").trim()
            ScrollBar.horizontal: ScrollBar {
                id: scrollBar
                policy: table.contentWidth > table.width ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }

            TextEdit {
                id: tableText
                objectName: "richTable"
                width: Math.max(implicitWidth, 1)
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.RichText
                text: block.html
                color: Theme.colorScheme.onSurface
                selectionColor: Qt.rgba(Theme.colorScheme.primary.r, Theme.colorScheme.primary.g, Theme.colorScheme.primary.b, 0.3)
                selectedTextColor: color
                font.pixelSize: 14
                onLinkActivated: link => block.linkActivated(link)

                StickerTextResources {
                    document: tableText.textDocument
                    text: block.html
                }
                HoverHandler {
                    cursorShape: tableText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
                }
            }
        }
    }
}
