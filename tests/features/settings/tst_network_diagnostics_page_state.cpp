/*
 * Runs the diagnostics page's state over scripted probes, so that the order, results and timing of
 * its seven checks are known in advance. A test fills a shared Script, hands the state a factory
 * built from it, starts a run and compares the summary and rows with what the script recorded. The
 * probes and the test share the Script through a shared_ptr, which lets a test hold a check, look
 * at the half-finished run and then let it go. Checks are numbered from 1 while rows are indexed
 * from 0, so check 3 is row index 2.
 */
#include "core/common/clock.h"
#include "core/network/network_diagnostics.h"
#include "core/network/service_config.h"
#include "features/settings/network_diagnostics_page_state.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Probes answered from a script: each check passes unless its number (1 to 7) is listed as failing, and
// one check can be held until the test lets it go. Row 3's two halves are scripted apart.
struct Script
{
    // Number 3 fails the HTTPS half of its row; tcpFails is what fails the TCP half.
    QSet<int> failing;
    // Check numbers start at 1, so 0 holds none.
    int held = 0;
    // Once true it lets later holds pass as well, until a test sets it back to false.
    bool release = false;
    bool tcpFails = false;
    int httpsCalls = 0;
    // Grows over all runs of one script and is not cleared by a rerun, so a second run's first
    // check is entry 8.
    QList<int> started;
    // Both times have a part below a millisecond, so that rounding shows in the row's total.
    std::chrono::microseconds tcpTook{12'700};
    std::chrono::microseconds httpsTook{30'900};
};

// The script is taken by value, so the suspended coroutine keeps it alive even when the page state
// that started it is gone.
QCoro::Task<DiagCheckResult> answer(std::shared_ptr<Script> script, int number)
{
    // Recorded before the hold, so a test can wait for the number to appear and know that the
    // check is under way.
    script->started.append(number);
    // Asks again every 2 ms. Awaiting the timer gives control back to the event loop, so the test
    // can go on and set release.
    while (script->held == number && !script->release) {
        QTimer timer;
        timer.start(2);
        co_await timer;
    }
    co_return DiagCheckResult(!script->failing.contains(number), QStringLiteral("第 %1 项").arg(number), 5ms);
}

// The counter goes up once per call of the factory, not per check, so it tells how many sets of
// probes were made. It is a plain pointer and has to outlive the factory.
NetworkDiagnosticsPageState::ProbesFactory scripted(std::shared_ptr<Script> script, int *runs = nullptr)
{
    return [script, runs] {
        if (runs)
            ++*runs;
        DiagnosticProbes probes;
        probes.connectionStatus = [script] { return answer(script, 1); };
        probes.dnsResolve = [script] { return answer(script, 2); };
        // Check 3 is recorded here and not in the HTTPS half, so the row counts once in started
        // whichever half fails.
        probes.tcpConnect = [script]() -> QCoro::Task<DiagCheckResult> {
            script->started.append(3);
            co_return DiagCheckResult(!script->tcpFails, script->tcpFails ? QStringLiteral("连接被拒绝")
                                                                          : QStringLiteral("TCP 12 ms"),
                                      script->tcpTook);
        };
        probes.httpsProbe = [script](QString address) -> QCoro::Task<DiagCheckResult> {
            ++script->httpsCalls;
            // An address other than the first probe root fails, so a pass also shows which address
            // was asked.
            const bool ok = !script->failing.contains(3) && address == NetworkDiagnostics::probeRoots().first();
            co_return DiagCheckResult(ok, QStringLiteral("HTTP 200"), script->httpsTook);
        };
        probes.measureLatency = [script] { return answer(script, 4); };
        probes.businessApiCheck = [script] { return answer(script, 5); };
        probes.ipStackCheck = [script] { return answer(script, 6); };
        probes.multiDomainProbe = [script] { return answer(script, 7); };
        return probes;
    };
}

// Turns a task without a result into one that gives true, which Running<bool> can hold.
QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

} // namespace

// The diagnostics page's run over scripted probes.
class TestNetworkDiagnosticsPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void beforeAnyRun()
    {
        // No factory is set and no run started, so this is the state as it was built.
        NetworkDiagnosticsPageState state;
        QCOMPARE(state.summaryText(), QStringLiteral("共 7 项检测"));
        QCOMPARE(state.entries().size(), 7);
        for (const QVariant &row : state.entries())
            QCOMPARE(row.toMap().value(QStringLiteral("phase")).toString(), QStringLiteral("pending"));
    }

