#include "features/content/export/comment_collector.h"

#include "app/app_controller.h"
#include "core/common/value_converters.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

QString displayName(const QString &userName)
{
    const QString name = trimmedText(userName);
    return name.isEmpty() ? QStringLiteral("匿名用户") : name;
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
    static const QRegularExpression imageLink(QStringLiteral("!\\[[^\\]]*\\]\\((?:https?://[^\\s)]+)\\)"));
    static const QRegularExpression blankRuns(QStringLiteral("\\n{3,}"));
    ArticleExportComment copy = comment;
    copy.content.remove(imageLink);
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
    QString out;
    for (const CommentSpan &span : comment.spans()) {
        if (span.isSticker())
            out += u'[' + span.stickerKey() + u']';
        else if (span.isMention())
            out += u'@' + span.mentionName();
        else
            out += span.text();
    }
    // The runs are trimmed as a whole: a blank before a mention belongs to the text.
    out = withoutTrailingSpace(out);
    for (const QString &image : comment.images())
        out += QStringLiteral("\n\n![评论图片](") + image + u')';
    return trimmedText(out);
}

QString buildCommentsMarkdown(const QList<ArticleExportComment> &comments)
{
    if (comments.isEmpty())
        return {};
    QString out = QStringLiteral("---\n\n## 评论\n\n");
    int number = 0;
    for (const ArticleExportComment &comment : comments) {
        out += QStringLiteral("### 评论 %1 · ").arg(++number) + displayName(comment.userName) + QStringLiteral("\n\n");
        if (const QString content = trimmedText(comment.content); !content.isEmpty())
            out += content + QStringLiteral("\n\n");
        if (comment.createdAt)
            out += formatExportDate(*comment.createdAt) + QStringLiteral("\n\n");
        for (const ArticleExportComment &reply : comment.replies) {
            QString content = trimmedText(reply.content);
            if (content.isEmpty())
                continue;
            content.replace(u'\n', QStringLiteral("\n> "));
            out += QStringLiteral("> ") + displayName(reply.userName) + QStringLiteral("：") + content;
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
