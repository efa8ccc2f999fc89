/*
 * Runs a fixed list of network checks one at a time and exposes their progress as rows and a
 * summary line. The constructor pairs each row's texts with a function that picks its probe.
 * runAll() asks the factory for one set of probes, then walks the rows by index, storing phase,
 * detail and time and emitting changed() around each wait so that bindings read entries() and
 * summaryText() again. The page may be destroyed during a wait, so the coroutine looks at its
 * guarded pointer before it touches a member.
 */
#include "features/settings/network_diagnostics_page_state.h"

#include "core/common/app_version.h"
#include "core/common/clock.h"
#include "core/common/detached_task.h"
#include "core/network/service_config.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds runConnectTimeout{8000};

NetworkDiagnosticsPageState::ProbesFactory systemFactory()
{
    // A fresh client and diagnostics object are built each time the factory is called, so two runs
    // share neither.
    return [] {
        return DiagnosticProbes::over(
            std::make_shared<NetworkDiagnostics>(std::make_shared<HttpClient>(runConnectTimeout)));
    };
}

NetworkDiagnosticsPageState::ProbesFactory &defaultFactory()
{
    // Built on first use and returned by reference, which lets setDefaultProbesFactory() replace
    // it. A page copies it in its constructor, so a later replacement reaches only pages made
    // afterwards.
    static NetworkDiagnosticsPageState::ProbesFactory factory = systemFactory();
    return factory;
}

QString phaseName(NetworkDiagnosticsPageState::Phase phase)
{
    switch (phase) {
    case NetworkDiagnosticsPageState::Phase::pending:
        return QStringLiteral("pending");
    case NetworkDiagnosticsPageState::Phase::running:
        return QStringLiteral("running");
    case NetworkDiagnosticsPageState::Phase::pass:
        return QStringLiteral("pass");
    case NetworkDiagnosticsPageState::Phase::fail:
        return QStringLiteral("fail");
    }
    return {};
}

std::chrono::milliseconds wholeMillis(const std::optional<std::chrono::microseconds> &elapsed)
{
    // The cast drops the fraction, and a missing time counts as zero. In tcpThenHttps(), 12.7 ms
    // and 30.6 ms therefore add up to 12 + 30 = 42 ms, not 43.3 ms.
    return elapsed ? std::chrono::duration_cast<std::chrono::milliseconds>(*elapsed) : 0ms;
}

using Run = std::function<QCoro::Task<DiagCheckResult>(const DiagnosticProbes &)>;

// Turns a pointer to a DiagnosticProbes member into a row's run function. The probe is looked up
// only when the row runs, in the set handed over for that run.
Run probe(DiagnosticProbes::Probe DiagnosticProbes::*member)
{
    return [member](const DiagnosticProbes &probes) { return (probes.*member)(); };
}

} // namespace

DiagnosticProbes DiagnosticProbes::over(std::shared_ptr<NetworkDiagnostics> diagnostics)
{
    DiagnosticProbes probes;
    // Each lambda holds its own shared pointer, so the diagnostics object lives as long as one of
    // these functions does.
    probes.connectionStatus = [diagnostics] { return diagnostics->connectionStatus(); };
    probes.dnsResolve = [diagnostics] { return diagnostics->dnsResolve(); };
    probes.tcpConnect = [diagnostics] { return diagnostics->tcpConnect(); };
    probes.httpsProbe = [diagnostics](QString address) { return diagnostics->httpsProbe(std::move(address)); };
    probes.measureLatency = [diagnostics] { return diagnostics->measureLatency(); };
    probes.businessApiCheck = [diagnostics] { return diagnostics->businessApiCheck(); };
    probes.ipStackCheck = [diagnostics] { return diagnostics->ipStackCheck(); };
    probes.multiDomainProbe = [diagnostics] { return diagnostics->multiDomainProbe(); };
    return probes;
}

NetworkDiagnosticsPageState::NetworkDiagnosticsPageState(QObject *parent)
    : QObject(parent), m_factory(defaultFactory()), m_clock(&Clock::system())
{
    // Read once here: the row descriptions keep this host for the life of the page.
    const QString host = ServiceConfig::current().apiHost();
    m_entries = {
        {QStringLiteral("网络连接状态"), QStringLiteral("Wi-Fi / 移动网络 / 无网络"),
         probe(&DiagnosticProbes::connectionStatus)},
        {QStringLiteral("DNS 解析"), QStringLiteral("判断 ") + host + QStringLiteral(" 域名解析是否正常"),
         probe(&DiagnosticProbes::dnsResolve)},
        {QStringLiteral("TCP / HTTPS 连接"),
         QStringLiteral("判断业务服务器（") + NetworkDiagnostics::apiEndpoint() + QStringLiteral("）是否真正可达"),
         [](const DiagnosticProbes &probes) { return tcpThenHttps(probes); }},
        {QStringLiteral("网络延迟"), QStringLiteral("连续 3 次连接 ") + host + QStringLiteral("，判断网络是否明显卡顿"),
         probe(&DiagnosticProbes::measureLatency)},
        {QStringLiteral("业务 HTTP 请求"), QStringLiteral("判断「能上网」还是「能访问目标服务」"),
         probe(&DiagnosticProbes::businessApiCheck)},
        {QStringLiteral("IPv4 / IPv6"), QStringLiteral("分别解析 ") + host + QStringLiteral(" 并建连，判断是否存在单栈异常"),
         probe(&DiagnosticProbes::ipStackCheck)},
        {QStringLiteral("多域名探测"), QStringLiteral("探测 API、图片 CDN、更新源等多个域名，排除单个故障"),
         probe(&DiagnosticProbes::multiDomainProbe)},
    };
}

