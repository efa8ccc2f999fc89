/*
 * Turns an article's rich content into one Markdown file whose pictures lie beside it. Text work
 * (normalizing, joining comments and footer, collecting addresses, rewriting) goes through
 * ConversionWorker; the downloads run between collecting and rewriting. ImageScan decides what
 * counts as an image for both extractImageUrls and replaceImageUrls, so an address that was
 * collected is found again when the text is rewritten. The address map joins the two: successful
 * downloads fill it, and an address missing from it keeps its web form. The .md file is written
 * last, into a folder emptied beforehand.
 */
#include "features/content/export/markdown_exporter.h"

#include "features/content/conversion_worker.h"
#include "features/content/export/comment_collector.h"
#include "features/content/export/image_downloader.h"
#include "features/content/rich_content_normalizer.h"
#include "core/common/value_converters.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <optional>

namespace {

// Counts the unbroken run of backslashes just before the index, since they escape each other in
// pairs: after one or three the character is escaped, after two it is not. The test against 0
// stops the run at the start of the text.
bool escapedAt(QStringView text, qsizetype index)
{
    qsizetype backslashes = 0;
    while (index - backslashes > 0 && text.at(index - backslashes - 1) == u'\\')
        ++backslashes;
    return backslashes % 2 == 1;
}

// The images as a Markdown reader takes them: "![alt](address)" with an http(s) address, blanks allowed
// around it, and no bracket in the alt text that a backslash does not escape ("![a\\](…)" is no image, and the
// writers escape the brackets of outside text just so). One walk over the text whatever it holds: a hostile
// body of pictures that never close would otherwise be read again from every one of them.
class ImageScan
{
public:
    struct Image
    {
        // The index of the "!"; end is one past the closing ")", so end - start is the length of
        // the whole image. Both views point into the scanned text.
        qsizetype start;
        qsizetype end;
        QStringView alt;
        QStringView address;
    };

    // Keeps a view and no copy, so the text must outlive the scan and every Image taken from it,
    // and must not change meanwhile.
    explicit ImageScan(QStringView text) : m_text(text) {}

    // The next image from where the last ended, none at the end of the text. Those a backslash escapes are
    // text; the search goes on from the character after their "!".
    std::optional<Image> next()
    {
        while (m_from + 1 < m_text.size()) {
            const qsizetype start = m_text.indexOf(QStringLiteral("!["), m_from);
            if (start < 0)
                break;
            // Moved on before the candidate is judged, so a refused one cannot be found again and
            // the loop always advances. Only an accepted image moves the position past its whole
            // length.
            m_from = start + 1;
            std::optional<Image> image = imageAt(start);
            if (!image || escapedAt(m_text, start))
                continue;
            m_from = image->end;
            return image;
        }
        // Left at the end, so a further call returns none without searching again.
        m_from = m_text.size();
        return std::nullopt;
    }

private:
    static bool blank(QChar c)
    {
        // ASCII blanks only; a no-break space counts as part of an address.
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    }

    // Letters as the regular expression engine compares them without case in Unicode mode: "s" also
    // matches the long s.
    static bool letter(QChar c, char16_t lower)
    {
        return c.unicode() == lower || c.unicode() == lower - 32 || (lower == u's' && c.unicode() == 0x017F);
    }

    qsizetype scheme(qsizetype at) const
    {
        const auto is = [&](qsizetype i, char16_t lower) { return i < m_text.size() && letter(m_text.at(i), lower); };
        if (!is(at, u'h') || !is(at + 1, u't') || !is(at + 2, u't') || !is(at + 3, u'p'))
            return -1;
        qsizetype i = at + 4;
        if (is(i, u's'))
            ++i;
        if (i + 2 < m_text.size() && m_text.at(i) == u':' && m_text.at(i + 1) == u'/' && m_text.at(i + 2) == u'/')
            return i + 3;
        return -1;
    }