    // The connect row names the address its probe goes to: the release host on 443, a loopback service on
    // its own port.
    void theConnectRowNamesItsAddress_data()
    {
        QTest::addColumn<bool>("release");
        QTest::addColumn<QString>("description");
        QTest::newRow("release") << true << QStringLiteral("判断业务服务器（api.kelvu.community:443）是否真正可达");
        QTest::newRow("loopback") << false
                                  << QStringLiteral("判断业务服务器（127.0.0.1:%1）是否真正可达").arg(KelvuTest::api().port());
    }
    void theConnectRowNamesItsAddress()
    {
        QFETCH(bool, release);
        QFETCH(QString, description);
        // The configuration is shared by the whole process, so it is kept here to be put back.
        const ServiceConfig kept = ServiceConfig::current();
        if (release)
            ServiceConfig::setCurrent(ServiceConfig::releaseDefaults());
        const NetworkDiagnosticsPageState state;
        // Put back before the comparison, because a QCOMPARE that fails returns at once and would
        // leave the release hosts to later tests. The description still has to name the address in
        // force when the state was built.
        ServiceConfig::setCurrent(kept);
        QCOMPARE(state.entryList().at(2).description, description);
    }

    void summaryAfterARun_data()
    {
        // The numbers are checks from 1 to 7. The summary reads 7/7 with failures too, since a
        // failed check does not stop the run.
        QTest::addColumn<QList<int>>("failing");
        QTest::addColumn<QString>("summary");
        QTest::newRow("all pass") << QList<int>{} << "全部通过（7 项）";
        QTest::newRow("2 and 6 fail") << QList<int>{2, 6} << "2 项异常（7/7）";
        QTest::newRow("row 3's https fails") << QList<int>{3} << "1 项异常（7/7）";
    }
    void summaryAfterARun()
    {
        QFETCH(QList<int>, failing);
        QFETCH(QString, summary);
        auto script = std::make_shared<Script>();
        script->failing = QSet<int>(failing.cbegin(), failing.cend());
        NetworkDiagnosticsPageState state;
        state.setProbesFactory(scripted(script));
        KELVU_AWAIT(state.runAll());
        QCOMPARE(state.summaryText(), summary);
        QVERIFY(!state.running());
        // One exact list proves three things: the checks start in order, none is left out and none
        // starts twice.
        QCOMPARE(script->started, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
        const QVariantList rows = state.entries();
        for (int i = 0; i < 7; ++i) {
            const QString phase = rows.at(i).toMap().value(QStringLiteral("phase")).toString();
            // Row i belongs to check i + 1: with {2, 6} failing, rows 1 and 5 are the failed ones.
            QCOMPARE(phase, failing.contains(i + 1) ? QStringLiteral("fail") : QStringLiteral("pass"));
        }
    }

    // While check 4 is held three are finished; the held check shows as running.
    void progressWhileACheckIsHeld()
    {
        auto script = std::make_shared<Script>();
        script->held = 4;
        NetworkDiagnosticsPageState state;
        state.setProbesFactory(scripted(script));
        // Keeps the run going beside the test; awaiting it here would block on the held check.
        KelvuTest::Running<bool> run(finished(state.runAll()));
        QVERIFY(KelvuTest::waitUntil([&] { return script->started.contains(4); }));
        QCOMPARE(state.summaryText(), QStringLiteral("正在检测… 3/7"));
        QVERIFY(state.running());
        QCOMPARE(state.entries().at(3).toMap().value(QStringLiteral("phase")).toString(), QStringLiteral("running"));
        QCOMPARE(state.entries().at(4).toMap().value(QStringLiteral("phase")).toString(), QStringLiteral("pending"));
        // A second start while running does nothing.
        state.startRun();
        script->release = true;
        QVERIFY(KelvuTest::waitUntil([&] { return run.done(); }));
        // A second run would have started check 1 again and made the list longer than seven.
        QCOMPARE(script->started.size(), 7);
    }

    void row3JoinsBothHalves()
    {
        auto script = std::make_shared<Script>();
        NetworkDiagnosticsPageState state;
        state.setProbesFactory(scripted(script));
        KELVU_AWAIT(state.runAll());
        const auto &row = state.entryList().at(2);
        // The two details are joined by a full-width semicolon. Each time is cut to whole
        // milliseconds before adding; 12.7 + 30.9 = 43.6 cut afterwards would give 43, not 42.
        QCOMPARE(row.detail, QStringLiteral("TCP 12 ms；HTTP 200"));
        // 12.7 ms and 30.9 ms count as whole milliseconds: 12 + 30.
        QCOMPARE(row.elapsed, std::optional<std::chrono::microseconds>(42ms));
        QCOMPARE(script->httpsCalls, 1);
    }

    void aFailedConnectMakesNoHttpsCall()
    {
        auto script = std::make_shared<Script>();
        script->tcpFails = true;
        NetworkDiagnosticsPageState state;
        state.setProbesFactory(scripted(script));
        KELVU_AWAIT(state.runAll());
        // With no connection there is nothing to probe over HTTPS, so the row ends with its first
        // half.
        QCOMPARE(script->httpsCalls, 0);
        const auto &row = state.entryList().at(2);
        QCOMPARE(row.phase, NetworkDiagnosticsPageState::Phase::fail);
        QCOMPARE(row.detail, QStringLiteral("连接被拒绝"));
        // The TCP time stands alone and uncut, at 12.7 ms, unlike the sum of both halves.
        QCOMPARE(row.elapsed, std::optional<std::chrono::microseconds>(script->tcpTook));
    }

    // A rerun makes new probes and clears every result before its first check.
    void aRerunResetsFirst()
    {
        auto script = std::make_shared<Script>();
        // One failure beside six passes, so the rerun has both kinds of result to clear.
        script->failing = {7};
        int runs = 0;
        NetworkDiagnosticsPageState state;
        state.setProbesFactory(scripted(script, &runs));
        KELVU_AWAIT(state.runAll());
        QCOMPARE(state.entryList().at(6).phase, NetworkDiagnosticsPageState::Phase::fail);

        // Stops the rerun in its first check, the moment at which the old results must already be
        // gone.
        script->held = 1;
        script->release = false;
        KelvuTest::Running<bool> rerun(finished(state.runAll()));
        // Seven from the first run and one from the second. Looking for check 1 would not do, as
        // the first run recorded it already.
        QVERIFY(KelvuTest::waitUntil([&] { return script->started.size() == 8; }));
        QCOMPARE(state.summaryText(), QStringLiteral("正在检测… 0/7"));
        // Starts at 1, since row 0 is the check being held.
        for (int i = 1; i < 7; ++i) {
            QCOMPARE(state.entryList().at(i).phase, NetworkDiagnosticsPageState::Phase::pending);
            QVERIFY(state.entryList().at(i).detail.isEmpty());
            QVERIFY(!state.entryList().at(i).elapsed);
        }
        script->release = true;
        QVERIFY(KelvuTest::waitUntil([&] { return rerun.done(); }));
        QCOMPARE(runs, 2);
    }

    // The page goes while check 2 runs: nothing after it starts.
    void aPageGoneMidRunStartsNothingMore()
    {
        auto script = std::make_shared<Script>();
        script->held = 2;
        auto state = std::make_unique<NetworkDiagnosticsPageState>();
        state->setProbesFactory(scripted(script));
        KelvuTest::Running<bool> run(finished(state->runAll()));
        QVERIFY(KelvuTest::waitUntil([&] { return script->started.contains(2); }));
        // Destroys the state while the run is suspended in check 2. The script lives on, so the
        // held probe can still be released.
        state.reset();
        script->release = true;
        // The run has ended: no probe of it starts after this.
        QVERIFY(KelvuTest::waitUntil([&] { return run.done(); }));
        // Check 2 finished after the page had gone, and check 3 did not follow.
        QCOMPARE(script->started, (QList<int>{1, 2}));
    }

    void theTimeLine()
    {
        // Built from local time, so the expected text holds in any time zone. The state gets a
        // pointer to the clock, which is declared first and so is destroyed last.
        ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::LocalTime).toMSecsSinceEpoch());
        NetworkDiagnosticsPageState state;
        state.setClock(&clock);
        QCOMPARE(state.now(), QStringLiteral("2026-03-04 05:06:07"));
        QCOMPARE(state.versionLine(), QStringLiteral("App v1.6.1 · 检测时间 2026-03-04 05:06:07"));
    }
};

// As Q_OBJECT stands in a .cpp file, the .moc include below has to stay for the test to link.
KELVU_TEST_MAIN(TestNetworkDiagnosticsPageState)
#include "tst_network_diagnostics_page_state.moc"
