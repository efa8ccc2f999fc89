#include "core/common/kelvu_error.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QCoroTimer>

using namespace std::chrono_literals;

namespace {
QCoro::Task<int> answerLater(int value)
{
    co_await QCoro::sleepFor(5ms);
    co_return value;
}

QCoro::Task<int> failLater(QString message)
{
    co_await QCoro::sleepFor(5ms);
    throw KelvuError(std::move(message));
}

QCoro::Task<> never()
{
    QTimer timer;
    co_await qCoro(&timer, &QTimer::timeout);
}
} // namespace

// The awaits of a test function: a failed or hung task fails the one test and ends it, and every test after it
// still runs (an exception out of a test function would end the suite there).
class TestAwaitTask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aValueIsHandedOn()
    {
        const int value = KELVU_AWAIT(answerLater(7));
        QCOMPARE(value, 7);
        const KelvuError error = KELVU_AWAIT_FAILURE(KelvuError, failLater(QStringLiteral("播放地址加载失败")));
        QCOMPARE(error.message(), QStringLiteral("播放地址加载失败"));
    }

    void aFailedTaskFailsItsTest_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::newRow("a task that throws") << 0;
        QTest::newRow("a task that hangs") << 1;
        QTest::newRow("a task that should throw but succeeds") << 2;
        QTest::newRow("a task that throws something else") << 3;
    }
    void aFailedTaskFailsItsTest()
    {
        QFETCH(int, outcome);
        QEXPECT_FAIL("", "the await fails the test", Abort);
        switch (outcome) {
        case 0:
            KELVU_AWAIT(failLater(QStringLiteral("坏了")));
            break;
        case 1:
            KELVU_AWAIT(never(), 50);
            break;
        case 2:
            KELVU_AWAIT_FAILURE(KelvuError, answerLater(1));
            break;
        case 3:
            KELVU_AWAIT_FAILURE(std::out_of_range, failLater(QStringLiteral("坏了")));
            break;
        }
        m_wentOn = true;
    }

    void theTestsAfterAFailureRun() { QVERIFY(!m_wentOn); }

private:
    bool m_wentOn = false;
};

KELVU_TEST_MAIN(TestAwaitTask)
#include "tst_await_task.moc"
