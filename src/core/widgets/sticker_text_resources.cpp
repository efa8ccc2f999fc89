/*
 * Supplies a rich text document with the images of its stickers. A new document or text runs
 * supply(), which takes the codes out of the markup, registers a placeholder for a code not asked
 * for yet and starts a detached load; when that ends, the image replaces the placeholder and
 * redraw() touches the places showing it. m_asked ties the runs together: it keeps a code from
 * being loaded twice for one document.
 */
#include "core/widgets/sticker_text_resources.h"

#include "core/common/detached_task.h"
#include "core/widgets/sticker_image_provider.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The text edit redraws only the parts its document reports as changed; a new resource is no change, so each
// place showing the image has its own format set again.
void redraw(QTextDocument *document, const QUrl &source)
{
    // An image fragment keeps its address as the format's name, so the match is on the text form
    // of the URL.
    const QString name = source.toString();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat() || format.toImageFormat().name() != name)
                continue;
            QTextCursor cursor(document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

} // namespace

StickerTextResources::StickerTextResources(QObject *parent) : QObject(parent) {}

void StickerTextResources::setDocument(QQuickTextDocument *document)
{
    if (document == m_document)
        return;
    m_document = document;
    // The codes were given to the old document. Without this the new one would get neither
    // placeholder nor image for them.
    m_asked.clear();
    Q_EMIT documentChanged();
    supply();
}

void StickerTextResources::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    supply();
}

QStringList StickerTextResources::stickerCodes(const QString &styledText)
{
    // The address of an empty code is what comes before the code in a sticker's address; sources
    // that start otherwise are ordinary images and are skipped.
    const QString prefix = StickerImageProvider::sourceFor(QString()).toString(QUrl::FullyEncoded);
    static const QRegularExpression source(QStringLiteral("src=\"([^\"]*)\""));
    QStringList codes;
    for (const QRegularExpressionMatch &match : source.globalMatch(styledText)) {
        const QString address = match.captured(1);
        if (!address.startsWith(prefix))
            continue;
        // What follows the prefix is the percent-encoded code: "%E7%AC%91" gives "笑".
        const QString code = QUrl::fromPercentEncoding(address.mid(prefix.size()).toUtf8());
        if (!code.isEmpty() && !codes.contains(code))
            codes.append(code);
    }
    return codes;
}

void StickerTextResources::supply()
{
    // The text may be set before the document; setDocument() then makes up for this run.
    if (!m_document)
        return;
    QTextDocument *document = m_document->textDocument();
    const QSize size(StickerImageProvider::maxEdge, StickerImageProvider::maxEdge);
    for (const QString &code : stickerCodes(m_text)) {
        if (m_asked.contains(code))
            continue;
        // Marked before the load starts, so a text change during the wait does not start a second
        // one.
        m_asked.insert(code);
        const QUrl source = StickerImageProvider::sourceFor(code);
        document->addResource(QTextDocument::ImageResource, source, StickerImageProvider::placeholder(size));
        // The lambda captures nothing and takes its values as parameters: those live in the
        // coroutine's frame, while captures would vanish with the closure at the first wait.
        startDetached([](QPointer<StickerTextResources> self, QString code, QUrl source, QSize size) -> QCoro::Task<> {
            QCoro::Task<QImage> loading = StickerImageProvider::image(code, size);
            const QImage image = co_await std::move(loading);
            // This object or the document may have gone during the load.
            if (!self || !self->m_document)
                co_return;
            QTextDocument *document = self->m_document->textDocument();
            document->addResource(QTextDocument::ImageResource, source, image);
            redraw(document, source);
        }(this, code, source, size));
    }
}