void NetworkDiagnosticsPageState::setDefaultProbesFactory(ProbesFactory factory)
{
    // An empty function would throw when called, so it stands for a return to the system probes.
    defaultFactory() = factory ? std::move(factory) : systemFactory();
}

QVariantList NetworkDiagnosticsPageState::entries() const
{
    QVariantList rows;
    for (const Entry &entry : m_entries) {
        rows.append(QVariantMap{
            {QStringLiteral("title"), entry.title},
            {QStringLiteral("description"), entry.description},
            {QStringLiteral("phase"), phaseName(entry.phase)},
            {QStringLiteral("detail"), entry.detail},
            {QStringLiteral("elapsed"), entry.elapsed ? formatDuration(*entry.elapsed) : QString()},
        });
    }
    return rows;
}

QString NetworkDiagnosticsPageState::summaryText() const
{
    const int total = int(m_entries.size());
    if (!m_hasRun)
        return QStringLiteral("共 %1 项检测").arg(total);
    int finished = 0;
    int failed = 0;
    for (const Entry &entry : m_entries) {
        // A failed check counts as finished too. With seven rows done and two of them failed, the
        // text reads 2 failures and 7/7.
        if (entry.phase == Phase::pass || entry.phase == Phase::fail)
            ++finished;
        if (entry.phase == Phase::fail)
            ++failed;
    }
    if (m_running)
        return QStringLiteral("正在检测… %1/%2").arg(finished).arg(total);
    if (failed > 0)
        return QStringLiteral("%1 项异常（%2/%3）").arg(failed).arg(finished).arg(total);
    return QStringLiteral("全部通过（%1 项）").arg(finished);
}

QString NetworkDiagnosticsPageState::deviceInfo() const
{
    return NetworkDiagnostics::deviceInfoSummary();
}

QString NetworkDiagnosticsPageState::versionLine() const
{
    // The time is taken at each call, so a binding shows a new one only when changed() makes it
    // read again.
    return QStringLiteral("App v") + AppVersion::name() + QStringLiteral(" · 检测时间 ") + now();
}

QString NetworkDiagnosticsPageState::now() const
{
    return m_clock->now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Takes the probes by value so that the coroutine owns a copy across both waits, since the
// caller's reference might not last that long.
QCoro::Task<DiagCheckResult> NetworkDiagnosticsPageState::tcpThenHttps(DiagnosticProbes probes)
{
    QCoro::Task<DiagCheckResult> connecting = probes.tcpConnect();
    const DiagCheckResult tcp = co_await std::move(connecting);
    // The HTTPS step is skipped and the TCP result stands as it is, with its own detail and time.
    if (!tcp.ok)
        co_return tcp;
    QCoro::Task<DiagCheckResult> requesting = probes.httpsProbe(NetworkDiagnostics::probeRoots().first());
    const DiagCheckResult https = co_await std::move(requesting);
    const std::chrono::microseconds took = wholeMillis(tcp.elapsed) + wholeMillis(https.elapsed);
    co_return DiagCheckResult(https.ok, tcp.detail + QStringLiteral("；") + https.detail, took);
}

QCoro::Task<> NetworkDiagnosticsPageState::runAll()
{
    if (m_running)
        co_return;
    // Becomes null when the page is destroyed, while the plain this pointer would dangle.
    QPointer<NetworkDiagnosticsPageState> self(this);
    m_running = true;
    m_hasRun = true;
    // Every row is cleared before the first probe starts, so results of an earlier run never mix
    // with new ones.
    for (Entry &entry : m_entries) {
        entry.phase = Phase::pending;
        entry.detail.clear();
        entry.elapsed.reset();
    }
    Q_EMIT changed();

    // Kept in the coroutine for the whole run, so the probes outlive the waits even if the page's
    // factory is replaced.
    const DiagnosticProbes probes = m_factory();
    for (int i = 0; i < m_entries.size(); ++i) {
        m_entries[i].phase = Phase::running;
        Q_EMIT changed();
        DiagCheckResult result;
        try {
            QCoro::Task<DiagCheckResult> check = m_entries[i].run(probes);
            result = co_await std::move(check);
        } catch (...) {
            // The probes report their own failures; anything else still only fails this check.
            result = DiagCheckResult(false, QStringLiteral("检测出错"));
        }
        // Comes before any member access and outside the try block, so it covers both a result and
        // an exception.
        if (!self)
            co_return;
        // Fetched again by index, so no reference into the list is held across the wait.
        Entry &entry = m_entries[i];
        entry.phase = result.ok ? Phase::pass : Phase::fail;
        entry.detail = result.detail;
        entry.elapsed = result.elapsed;
        Q_EMIT changed();
    }
    m_running = false;
    Q_EMIT changed();
}

void NetworkDiagnosticsPageState::startRun()
{
    startDetached(runAll());
}
