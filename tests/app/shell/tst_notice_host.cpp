/*
 * Checks the notice holder by itself, with no page or window: show puts up a text and adds it to
 * the history, and the notice then goes by its timer or by dismiss. Each test builds its own
 * NoticeHost, so no timer, serial or history carries over from one to the next. The stopwatches
 * start before show, so a measured time cannot come out shorter than the notice's real one; only a
 * lower bound is checked, since a busy machine may add delay.
 */
#include "app/shell/notice_host.h"
#include "support/await_task.h"
#include "support/test_main.h"
#include "support/timer_bounds.h"

#include <QElapsedTimer>
#include <QSignalSpy>

class TestNoticeHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aNoticeShowsForItsTimeThenGoes()
    {
        NoticeHost host(nullptr);
        QCOMPARE(host.durationMs(), 4000);
        host.setDurationMs(150);
        QSignalSpy changes(&host, &NoticeHost::changed);
        QElapsedTimer shown;
        shown.start();
        host.show(QStringLiteral("链接已复制"));
        QVERIFY(host.showing());
        QCOMPARE(host.text(), QStringLiteral("链接已复制"));
        QCOMPARE(changes.size(), 1);
        QVERIFY(KelvuTest::waitUntil([&] { return !host.showing(); }));
        // The notice's time is a coarse timer's.
        QVERIFY2(shown.elapsed() >= KelvuTest::earliestFiringMs(150), qPrintable(QString::number(shown.elapsed())));
        // One signal for the show and one for the hide. The spy was attached after setDurationMs,
        // so that call could not be counted.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(host.history(), QStringList{QStringLiteral("链接已复制")});
    }

    void aNewNoticeReplacesTheShownOneAndGetsItsOwnTime()
    {
        NoticeHost host(nullptr);
        host.setDurationMs(1500);
        QElapsedTimer firstShown;
        firstShown.start();
        host.show(QStringLiteral("删除失败：网络错误"));
        const int first = host.serial();
        // Halfway through the first notice's time; a stall past its end would leave nothing to replace.
        QVERIFY(KelvuTest::waitUntil([&] { return firstShown.elapsed() >= 750; }));
        QVERIFY2(host.showing() && host.serial() == first, "the first notice still showing halfway through its time");
        QElapsedTimer second;
        second.start();
        host.show(QStringLiteral("删除失败：网络错误"));
        // The same text again is a new notice.
        QCOMPARE(host.serial(), first + 1);
        QVERIFY(KelvuTest::waitUntil([&] { return !host.showing(); }));
        // Its own coarse 1,500 ms, counted from its show; the first notice's time would have ended after about
        // 750 ms.
        QVERIFY2(second.elapsed() >= KelvuTest::earliestFiringMs(1500), qPrintable(QString::number(second.elapsed())));
        // Equal texts are not merged: the history holds both.
        QCOMPARE(host.history().size(), 2);
    }

    void anEmptyTextShowsNothing()
    {
        NoticeHost host(nullptr);
        QSignalSpy changes(&host, &NoticeHost::changed);
        host.show(QString());
        QVERIFY(!host.showing());
        QVERIFY(host.history().isEmpty());
        QCOMPARE(changes.size(), 0);
    }

    void dismissingHidesAtOnceAndKeepsTheHistory()
    {
        NoticeHost host(nullptr);
        host.show(QStringLiteral("已切换至 林晓雨"));
        host.dismiss();
        // Read without returning to the event loop, so only a hide done inside dismiss itself
        // passes.
        QVERIFY(!host.showing());
        QCOMPARE(host.history(), QStringList{QStringLiteral("已切换至 林晓雨")});
        host.clearHistory();
        QVERIFY(host.history().isEmpty());
    }

    void theHistoryKeepsTheNewestTexts()
    {
        NoticeHost host(nullptr);
        // The texts run from 0 to historyLimit + 4, five more than fit, so 0 to 4 drop out and "5"
        // becomes the oldest.
        for (int i = 0; i < NoticeHost::historyLimit + 5; ++i)
            host.show(QString::number(i));
        QCOMPARE(host.history().size(), NoticeHost::historyLimit);
        QCOMPARE(host.history().constFirst(), QStringLiteral("5"));
        QCOMPARE(host.history().constLast(), QString::number(NoticeHost::historyLimit + 4));
    }
};

KELVU_TEST_MAIN(TestNoticeHost)
#include "tst_notice_host.moc"