    std::optional<Image> imageAt(qsizetype start)
    {
        const qsizetype size = m_text.size();
        // The alt text ends at the first bracket outside an escape; a backslash before a line break or the end
        // escapes nothing and ends it too.
        qsizetype i = start + 2;
        while (i < size) {
            const QChar c = m_text.at(i);
            if (c == u'[' || c == u']')
                break;
            if (c == u'\\') {
                if (i + 1 >= size || m_text.at(i + 1) == u'\n')
                    return std::nullopt;
                // Steps over the backslash together with what it escapes, so "a\]b" stays one alt
                // text.
                i += 2;
            } else {
                ++i;
            }
        }
        // Also refuses the two other ways out of the loop: the end of the text, and a "[" inside
        // the alt text.
        if (i + 1 >= size || m_text.at(i) != u']' || m_text.at(i + 1) != u'(')
            return std::nullopt;
        const qsizetype altEnd = i;
        i += 2;
        while (i < size && blank(m_text.at(i)))
            ++i;
        const qsizetype addressStart = i;
        const qsizetype addressBody = scheme(addressStart);
        if (addressBody < 0)
            return std::nullopt;
        // Every image whose address starts inside one run of address characters ends with that run, so the
        // run is read once, however many images start inside it.
        if (addressBody >= m_runEnd) {
            // Reached only when this address body lies at or beyond the end of the remembered run;
            // before that, the stored end and close still hold.
            qsizetype end = addressBody;
            while (end < size && !blank(m_text.at(end)) && m_text.at(end) != u')')
                ++end;
            // Only blanks may stand between the address and its ")". Anything else there, such as
            // a quoted title, makes the run close nothing.
            qsizetype close = end;
            while (close < size && blank(m_text.at(close)))
                ++close;
            m_runEnd = end;
            m_runClose = close < size && m_text.at(close) == u')' ? close : -1;
        }
        if (m_runEnd == addressBody || m_runClose < 0)
            return std::nullopt;
        return Image{start, m_runClose + 1, m_text.sliced(start + 2, altEnd - start - 2),
                     m_text.sliced(addressStart, m_runEnd - addressStart)};
    }

    QStringView m_text;
    qsizetype m_from = 0;
    qsizetype m_runEnd = -1;   // where the last run of address characters read ends
    qsizetype m_runClose = -1; // the ")" closing an image there, -1 for none
};

void report(const ExportProgress &onProgress, const QString &text)
{
    if (onProgress)
        onProgress(text);
}

// Fetches the addresses one after another and returns how many failed. The referenced arguments
// must live until the task is finished, which holds because the caller awaits it; the by-value
// ones live in the coroutine itself.
QCoro::Task<int> downloadImages(QString assetsFolder, const ExportCancellation &cancellation,
                                ImageDownloader &downloader, QHash<QString, QString> &addressMap,
                                const ExportProgress &onProgress, QString prefix, QStringList addresses)
{
    int failures = 0;
    const qsizetype count = addresses.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (cancellation.cancelled())
            throw ExportCancelledException();
        const QString address = addresses.at(i);
        // The map is shared by the body's and the comments' call, so a picture in both is fetched
        // once. Failures are not in it: an address that failed for the body is tried again for the
        // comments and can count twice.
        if (addressMap.contains(address))
            continue;
        report(onProgress, QStringLiteral("正在下载图片 %1/%2").arg(i + 1).arg(count));
        // Numbered by place in the list, so "image" gives image_001 first, and a skipped address
        // leaves a gap in the numbers.
        const QString baseName = prefix + u'_' + QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        QCoro::Task<std::optional<QString>> download = downloader.download(baseName, assetsFolder, address);
        const std::optional<QString> path = co_await std::move(download);
        // A failed picture does not end the export. For the others the file name comes from the
        // returned path, and the link is relative to the folder of the .md file.
        if (!path)
            ++failures;
        else
            addressMap.insert(address, QStringLiteral("assets/") + QFileInfo(*path).fileName());
    }
    co_return failures;
}

// QSaveFile puts the content under the final name only at commit(), so a failed write leaves no
// half-written file there.
void writeText(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw ExportFileException(QStringLiteral("无法写入文件：") + path);
}

} // namespace

