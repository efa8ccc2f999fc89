#include "core/navigation/renderer_release.h"
#include "support/test_main.h"

#include <QTest>

// The renderer drops its caches only once the program has grown by the threshold since it last did (or since it
// was first asked), however often it is asked; where the system tells no figure it never does.
class TestRendererRelease : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void releasesOnceGrownByTheThreshold_data()
    {
        QTest::addColumn<QList<qint64>>("resident");
        QTest::addColumn<QList<bool>>("due");
        // Each figure is read once by due(); after a true, released() reads the next one.
        QTest::newRow("first figure only notes") << QList<qint64>{100000} << QList<bool>{false};
        QTest::newRow("below the threshold") << QList<qint64>{100000, 105000, 106143} << QList<bool>{false, false, false};
        QTest::newRow("at the threshold") << QList<qint64>{100000, 106144} << QList<bool>{false, true};
        QTest::newRow("counts again from after the release")
            << QList<qint64>{100000, 110000, 103000, 108000, 109144} << QList<bool>{false, true, false, true};
        QTest::newRow("shrinking is not growth") << QList<qint64>{100000, 90000, 95000} << QList<bool>{false, false, false};
        QTest::newRow("no figure") << QList<qint64>{-1, -1, -1} << QList<bool>{false, false, false};
    }
    void releasesOnceGrownByTheThreshold()
    {
        QFETCH(QList<qint64>, resident);
        QFETCH(QList<bool>, due);
        qsizetype next = 0;
        RendererRelease release(6 * 1024, [&] { return next < resident.size() ? resident.at(next++) : resident.last(); });
        QList<bool> seen;
        while (next < resident.size()) {
            const bool now = release.due();
            seen.append(now);
            if (now)
                release.released();
        }
        QCOMPARE(seen, due);
    }

    // The program's own figure is read where the system tells it.
    void readsItsOwnResidentMemory()
    {
#ifdef Q_OS_LINUX
        QVERIFY(RendererRelease::residentKiB() > 1024);
#else
        QCOMPARE(RendererRelease::residentKiB(), -1);
#endif
    }
};

KELVU_TEST_MAIN(TestRendererRelease)
#include "tst_renderer_release.moc"
