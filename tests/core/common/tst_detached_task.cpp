/*
 * Exercises startDetached with coroutines that fail and that succeed after a short wait. Nobody
 * awaits a detached task, so its result shows only through locals that the handler or the task
 * body sets by reference. Each slot therefore polls with waitUntil before it returns.
 */
#include "core/common/detached_task.h"
#include "core/common/kelvu_error.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QCoroTimer>

namespace {
QCoro::Task<int> failLater(int delayMs)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
    throw KelvuError(QStringLiteral("后台失败"));
}
} // namespace

class TestDetachedTask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failuresEndInTheHandler_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("after a wait") << 5;
        QTest::newRow("at once") << 0;
    }
    void failuresEndInTheHandler()
    {
        QFETCH(int, delayMs);
        QString seen;
        startDetached(failLater(delayMs), [&seen](std::exception_ptr error) {
            // An exception_ptr can't be inspected directly, so it is thrown again to recover the
            // type and the message.
            try {
                std::rethrow_exception(error);
            } catch (const KelvuError &e) {
                seen = e.message();
            }
        });
        QVERIFY(KelvuTest::waitUntil([&] { return !seen.isEmpty(); }));
        QCOMPARE(seen, QStringLiteral("后台失败"));
    }

    void withoutHandlerNothingEscapes()
    {
        // The failure has nowhere to go here; the slot passes only if it doesn't disturb the two
        // tasks started after it.
        startDetached(failLater(1));
        // A throwing handler is contained as well.
        bool handled = false;
        startDetached(failLater(1), [&handled](std::exception_ptr) {
            handled = true;
            throw std::runtime_error("handler");
        });
        // Started last with the same delay, it fails last: by then both above have failed.
        bool last = false;
        startDetached(failLater(1), [&last](std::exception_ptr) { last = true; });
        QVERIFY2(KelvuTest::waitUntil([&] { return handled && last; }), "the three detached tasks to fail");
    }

    void successRunsToTheEnd()
    {
        bool finished = false;
        // The coroutine reaches its captures through the closure object, so the lambda is a named
        // local that outlives the wait.
        auto work = [&]() -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
            finished = true;
        };
        startDetached(work());
        QVERIFY(KelvuTest::waitUntil([&] { return finished; }));
    }
};

KELVU_TEST_MAIN(TestDetachedTask)
#include "tst_detached_task.moc"
