/*
 * Stateless text builders for QML cards: the two composed lines are assembled from the small
 * helpers, so fallbacks and number format stay the same in each.
 */
#include "shared_ui/card_text.h"

CardText::CardText(QObject *parent) : QObject(parent) {}

QString CardText::author(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("Kelvu 用户") : name;
}

QString CardText::kind(int type)
{
    return type == ContentPreview::videoType ? QStringLiteral("视频") : QStringLiteral("文章");
}

QString CardText::count(qint64 value)
{
    return QString::number(value);
}

QString CardText::rankingCounts(const ContentPreview &card)
{
    return count(card.likeCount()) + QStringLiteral(" 赞 · ") + count(card.commentCount())
        + QStringLiteral(" 评论 · ") + count(card.viewCount()) + QStringLiteral(" 浏览");
}

QString CardText::tagMeta(const ContentPreview &card)
{
    // A video without an author name, with 5 likes and 70 views, gives "视频 · Kelvu 用户 · 5 赞 · 70
    // 浏览".
    return kind(card.type()) + QStringLiteral(" · ") + author(card.authorName()) + QStringLiteral(" · ")
        + count(card.likeCount()) + QStringLiteral(" 赞 · ") + count(card.viewCount()) + QStringLiteral(" 浏览");
}
