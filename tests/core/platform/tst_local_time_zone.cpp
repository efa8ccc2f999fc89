/*
 * Checks that pinLocalTimeZone() keeps a TZ that is already set and otherwise points TZ at the
 * system's zone file without shifting local times. TZ belongs to the whole process, so cleanup()
 * restores it after each test, and every change to it here is followed by tzset() to make the C
 * library read it again.
 */
#include "core/platform/local_time_zone.h"
#include "support/test_main.h"

#include <QFileInfo>
#include <QTimeZone>
#include <ctime>

namespace {

// Offsets of a winter and a summer day, so a zone with daylight saving shows both.
QList<int> localOffsets()
{
    return {QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::LocalTime).offsetFromUtc(),
            QDateTime(QDate(2024, 7, 15), QTime(12, 0), Qt::LocalTime).offsetFromUtc()};
}

} // namespace

class TestLocalTimeZone : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Back to the zone every test runs in.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void aZoneTheUserSetIsLeftAlone()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
        pinLocalTimeZone();
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin"));
        // Berlin is one hour ahead of UTC in January and two in July.
        QCOMPARE(localOffsets(), (QList<int>{3600, 7200}));
    }

    void withoutTzTheSystemZoneIsPinnedAndStaysTheSame()
    {
        if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
            QSKIP("this system has no zone file to pin");
        qunsetenv("TZ");
        tzset();
        // Read while TZ is unset, to compare with after pinning.
        const QList<int> system = localOffsets();
        const QByteArray systemId = QTimeZone::systemTimeZoneId();
        pinLocalTimeZone();
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
        QCOMPARE(localOffsets(), system);
        QCOMPARE(QTimeZone::systemTimeZoneId(), systemId);
    }
};

KELVU_TEST_MAIN(TestLocalTimeZone)
#include "tst_local_time_zone.moc"