QList<QRegularExpressionMatch> unescapedMatches(const QRegularExpression &pattern, const QString &markdown)
{
    QList<QRegularExpressionMatch> matches;
    // The end position itself is allowed, so a pattern that can match nothing is still tried
    // there.
    for (qsizetype from = 0; from <= markdown.size();) {
        QRegularExpressionMatch match = pattern.match(markdown, from);
        if (!match.hasMatch())
            break;
        if (escapedAt(markdown, match.capturedStart())) {
            from = match.capturedStart() + 1;
            continue;
        }
        // An empty match ends where it starts; one at 5 would be found forever if the search did
        // not go on from 6.
        from = std::max(match.capturedEnd(), match.capturedStart() + 1);
        matches.append(std::move(match));
    }
    return matches;
}

QStringList extractImageUrls(const QString &markdown)
{
    QStringList addresses;
    // Views into markdown, valid because the text stays unchanged for the whole call; only the
    // addresses returned are copied.
    QSet<QStringView> seen;
    ImageScan scan(markdown);
    while (const std::optional<ImageScan::Image> image = scan.next()) {
        if (trimmedText(image->alt).startsWith(QStringLiteral("sticker:")))
            continue;
        if (!seen.contains(image->address)) {
            seen.insert(image->address);
            addresses.append(image->address.toString());
        }
    }
    return addresses;
}

QString replaceImageUrls(const QString &markdown, const QHash<QString, QString> &addressMap)
{
    if (addressMap.isEmpty())
        return markdown;
    QString out;
    qsizetype last = 0;
    ImageScan scan(markdown);
    while (const std::optional<ImageScan::Image> image = scan.next()) {
        const auto mapped = addressMap.constFind(image->address.toString());
        // Leaves last where it was, so the unmapped image is copied unchanged with the next
        // stretch of text.
        if (mapped == addressMap.constEnd())
            continue;
        out += QStringView(markdown).sliced(last, image->start - last);
        // Rebuilt from its parts: the alt text keeps its escapes, and blanks around the old
        // address are dropped.
        out += QStringLiteral("![");
        out += image->alt;
        out += QStringLiteral("](") + *mapped + u')';
        last = image->end;
    }
    out += QStringView(markdown).sliced(last);
    return out;
}

// "![sticker:smile](x): hi" becomes "[smile]\: hi". It has a pattern of its own because a
// placeholder's address may be empty or not http(s), which ImageScan refuses.
QString stickerCodesFromPlaceholders(const QString &markdown)
{
    static const QRegularExpression placeholder(QStringLiteral("!\\[sticker:([^\\]]+)\\]\\([^)]*\\)"));
    QString out;
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(markdown); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(markdown).sliced(last, match.capturedStart() - last);
        out += u'[' + match.captured(1) + u']';
        last = match.capturedEnd();
        // The placeholder's own address kept the text after it apart; the code alone would not.
        if (last < markdown.size() && (markdown.at(last) == u'(' || markdown.at(last) == u':'))
            out += u'\\';
    }
    out += QStringView(markdown).sliced(last);
    return out;
}

QString exportName(const QString &title)
{
    const QString trimmed = trimmedText(title);
    return sanitizeFileName(trimmed.isEmpty() ? QStringLiteral("kelvu_article") : trimmed);
}

QString freshWorkingFolder(const QString &workingRoot, const QString &name)
{
    const QString folder = QDir(workingRoot).filePath(name);
    // Links are removed themselves, never what they point at (removeRecursively does so below the top).
    const QFileInfo previous(folder);
    // A link or plain file is removed by itself and a real folder with its content. Where nothing
    // exists, remove() fails, but the missing entry counts as cleared.
    const bool cleared = previous.isSymLink() || !previous.isDir() ? QFile::remove(folder) || !previous.exists()
                                                                  : QDir(folder).removeRecursively();
    if (!cleared && (previous.exists() || previous.isSymLink()))
        throw ExportFileException(QStringLiteral("无法清理文件夹：") + folder);
    if (!QDir().mkpath(folder))
        throw ExportFileException(QStringLiteral("无法创建文件夹：") + folder);
    return folder;
}

