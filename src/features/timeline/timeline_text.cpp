/*
 * Builds the short texts on the timeline's cards: relative times, excerpts, kind labels and mark
 * counts. The functions are static and keep no state, so a text depends on nothing but the
 * arguments, the clock being one of them, and on the local time zone for dates.
 */
#include "features/timeline/timeline_text.h"

#include "core/common/value_converters.h"

TimelineText::TimelineText(QObject *parent) : QObject(parent) {}

QString TimelineText::timelineTime(const std::optional<QDateTime> &time, const Clock &clock)
{
    if (!time || !time->isValid())
        return QStringLiteral("刚刚");
    // Whole-number division cuts the rest off throughout: 5400 seconds is 1 hour ago, not 2. A
    // time in the future gives a negative number and falls under the first limit.
    const qint64 seconds = (clock.nowMsecsSinceEpoch() - time->toMSecsSinceEpoch()) / 1000;
    if (seconds < 60)
        return QStringLiteral("刚刚");
    if (seconds < 3600)
        return QStringLiteral("%1 分钟前").arg(seconds / 60);
    if (seconds < 86400)
        return QStringLiteral("%1 小时前").arg(seconds / 3600);
    // At 6 days and 23 hours this still says 6 days; from exactly 7 days (604800 seconds) on, the
    // date is shown.
    if (seconds < 7 * 86400)
        return QStringLiteral("%1 天前").arg(seconds / 86400);
    const QDate date = time->toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString TimelineText::latestExcerpt(const LatestKelvuItem &item)
{
    // One pass: a tag ("<" up to the next ">") counts as a blank, and every run of blanks becomes one. A "<"
    // without a later ">" is text, and so is everything after it.
    const QString &content = item.content();
    QString text;
    text.reserve(content.size());
    bool pendingBlank = false;
    qsizetype i = 0;
    const qsizetype size = content.size();
    // Looked up once, so that a "<" with no ">" after it needs no search through the rest of the
    // text. It is -1 when there is none, and no "<" then counts as a tag.
    qsizetype lastClose = content.lastIndexOf(QLatin1Char('>'));
    while (i < size) {
        const QChar c = content.at(i);
        if (c == u'<' && lastClose > i) {
            // The test above guarantees a match; a failed search would give -1 and send i back to
            // 0, looping forever.
            i = content.indexOf(QLatin1Char('>'), i) + 1;
            pendingBlank = true;
            continue;
        }
        ++i;
        if (isTrimmedSpace(c.unicode())) {
            pendingBlank = true;
            continue;
        }
        // The blank is written just before the next visible character, which keeps blanks off both
        // ends: "<p>a</p> <b>b</b>" becomes "a b".
        if (pendingBlank && !text.isEmpty())
            text.append(QLatin1Char(' '));
        pendingBlank = false;
        text.append(c);
    }
    return text;
}

QString TimelineText::latestHeadline(const LatestKelvuItem &item)
{
    return item.title().isEmpty() ? latestExcerpt(item) : item.title();
}

QString TimelineText::latestKind(const LatestKelvuItem &item)
{
    // Video is tested first, so it wins should an item answer yes to both.
    if (item.isVideo())
        return QStringLiteral("视频");
    if (item.isArticle())
        return QStringLiteral("文章");
    return QStringLiteral("动态");
}

QString TimelineText::latestFlag(const LatestKelvuItem &item)
{
    // The empty text stands for no flag. With 2 marks the count reads 2/5, prefixed if one is the
    // member's own.
    if (item.markCount() <= 0)
        return {};
    const QString count = QStringLiteral("已有 %1/5 位喵友标记此帖子").arg(item.markCount());
    return item.markedByMe() ? QStringLiteral("我已标记 · ") + count : count;
}

QString TimelineText::latestFolded(const LatestKelvuItem &item)
{
    return QStringLiteral("该帖子已被你折叠（不友好标记，%1/5 位喵友已标记）").arg(item.markCount());
}

QString TimelineText::feedType(int type)
{
    if (type == 3)
        return QStringLiteral("动态");
    return type == 1 ? QStringLiteral("视频") : QStringLiteral("文章");
}

QString TimelineText::latestCounts(const LatestKelvuItem &item)
{
    return QStringLiteral("%1 赞 · %2 评论 · %3 浏览").arg(item.likeCount()).arg(item.commentCount()).arg(item.viewCount());
}
