import QtQuick
import QtQuick.Controls.Material
import Kelvu

// Comment runs as one flowing text: stickers inline, mentions as a bold "@" and the name, and the web
// addresses and "kx" numbers of the text as links. A tap on a link opens it through openLink; a long press
// copies the link's shown text.
//     ContentSpans { spans: comment.runs; stickerSize: 26; onOpenLink: address => ContentLinkHandler.openContentLink(controller, address) }
Text {
    id: spansText

    // CommentSpan records (or maps with text, stickerKey and mentionName).
    property var spans: []
    property int stickerSize: 26

    signal openLink(string address)
    // A long press that hit no link, for a holder that copies the whole text.
    signal heldOutsideLinks()

    objectName: "contentSpans"
    textFormat: Text.StyledText
    text: styled.styledText
    wrapMode: Text.Wrap
    color: Theme.palette.muted
    linkColor: Theme.colorScheme.primary
    lineHeight: 1.4
    font.pixelSize: 14

    StyledSpans {
        id: styled
        spans: spansText.spans
        stickerSize: spansText.stickerSize
        mentionColor: Qt.colorEqual(spansText.color, "white") ? "white" : Theme.colorScheme.primary
        linkColor: Theme.colorScheme.primary
    }

    ClipboardWriter {
        id: writer
        onCopied: NoticeHost.show("链接已复制")
        onFailed: notice => NoticeHost.show(notice)
    }

    TapHandler {
        id: tap
        onTapped: eventPoint => {
            const address = styled.linkAddress(spansText.linkAt(eventPoint.position.x, eventPoint.position.y))
            if (address !== "")
                spansText.openLink(address)
        }
        onLongPressed: {
            const shown = styled.linkDisplayText(spansText.linkAt(tap.point.position.x, tap.point.position.y))
            if (shown !== "")
                writer.copy(shown)
            else
                spansText.heldOutsideLinks()
        }
    }
    HoverHandler {
        cursorShape: spansText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