QString MarkdownExporter::footer()
{
    // The rule needs the blank line that exportArticle joins blocks with: "---" directly under a
    // line of text would turn that line into a heading.
    return QStringLiteral("---\n\n"
                          "## 关于 Kelvu Client\n\n"
                          "本文由 Kelvu Client 导出。\n\n"
                          "本项目是一个由社区支持的Material Design风格的Kelvu客户端，完全开源免费无广告，请点个star吧！\n\n"
                          "项目地址：\n"
                          "https://github.com/orvane/kelvu_client");
}

// The cancellation and the downloader are held by reference across every co_await, so the caller
// keeps them alive until the task ends.
QCoro::Task<ExportResult> MarkdownExporter::exportArticle(ArticleExportData data,
                                                          const ExportCancellation &cancellation,
                                                          QList<ArticleExportComment> comments,
                                                          ImageDownloader &downloader, bool includeFooter,
                                                          ExportProgress onProgress, QString workingRoot)
{
    struct Texts
    {
        QString body;
        QString text;
        QStringList bodyImages;
        QStringList commentImages;
    };
    QFuture<Texts> converting = ConversionWorker::run(
        [content = std::move(data.content), comments = std::move(comments), includeFooter] {
            Texts texts;
            texts.body = stickerCodesFromPlaceholders(normalizeRichContent(content));
            // Decided on the body alone, so comments or a footer do not make an empty article
            // exportable. The exception is thrown after the await below.
            if (trimmedText(texts.body).isEmpty())
                return texts;
            const QString commentsBlock = buildCommentsMarkdown(comments);
            QStringList blocks{texts.body};
            if (!commentsBlock.isEmpty())
                blocks.append(commentsBlock);
            if (includeFooter)
                blocks.append(footer());
            texts.text = trimmedText(blocks.join(QStringLiteral("\n\n")));
            // Kept apart from the comments' images so that each group gets its own file name
            // prefix.
            texts.bodyImages = extractImageUrls(texts.body);
            texts.commentImages = extractImageUrls(commentsBlock);
            return texts;
        });
    Texts texts = co_await converting;
    // Must come before freshWorkingFolder, which deletes an earlier export of the same name.
    if (trimmedText(texts.body).isEmpty())
        throw ArticleExportException(QStringLiteral("文章内容为空，无法导出"));

    const QString name = exportName(data.title);
    const QString folder = freshWorkingFolder(workingRoot, name);

    QString text = std::move(texts.text);
    int failures = 0;
    if (!texts.bodyImages.isEmpty() || !texts.commentImages.isEmpty()) {
        const QString assets = QDir(folder).filePath(QStringLiteral("assets"));
        if (!QDir().mkpath(assets))
            throw ExportFileException(QStringLiteral("无法创建文件夹：") + assets);
        QHash<QString, QString> addressMap;
        QCoro::Task<int> forBody = downloadImages(assets, cancellation, downloader, addressMap, onProgress,
                                                  QStringLiteral("image"), std::move(texts.bodyImages));
        failures += co_await std::move(forBody);
        // Started only after the body's task has ended: both write to the same map, and this one
        // skips what the body already fetched.
        QCoro::Task<int> forComments = downloadImages(assets, cancellation, downloader, addressMap, onProgress,
                                                      QStringLiteral("comment_image"), std::move(texts.commentImages));
        failures += co_await std::move(forComments);
        // One pass over the joined text covers body, comments and footer alike.
        QFuture<QString> rewriting = ConversionWorker::run(
            [text = std::move(text), addressMap = std::move(addressMap)] { return replaceImageUrls(text, addressMap); });
        text = co_await rewriting;
    }
    // The last look at the flag; after it the file is written in any case.
    if (cancellation.cancelled())
        throw ExportCancelledException();

    report(onProgress, QStringLiteral("正在写入 Markdown 文件…"));
    const QString fileName = name + QStringLiteral(".md");
    const QString path = QDir(folder).filePath(fileName);
    writeText(path, text);
    // Failed images travel as a count in the result, while their links still point at the web.
    co_return ExportResult(path, fileName, QStringLiteral("text/markdown"), folder, failures);
}
