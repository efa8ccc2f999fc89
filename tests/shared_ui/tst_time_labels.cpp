/*
 * Checks the texts that show a moment in four places: user, message, notification and account
 * labels. The first three depend on the current time, which is passed in, so the tables use a
 * fixed "now" and do not depend on the clock. One table holds the expected texts of those three
 * side by side, which shows where they part for the same moment.
 */
#include "shared_ui/time_labels.h"
#include "support/test_main.h"

#include <QTest>

// Lets the optional times be stored in the test tables, where an empty one stands for "no time".
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

// The fixed "now" of the table: 2024-05-06 15:30 local time.
QDateTime now()
{
    return QDateTime(QDate(2024, 5, 6), QTime(15, 30), Qt::LocalTime);
}

std::optional<QDateTime> before(qint64 secs)
{
    return now().addSecs(-secs);
}

std::optional<QDateTime> local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

} // namespace

class TestTimeLabels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labels_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("time");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("notify");

        // Below one minute the relative labels say "刚刚", while the message label shows the clock:
        // 15:30:00 less 59 s is 15:29:01.
        QTest::newRow("59 s") << before(59) << "刚刚" << "15:29" << "刚刚";
        QTest::newRow("61 min") << before(61 * 60) << "1 小时前" << "14:29" << "1 小时前";
        // Units are cut, not rounded: 3599 s is one second short of an hour and still gives 59
        // minutes.
        QTest::newRow("59 min") << before(59 * 60 + 59) << "59 分钟前" << "14:30" << "59 分钟前";
        QTest::newRow("25 h") << before(25 * 3600) << "1 天前" << "昨天 14:30" << "1 天前";
        // A time ahead of "now" counts as just now instead of giving a negative age.
        QTest::newRow("future") << std::optional<QDateTime>(now().addSecs(3600)) << "刚刚" << "16:30" << "刚刚";
        // At exactly 604800 s the notification label changes from an age to a date; one second
        // less, in the next row, still gives 6 days.
        QTest::newRow("exactly 7 days") << before(7 * 86400) << "7 天前" << "4-29 15:30" << "4-29 15:30";
        QTest::newRow("just under 7 days") << before(7 * 86400 - 1) << "6 天前" << "4-29 15:30" << "6 天前";
        QTest::newRow("just after midnight") << local(2024, 5, 6, 0, 1) << "15 小时前" << "00:01" << "15 小时前";
        // 15 h 31 min ago, yet yesterday for the message label, which goes by the calendar day and
        // not by elapsed hours.
        QTest::newRow("just before midnight") << local(2024, 5, 5, 23, 59) << "15 小时前" << "昨天 23:59"
                                              << "15 小时前";
        QTest::newRow("two days ago") << local(2024, 5, 4, 9, 5) << "2 天前" << "5-4 09:05" << "2 天前";
        // The user label keeps counting days, here 186. The message label adds the year and drops
        // the time, while the notification label does the opposite.
        QTest::newRow("an earlier year") << local(2023, 11, 2, 8, 0) << "186 天前" << "2023-11-2" << "11-2 08:00";
        QTest::newRow("no time") << std::optional<QDateTime>() << "刚刚" << "" << "";
    }
    void labels()
    {
        QFETCH(std::optional<QDateTime>, time);
        QFETCH(QString, user);
        QFETCH(QString, msg);
        QFETCH(QString, notify);

        QCOMPARE(TimeLabels::userTime(time, now()), user);
        QCOMPARE(TimeLabels::msgTime(time, now()), msg);
        QCOMPARE(TimeLabels::notifyTime(time, now()), notify);
    }

    // The day before the first of a month, and a year's first day seen from its second.
    void yesterdayAcrossMonthAndYear()
    {
        const QDateTime firstOfJune(QDate(2024, 6, 1), QTime(8, 0), Qt::LocalTime);
        QCOMPARE(TimeLabels::msgTime(local(2024, 5, 31, 22, 0), firstOfJune), QStringLiteral("昨天 22:00"));
        const QDateTime newYear(QDate(2025, 1, 1), QTime(0, 30), Qt::LocalTime);
        // Only 40 minutes apart but in different years: yesterday takes precedence over the form
        // with the year, which the day before that gets.
        QCOMPARE(TimeLabels::msgTime(local(2024, 12, 31, 23, 50), newYear), QStringLiteral("昨天 23:50"));
        QCOMPARE(TimeLabels::msgTime(local(2024, 12, 30, 23, 50), newYear), QStringLiteral("2024-12-30"));
    }

    // Across a change of daylight-saving time the day before is still the calendar day before, though
    // that day was 23 or 25 hours long.
    void yesterdayAcrossDaylightSaving_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("sent");
        QTest::addColumn<QString>("label");
        // A named zone makes both clock changes happen whatever zone the machine is in.
        const QTimeZone berlin("Europe/Berlin");
        QTest::newRow("spring forward")
            << QDateTime(QDate(2025, 3, 31), QTime(9, 0), berlin) << QDateTime(QDate(2025, 3, 30), QTime(10, 0), berlin)
            << QStringLiteral("昨天 10:00");
        // October 26 has 25 hours, so 00:30 lies 24.5 hours before the next midnight. Going back
        // 24 hours from that midnight would reach only 01:00 and miss it.
        QTest::newRow("fall back")
            << QDateTime(QDate(2025, 10, 27), QTime(9, 0), berlin) << QDateTime(QDate(2025, 10, 26), QTime(0, 30), berlin)
            << QStringLiteral("昨天 00:30");
    }
    void yesterdayAcrossDaylightSaving()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, sent);
        QFETCH(QString, label);
        // The zone is passed along so that the calendar days are taken in Berlin, not in the
        // machine's zone.
        QCOMPARE(TimeLabels::msgTime(sent, now, QTimeZone("Europe/Berlin")), label);
    }

    void accountTimeLabel_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("time");
        QTest::addColumn<QString>("label");
        QTest::newRow("padded") << local(2025, 3, 7, 9, 5) << "2025-03-07 09:05";
        QTest::newRow("two digits everywhere") << local(2024, 12, 31, 23, 59) << "2024-12-31 23:59";
        // Month, day, hour and minute are padded to two digits, but the year 999 gets no leading
        // zero.
        QTest::newRow("an early year, unpadded") << local(999, 1, 2, 0, 0) << "999-01-02 00:00";
        QTest::newRow("none") << std::optional<QDateTime>() << "";
    }
    void accountTimeLabel()
    {
        QFETCH(std::optional<QDateTime>, time);
        QFETCH(QString, label);
        QCOMPARE(TimeLabels::accountTimeLabel(time), label);
    }
};

KELVU_TEST_MAIN(TestTimeLabels)
#include "tst_time_labels.moc"
