/*
 * Checks the strings that a timeline card shows, calling TimelineText directly without a window or
 * a service. The time cases subtract an offset from a fixed moment and hand the same moment over
 * as the clock, so the results do not depend on the day of the run. The excerpt, headline and mark
 * cases build a small LatestKelvuItem through itemWith and compare whole strings. The _data slots
 * fill the rows that Qt Test feeds to the slot of the same name.
 */
#include "features/timeline/timeline_text.h"
#include "support/test_main.h"

namespace {

// Tuesday 2024-05-07 12:00 in the pinned zone.
const QDateTime now(QDate(2024, 5, 7), QTime(12, 0), Qt::LocalTime);

LatestKelvuItem itemWith(const QString &title, const QString &content, qint64 marks = 0, bool mine = false)
{
    LatestKelvuItem::Fields fields;
    fields.id = 7;
    fields.title = title;
    fields.content = content;
    fields.markCount = marks;
    fields.markedByMe = mine;
    return LatestKelvuItem(fields);
}

} // namespace

// The card texts of the timeline tab: relative times by an injected clock, and the latest items' excerpt,
// headline and mark lines.
class TestTimelineText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void relativeTime_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        // The rows sit on both sides of the limits, and a part of a unit is dropped: 23 h 59 min
        // is still 23 hours, 24 h is 1 day. From 7 days on the date replaces the count, as
        // 2024-05-07 less 7 days is 2024-04-30. A time in the future reads like one just past.
        QTest::newRow("59 s") << qint64(59) << QStringLiteral("刚刚");
        QTest::newRow("60 s") << qint64(60) << QStringLiteral("1 分钟前");
        QTest::newRow("59 min") << qint64(59 * 60) << QStringLiteral("59 分钟前");
        QTest::newRow("60 min") << qint64(3600) << QStringLiteral("1 小时前");
        QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 59 * 60) << QStringLiteral("23 小时前");
        QTest::newRow("24 h") << qint64(86400) << QStringLiteral("1 天前");
        QTest::newRow("6 d 23 h") << qint64(6 * 86400 + 23 * 3600) << QStringLiteral("6 天前");
        QTest::newRow("7 d") << qint64(7 * 86400) << QStringLiteral("2024-04-30");
        QTest::newRow("a year") << qint64(400 * 86400) << QStringLiteral("2023-04-03");
        QTest::newRow("future") << qint64(-3600) << QStringLiteral("刚刚");
    }
    void relativeTime()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        const ManualClock clock(now.toMSecsSinceEpoch());
        QCOMPARE(TimelineText::timelineTime(now.addSecs(-secondsAgo), clock), expected);
    }

    // The date is the local one: 23:30 UTC on 2024-04-29 is already the 30th in the pinned zone.
    void anOldTimeShowsItsLocalDate()
    {
        const ManualClock clock(now.toMSecsSinceEpoch());
        // Formatted in UTC this moment would read 2024-04-29, so the expected string holds only if
        // the time is converted to local time first. A missing time is treated like a fresh one.
        const QDateTime utc(QDate(2024, 4, 29), QTime(23, 30), Qt::UTC);
        QCOMPARE(TimelineText::timelineTime(utc, clock), QStringLiteral("2024-04-30"));
        QCOMPARE(TimelineText::timelineTime(std::nullopt, clock), QStringLiteral("刚刚"));
    }

    void excerpt_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("今天的番剧") << QStringLiteral("今天的番剧");
        // A tag becomes a blank instead of vanishing, so the two paragraphs do not run together.
        // The two blanks between them then shrink to one, and those at the ends are cut.
        QTest::newRow("tags become blanks") << QStringLiteral("<p>第一段</p><p>第二段</p>") << QStringLiteral("第一段 第二段");
        QTest::newRow("tags only") << QStringLiteral("<p><br/></p> <div></div>") << QString();
        QTest::newRow("blank runs") << QStringLiteral("  一 \t\n 二\r\n\n三  ") << QStringLiteral("一 二 三");
        QTest::newRow("ideographic space") << QStringLiteral("\u3000\u3000正文\u3000\u3000结尾\u3000")
                                           << QStringLiteral("正文 结尾");
        QTest::newRow("no-break and bom") << QStringLiteral("\u00A0甲\uFEFF\u00A0乙") << QStringLiteral("甲 乙");
        QTest::newRow("a lone <") << QStringLiteral("1 < 2 且 3 <4") << QStringLiteral("1 < 2 且 3 <4");
        // A tag reaches from a < to the next >, so the stray < before b and the i tag go as one
        // piece, leaving a and c with a single blank. In the row above no > follows, so both <
        // stay.
        QTest::newRow("< before a tag") << QStringLiteral("a <b <i>c</i>") << QStringLiteral("a c");
        QTest::newRow("attributes") << QStringLiteral("<a href=\"x\">链接</a>") << QStringLiteral("链接");
    }
    void excerpt()
    {
        QFETCH(QString, content);
        QFETCH(QString, expected);
        QCOMPARE(TimelineText::latestExcerpt(itemWith(QString(), content)), expected);
    }

    void headlineFallsBackToTheExcerpt()
    {
        QCOMPARE(TimelineText::latestHeadline(itemWith(QStringLiteral("标题"), QStringLiteral("<p>正文</p>"))),
                 QStringLiteral("标题"));
        QCOMPARE(TimelineText::latestHeadline(itemWith(QString(), QStringLiteral("<p>正文</p>"))), QStringLiteral("正文"));
        // Nothing is left of a blank paragraph, so an item with neither title nor text has an
        // empty headline.
        QCOMPARE(TimelineText::latestHeadline(itemWith(QString(), QStringLiteral("<p> </p>"))), QString());
    }

    void markLines_data()
    {
        QTest::addColumn<qint64>("marks");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>("flag");
        // The count decides first: with no marks there is no flag line, even if the item says the
        // member marked it. The folded line has no such case and reads 0/5 here.
        QTest::newRow("none, mine") << qint64(0) << true << QString();
        QTest::newRow("others") << qint64(2) << false << QStringLiteral("已有 2/5 位喵友标记此帖子");
        QTest::newRow("mine") << qint64(3) << true << QStringLiteral("我已标记 · 已有 3/5 位喵友标记此帖子");
    }
    void markLines()
    {
        QFETCH(qint64, marks);
        QFETCH(bool, mine);
        QFETCH(QString, flag);
        const LatestKelvuItem item = itemWith(QString(), QString(), marks, mine);
        QCOMPARE(TimelineText::latestFlag(item), flag);
        QCOMPARE(TimelineText::latestFolded(item),
                 QStringLiteral("该帖子已被你折叠（不友好标记，%1/5 位喵友已标记）").arg(marks));
    }
};

KELVU_TEST_MAIN(TestTimelineText)
#include "tst_timeline_text.moc"
