#include "features/content/export/comment_collector.h"

#include "app/controller/app_controller.h"
#include "core/common/value_converters.h"
#include "features/content/export/markdown_exporter.h"
#include "features/content/markdown_writer.h"
#include "features/content/rich_content_normalizer.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

bool opensHtml(QChar next)
{
    const char16_t c = next.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'/' || c == u'!' || c == u'?';
}

// Three or more backticks or tildes from the index on.
bool fenceAt(QStringView text, qsizetype index)
{
    const QChar mark = text[index];
    qsizetype end = index;
    while (end < text.size() && text[end] == mark)
        ++end;
    return end - index >= 3;
}

// The Markdown of a comment's own text and names: our markup as it is, their text through the body's escaping
// (no link, image, reference definition or autolink of its own) and, beyond it, without HTML tags, which a
// Markdown viewer would show as tags, and without code fences, which would take in the rest of the file.
class CommentMarkdown
{
public:
    explicit CommentMarkdown(bool lineStart) : m_lineStart(lineStart) {}

    void markup(QStringView text)
    {
        m_out.markup(text);
        m_lineStart = text.endsWith(u'\n');
        m_backslashes = 0;
    }

    // The whole of a run of text at once: what is escaped depends on the character after.
    void text(QStringView text)
    {
        QString lines = text.toString();
        // The parser also ends lines at "\r": a reply's line would lose its quote marks.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines.replace(u'\r', u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QChar c = lines[i];
            const bool escaped = m_backslashes % 2 == 1;
            const bool tag = c == u'<' && i + 1 < lines.size() && opensHtml(lines[i + 1]);
            const bool fence = m_lineStart && (c == u'`' || c == u'~') && fenceAt(lines, i);
            if (!escaped && (tag || fence))
                m_out.text(u"\\");
            m_out.text(QStringView(lines).sliced(i, 1));
            m_backslashes = c == u'\\' ? m_backslashes + 1 : 0;
            if (c == u'\n')
                m_lineStart = true;
            else if (!isTrimmedSpace(c.unicode()))
                m_lineStart = false;
        }
    }

    QString take() { return m_out.take(); }

private:
    MarkdownText m_out{true};
    bool m_lineStart;
    qsizetype m_backslashes = 0; // those that end the text so far
};

// A name stands on one line, inside our heading or at the start of our quote's line.
QString nameMarkdown(const QString &userName, bool lineStart)
{
    QString name = trimmedText(userName);
    if (name.isEmpty())
        return QStringLiteral("匿名用户");
    static const QRegularExpression lineEnds(QStringLiteral("[\r\n]+"));
    name.replace(lineEnds, QStringLiteral(" "));
    CommentMarkdown out(lineStart);
    out.text(name);
    return out.take();
}

QString withoutTrailingSpace(QString text)
{
    while (!text.isEmpty() && isTrimmedSpace(text.back().unicode()))
        text.chop(1);
    return text;
}

ArticleExportComment exportComment(const CommunityComment &comment, QList<ArticleExportComment> replies = {})
{
    return ArticleExportComment{comment.userName(), commentContentMarkdown(comment), comment.createdAt(),
                                std::move(replies)};
}

ArticleExportComment withoutImages(const ArticleExportComment &comment)
{
    static const QRegularExpression imageLink(
        QStringLiteral("!\\[(?:[^\\[\\]\\\\]|\\\\.)*\\]\\((?:https?://[^\\s)]+)\\)"));
    static const QRegularExpression blankRuns(QStringLiteral("\\n{3,}"));
    ArticleExportComment copy = comment;
    const QList<QRegularExpressionMatch> images = unescapedMatches(imageLink, comment.content);
    for (auto image = images.crbegin(); image != images.crend(); ++image)
        copy.content.remove(image->capturedStart(), image->capturedLength());
    copy.content.replace(blankRuns, QStringLiteral("\n\n"));
    copy.content = trimmedText(copy.content);
    copy.replies = textOnlyComments(comment.replies);
    return copy;
}

} // namespace

