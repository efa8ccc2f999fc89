/*
 * Checks how a failed write becomes a verdict, volume full or not, with a cause to show, and that
 * free space can be asked for a path that has not been made yet. The table gives
 * explainWriteFailure() an error, the system's text and a made-up amount of free space, so no real
 * volume has to be filled. The last test asks the real file system.
 */
#include "core/download/disk_space.h"
#include "support/test_main.h"

#include <QTemporaryDir>

class TestDiskSpace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void explainsAFailedWrite_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("errorString");
        QTest::addColumn<qint64>("free"); // -1: unknown
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("cause");
        const int none = QFileDevice::NoError;
        const int resource = QFileDevice::ResourceError;
        const int write = QFileDevice::WriteError;
        const QString noSpace = QStringLiteral("磁盘空间不足");
        // Free space is unknown in this row, so the verdict has to come from the error and its
        // text.
        QTest::newRow("no space, as the system says") << resource << QStringLiteral("No space left on device")
                                                      << qint64(-1) << true << noSpace;
        // What a short write leaves: no error at all.
        QTest::newRow("short write on a full volume") << none << QStringLiteral("Unknown error") << qint64(10)
                                                      << true << noSpace;
        // Here 1048576 bytes are free, against 10 in the row above, so the same missing error must
        // not be called a full volume.
        QTest::newRow("short write, room left") << none << QStringLiteral("Unknown error") << qint64(1 << 20)
                                                << false << QStringLiteral("未知错误");
        QTest::newRow("another error keeps the system's text")
            << write << QStringLiteral("Input/output error") << qint64(1 << 20) << false
            << QStringLiteral("Input/output error");
        QTest::newRow("free space unknown") << write << QStringLiteral("Input/output error") << qint64(-1) << false
                                            << QStringLiteral("Input/output error");
    }
    void explainsAFailedWrite()
    {
        QFETCH(int, error);
        QFETCH(QString, errorString);
        QFETCH(qint64, free);
        QFETCH(bool, full);
        QFETCH(QString, cause);
        // Replaces the real query and ignores the path: -1 becomes nullopt, 10 becomes 10 bytes
        // free.
        const DiskSpace::Probe probe = [free](const QString &) -> std::optional<qint64> {
            return free < 0 ? std::nullopt : std::optional<qint64>(free);
        };
        const DiskSpace::WriteFailure failure = DiskSpace::explainWriteFailure(
            QFileDevice::FileError(error), errorString, QStringLiteral("/downloads"), 4096, probe);
        QCOMPARE(failure.full, full);
        QCOMPARE(failure.cause, cause);
    }

    void asksTheNearestFolderThatExists()
    {
        QTemporaryDir dir;
        // None of these folders exists in the fresh temporary one, so the query has to climb to
        // that one for an answer.
        const std::optional<qint64> free = DiskSpace::available(dir.filePath(QStringLiteral("not/made/yet.part")));
        QVERIFY(free);
        QVERIFY(*free > 0);
    }
};

KELVU_TEST_MAIN(TestDiskSpace)
#include "tst_disk_space.moc"
