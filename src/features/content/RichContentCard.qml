import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The body of an article or a feed post on its card: the raw body (Quill, HTML or Markdown) drawn block by
// block, once it has converted (a busy indicator until then). A tapped link goes to openLink with its
// address; without one (the submission editor's preview) the address is copied and "链接已复制" shown. Every
// block builds at once: for a long body in a list, show the body's rows in the list itself (see
// ArticleDetailPage).
Item {
    id: card

    property string content
    property real inset: 16
    // function(address); none copies the address instead.
    property var openLink: null

    readonly property alias body: body
    readonly property bool empty: body.empty && !body.converting
    // Converting a body that shows nothing yet.
    readonly property bool loading: body.converting && body.count === 0

    implicitHeight: loading ? loadingCard.height : empty ? emptyCard.height : column.height

    RichContentModel {
        id: body
        content: card.content
        linkColor: Theme.colorScheme.primary
        codeBackground: Theme.palette.softFill
    }

    ClipboardWriter {
        id: writer
        onCopied: NoticeHost.show("链接已复制")
        onFailed: notice => NoticeHost.show(notice)
    }

    function activateLink(row, href) {
        const address = body.linkAddress(row, href)
        if (address === "")
            return
        if (card.openLink)
            card.openLink(address)
        else
            writer.copy(address)
    }

    Column {
        id: column
        width: parent.width
        visible: !card.empty && !card.loading

        Repeater {
            model: body

            RichBlockView {
                required property int index
                required property var model
                width: column.width
                inset: card.inset
                blockKind: model.blockKind
                level: model.level
                quoteDepth: model.quoteDepth
                listDepth: model.listDepth
                marker: model.marker
                html: model.html
                code: model.code
                image: model.image
                alt: model.alt
                columns: model.columns
                headerRow: model.headerRow
                cells: model.cells
                bodyFirst: model.bodyFirst
                bodyLast: model.bodyLast
                onLinkActivated: href => card.activateLink(index, href)
            }
        }
    }

    Rectangle {
        id: loadingCard
        visible: card.loading
        width: parent.width
        height: 96
        radius: 16
        color: Theme.colorScheme.surface

        BusyIndicator {
            objectName: "richContentLoading"
            anchors.centerIn: parent
            running: card.loading
        }
    }

    Rectangle {
        id: emptyCard
        visible: card.empty
        width: parent.width
        height: emptyText.implicitHeight + 2 * card.inset
        radius: 16
        color: Theme.colorScheme.surface

        Label {
            id: emptyText
            objectName: "richContentEmpty"
            x: card.inset
            y: card.inset
            width: parent.width - 2 * card.inset
            text: "正文暂无可展示内容"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.palette.muted
            font.pixelSize: 16
        }
    }
}