QString formatExportDate(const QDateTime &dateTime)
{
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString commentContentMarkdown(const CommunityComment &comment)
{
    // A comment's text begins a line of the block.
    CommentMarkdown runs(true);
    QString text; // adjacent text runs, written as one
    const auto writeText = [&] {
        runs.text(text);
        text.clear();
    };
    for (const CommentSpan &span : comment.spans()) {
        if (!span.isSticker() && !span.isMention()) {
            text += span.text();
            continue;
        }
        writeText();
        if (span.isSticker()) {
            runs.markup(u"[");
            runs.text(span.stickerKey());
            // As text, so that a "(" or ":" after it is escaped: the code makes no link with what follows.
            runs.text(u"]");
        } else {
            runs.markup(u"@");
            runs.text(span.mentionName());
        }
    }
    writeText();
    // The runs are trimmed as a whole: a blank before a mention belongs to the text.
    QString out = withoutTrailingSpace(runs.take());
    for (const QString &image : comment.images()) {
        if (const std::optional<QUrl> address = safeHttpUri(image))
            out += QStringLiteral("\n\n![评论图片](") + markdownAddress(*address) + u')';
    }
    return trimmedText(out);
}

QString buildCommentsMarkdown(const QList<ArticleExportComment> &comments)
{
    if (comments.isEmpty())
        return {};
    QString out = QStringLiteral("---\n\n## 评论\n\n");
    int number = 0;
    for (const ArticleExportComment &comment : comments) {
        out += QStringLiteral("### 评论 %1 · ").arg(++number) + nameMarkdown(comment.userName, false) + QStringLiteral("\n\n");
        if (const QString content = trimmedText(comment.content); !content.isEmpty())
            out += content + QStringLiteral("\n\n");
        if (comment.createdAt)
            out += formatExportDate(*comment.createdAt) + QStringLiteral("\n\n");
        for (const ArticleExportComment &reply : comment.replies) {
            QString content = trimmedText(reply.content);
            if (content.isEmpty())
                continue;
            content.replace(u'\n', QStringLiteral("\n> "));
            out += QStringLiteral("> ") + nameMarkdown(reply.userName, true) + QStringLiteral("：") + content;
            if (reply.createdAt)
                out += QStringLiteral("（") + formatExportDate(*reply.createdAt) + QStringLiteral("）");
            out += QStringLiteral("\n\n");
        }
    }
    return withoutTrailingSpace(out);
}

QList<ArticleExportComment> textOnlyComments(const QList<ArticleExportComment> &comments)
{
    QList<ArticleExportComment> out;
    out.reserve(comments.size());
    for (const ArticleExportComment &comment : comments)
        out.append(withoutImages(comment));
    return out;
}

QCoro::Task<QList<CommunityComment>> ArticleCommentCollector::fetchAllCommentPages(PageFetcher fetchPage)
{
    QList<CommunityComment> all;
    for (int page = 1; page <= maxPages; ++page) {
        QCoro::Task<QList<CommunityComment>> request = fetchPage(page);
        const QList<CommunityComment> items = co_await std::move(request);
        if (items.isEmpty())
            break;
        all.append(items);
    }
    co_return all;
}

QCoro::Task<QList<ArticleExportComment>> ArticleCommentCollector::collect(qint64 areaId, AppController &controller)
{
    // The collection may outlive the page that asked; the controller is checked before every request.
    QPointer<AppController> guard(&controller);
    auto live = [guard]() -> AppController & {
        if (!guard)
            throw KelvuError(QStringLiteral("评论加载已中断"));
        return *guard;
    };
    QCoro::Task<QList<CommunityComment>> topLevel =
        fetchAllCommentPages([live, areaId](int page) { return live().comments(areaId, page); });
    const QList<CommunityComment> comments = co_await std::move(topLevel);
    QList<ArticleExportComment> out;
    for (const CommunityComment &comment : comments) {
        QList<ArticleExportComment> replies;
        if (comment.replyCount() >= 1) {
            const qint64 commentId = comment.id();
            QCoro::Task<QList<CommunityComment>> replyPages = fetchAllCommentPages(
                [live, commentId](int page) { return live().commentReplies(commentId, page); });
            const QList<CommunityComment> replyItems = co_await std::move(replyPages);
            for (const CommunityComment &reply : replyItems)
                replies.append(exportComment(reply));
        }
        out.append(exportComment(comment, std::move(replies)));
    }
    co_return out;
}
