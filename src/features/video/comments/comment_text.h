#pragma once

#include "features/home/records/community_comment.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The shown replies followed by the page's replies not seen yet; the first of two equal ids wins, inside
// the page too.
QList<CommunityComment> mergeCommentReplyPages(const QList<CommunityComment> &existing,
                                               const QList<CommunityComment> &incoming);
QList<CommunityComment> removeCommentReply(const QList<CommunityComment> &replies, qint64 id);
// The reply dialog's lead-in with a mention token of the author replied to.
QString commentReplyInitialText(qint64 userId, const QString &name);
// A mention token of the input's syntax; a "]" in the name would end the token early, so it goes.
QString mentionToken(const QString &id, const QString &name);
// The local date as 2024-03-07; "" without a time.
QString formatDate(const std::optional<QDateTime> &time);
