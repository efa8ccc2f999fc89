/*
 * Holds the list and text helpers for comments: merging and removing replies, building mention
 * tokens and formatting dates. They keep no state and return new values, leaving their arguments
 * as they were.
 */
#include "features/video/comments/comment_text.h"

#include <QSet>

QList<CommunityComment> mergeCommentReplyPages(const QList<CommunityComment> &existing,
                                               const QList<CommunityComment> &incoming)
{
    QList<CommunityComment> merged = existing;
    QSet<qint64> seen;
    for (const CommunityComment &reply : existing)
        seen.insert(reply.id());
    for (const CommunityComment &reply : incoming) {
        // Shown ids 1, 2 and a page of 2, 3, 3 give 1, 2, 3.
        if (seen.contains(reply.id()))
            continue;
        seen.insert(reply.id());
        merged.append(reply);
    }
    return merged;
}

QList<CommunityComment> removeCommentReply(const QList<CommunityComment> &replies, qint64 id)
{
    QList<CommunityComment> kept;
    kept.reserve(replies.size());
    for (const CommunityComment &reply : replies) {
        if (reply.id() != id)
            kept.append(reply);
    }
    return kept;
}

QString mentionToken(const QString &id, const QString &name)
{
    QString clean = name;
    clean.remove(u']');
    // Id 7 with the name "a]b" gives [@7:ab], and without an id [@ab]. Both values go into one
    // arg() call, so a "%1" inside them is not replaced in turn.
    return id.isEmpty() ? QStringLiteral("[@%1]").arg(clean) : QStringLiteral("[@%1:%2]").arg(id, clean);
}

QString commentReplyInitialText(qint64 userId, const QString &name)
{
    QString clean = name;
    clean.remove(u']');
    const QString id = userId > 0 ? QString::number(userId) : QString();
    return QStringLiteral("回复[@%1:%2]：").arg(id, clean);
}

QString formatDate(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return {};
    // Converted before the day is taken: 23:30 UTC on 2024-03-07 reads 2024-03-08 at UTC+8.
    return time->toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}
