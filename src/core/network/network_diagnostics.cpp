/*
 * Runs the connection checks one by one and words each outcome as a DiagCheckResult. The public
 * probes are coroutines that take a share of the context, holding the HTTP client, the limits and
 * the replaceable system calls, and lend it by reference to the helpers in the unnamed namespace.
 * Those helpers do the lookups, TCP connections and HTTP requests, each bounded by a limit, and
 * report failures as results and not as exceptions. The probes share nothing that changes, so they
 * may run in any order.
 */
#include "core/network/network_diagnostics.h"

#include "core/network/kelvu_api_client.h"
#include "core/network/service_config.h"
#include "core/network/signal_gate.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QPointer>
#include <QSysInfo>
#include <QTcpSocket>
#include <QUrl>
#include <utility>

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Constant once built and held through a shared_ptr, so a probe that is still waiting keeps it
// alive after the NetworkDiagnostics that started it is gone.
struct NetworkDiagnostics::Context
{
    std::shared_ptr<HttpClient> http;
    Limits limits;
    Seams seams;
};

namespace {

using Context = NetworkDiagnostics::Context;
using ContextPtr = std::shared_ptr<const Context>;

// A KelvuError carries its own message for the user; other exceptions have only what(), which is
// read as UTF-8.
QString errorText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const KelvuError *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

// The host and port of the web interface, as the probes name them.
struct ApiEndpoint
{
    QString host;
    quint16 port = 443;

    static ApiEndpoint current()
    {
        const QUrl &base = ServiceConfig::current().apiBase;
        // An address that names no port gets 443, so the TCP probes always have a definite port to
        // connect to.
        return {base.host(), quint16(base.port(443))};
    }
    QString text() const { return host + u':' + QString::number(port); }
};

// Keeps the scheme, host and port: a base with the path "/v1" and a query is reduced to its
// address followed by a single "/".
QString rootOf(const QUrl &base)
{
    return base.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
               .toString()
        + u'/';
}

// The helpers below take the context by reference from the public probe, whose frame holds it: GCC 12
// hands a shared_ptr passed by value to a coroutine called in a loop over as garbage from the second round.

// The answer of a lookup, or none when the limit passed first (the lookup is then aborted).
QCoro::Task<std::optional<QHostInfo>> lookup(const Context &context, const QString &host)
{
    SignalGate gate;
    std::optional<QHostInfo> answer;
    const QPointer<SignalGate> alive(&gate);
    const int id = context.seams.lookupHost(host, &gate, [alive, &answer](const QHostInfo &info) {
        // The gate lives in this frame: while it does, so does the answer.
        if (!alive || answer)
            return;
        answer = info;
        alive->open();
    });
    QCoro::Task<bool> answered = gate.wait(context.limits.lookup);
    // False means the limit passed before the gate opened. The lookup is cancelled, as nobody is
    // left to use its answer.
    if (!co_await std::move(answered)) {
        context.seams.abortLookup(id);
        co_return std::nullopt;
    }
    // A failed lookup is an answer as well, so callers have to check error() in addition to the
    // optional.
    co_return answer;
}

// The elapsed time runs to the connected signal on success, and to the moment the attempt was
// given up otherwise.
struct TcpOutcome
{
    enum class State { connected, failed, timedOut };

    State state = State::failed;
    QString error;
    microseconds elapsed{0};
};

// One TCP connection, closed again at once when it comes up.
QCoro::Task<TcpOutcome> connectTcp(const Context &context, const QString &host, quint16 port)
{
    const auto &now = context.seams.now;
    const microseconds started = now();
    // Taken in the signal handler and not after the wait, so the time the event loop needs to
    // resume the coroutine is not counted as connection time.
    std::optional<microseconds> connectedAt;

    QTcpSocket socket;
    // Declared after the socket and so destroyed before it: the handlers tied to the gate are gone
    // by the time the socket is torn down.
    SignalGate gate;
    QObject::connect(&socket, &QAbstractSocket::connected, &gate, [&] { connectedAt = now(); });
    gate.openOn(&socket, &QAbstractSocket::connected);
    gate.openOn(&socket, &QAbstractSocket::errorOccurred);
    // Called only after the handlers are in place, so that an error reported at once still opens
    // the gate.
    context.seams.connectSocket(socket, host, port);
    QCoro::Task<bool> settling = gate.wait(context.limits.connect);
    const bool settled = co_await std::move(settling);

    TcpOutcome outcome;
    // A connection that came up but was lost again before the coroutine resumed counts as failed,
    // hence the look at the socket's present state.
    if (connectedAt && socket.state() == QAbstractSocket::ConnectedState) {
        outcome.state = TcpOutcome::State::connected;
        outcome.elapsed = *connectedAt - started;
        socket.close();
        co_return outcome;
    }
    outcome.elapsed = now() - started;
    // An open gate without a connection means the socket reported an error; a gate still closed
    // means the limit ran out.
    outcome.state = settled ? TcpOutcome::State::failed : TcpOutcome::State::timedOut;
    outcome.error = socket.errorString();
    // Drops an attempt that is still pending at once, without the orderly shutdown that close
    // performs on the connected socket above.
    socket.abort();
    co_return outcome;
}

// Shared by tcpConnect and measureLatency. It reads the endpoint on every call, so each result
// names the host that was really tried.
QCoro::Task<DiagCheckResult> tcpConnectWith(const Context &context)
{
    const ApiEndpoint api = ApiEndpoint::current();
    QCoro::Task<TcpOutcome> connecting = connectTcp(context, api.host, api.port);
    const TcpOutcome outcome = co_await std::move(connecting);
    switch (outcome.state) {
    case TcpOutcome::State::connected:
        co_return DiagCheckResult(true, QStringLiteral("已连通 ") + api.text(), outcome.elapsed);
    case TcpOutcome::State::timedOut:
        co_return DiagCheckResult(false, api.text() + QStringLiteral(" 连接超时"), outcome.elapsed);
    case TcpOutcome::State::failed:
        break;
    }
    co_return DiagCheckResult(false, api.text() + QStringLiteral(" 连接失败：") + outcome.error, outcome.elapsed);
}

QCoro::Task<DiagCheckResult> httpsProbeWith(const Context &context, const QString &address)
{
    const microseconds started = context.seams.now();
    try {
        const QUrl url(address);
        QNetworkRequest request(url);
        // A redirect is an answer too, and following one would only test another host.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        HttpLimits limits;
        limits.open = context.limits.httpOpen;
        limits.head = context.limits.httpHead;
        limits.body = context.limits.httpBody;
        QCoro::Task<HttpResponse> answer = context.http->get(request, limits);
        HttpResponse response = co_await std::move(answer);
        // Read before the body is drained, so the reported time does not grow with the size of the
        // page.
        const microseconds elapsed = context.seams.now() - started;
        // An error while draining lands in the catch below and turns the probe into a failure,
        // although a status had arrived.
        co_await response.discardBody();
        // Any status passes, a 404 or 500 included: the probe asks whether the host answers, not
        // whether the page exists.
        co_return DiagCheckResult(true, address + QStringLiteral(" → HTTP ") + QString::number(response.status()),
                                  elapsed);
    } catch (const std::exception &error) {
        co_return DiagCheckResult(false, address + QStringLiteral(" 请求失败：") + errorText(error),
                         context.seams.now() - started);
    }
}

// The list must not be empty, since the mean divides by its size; measureLatency passes three
// times.
DiagCheckResult latencyResult(const QList<microseconds> &times)
{
    qint64 sum = 0;
    QStringList each;
    for (const microseconds time : times) {
        // Each time is cut to whole milliseconds before it is added, so the mean agrees with the
        // figures listed beside it: 12.9, 14.2 and 15.8 ms count as 12, 14 and 15, sum 41, mean
        // 13.
        const qint64 ms = std::chrono::duration_cast<milliseconds>(time).count();
        sum += ms;
        each.append(QString::number(ms) + QStringLiteral("ms"));
    }
    const qint64 mean = sum / qint64(times.size());
    return DiagCheckResult(true,
                  QString::number(times.size()) + QStringLiteral(" 次连接平均 ") + QString::number(mean)
                      + QStringLiteral(" ms（") + each.join(QStringLiteral(" / ")) + QStringLiteral("）"),
                  milliseconds(mean));
}

// The first address of one family that resolves and accepts a connection, as text.
QCoro::Task<std::optional<QString>> probeStack(const Context &context,
                                               QAbstractSocket::NetworkLayerProtocol family)
{
    const ApiEndpoint api = ApiEndpoint::current();
    QCoro::Task<std::optional<QHostInfo>> resolving = lookup(context, api.host);
    const std::optional<QHostInfo> info = co_await std::move(resolving);
    // A lookup that timed out and one that failed look the same to the caller; either way this
    // family is not reachable.
    if (!info || info->error() != QHostInfo::NoError)
        co_return std::nullopt;
    QString first;
    // Only the first address of the family is picked; when it refuses the connection, no other is
    // tried.
    for (const QHostAddress &address : info->addresses()) {
        if (address.protocol() == family) {
            first = address.toString();
            break;
        }
    }
    if (first.isEmpty())
        co_return std::nullopt;
    // Connecting to the literal address and not to the host name ties the attempt to the chosen
    // family.
    QCoro::Task<TcpOutcome> connecting = connectTcp(context, first, api.port);
    const TcpOutcome outcome = co_await std::move(connecting);
    if (outcome.state != TcpOutcome::State::connected)
        co_return std::nullopt;
    co_return first;
}

QList<NetworkInterfaceEntry> systemInterfaces()
{
    QList<NetworkInterfaceEntry> entries;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        NetworkInterfaceEntry entry;
        entry.name = interface.humanReadableName();
        const QList<QNetworkAddressEntry> addresses = interface.addressEntries();
        for (const QNetworkAddressEntry &address : addresses) {
            const QHostAddress ip = address.ip();
            // Link-local addresses do not lead beyond the local link. An adapter that has nothing
            // else is left out below, so a machine with only such adapters is reported as having
            // no network.
            if (!ip.isNull() && !ip.isLoopback() && !ip.isLinkLocal())
                entry.addresses.append(ip.toString());
        }
        if (!entry.addresses.isEmpty())
            entries.append(std::move(entry));
    }
    return entries;
}

QString platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    return QSysInfo::kernelType();
#endif
}

} // namespace

QString netTypeLabel(NetType type)
{
    switch (type) {
    case NetType::none:
        return QStringLiteral("无网络");
    case NetType::wifi:
        return QStringLiteral("Wi-Fi");
    case NetType::cellular:
        return QStringLiteral("移动网络");
    case NetType::ethernet:
        return QStringLiteral("有线网络");
    case NetType::vpn:
        return QStringLiteral("VPN 隧道");
    case NetType::other:
        // Leaves the switch for the shared return below. Without a default case, the compiler can
        // warn when a new NetType has no label.
        break;
    }
    return QStringLiteral("其他网络");
}

// The order of the rules decides, not the order of the interfaces: "tun0" together with "wlan0"
// gives wifi, so a tunnel is reported only when no earlier kind is present.
NetType classifyNetType(const QStringList &interfaceNames)
{
    if (interfaceNames.isEmpty())
        return NetType::none;
    static const QList<QPair<NetType, QStringList>> rules = {
        {NetType::wifi, {QStringLiteral("wlan"), QStringLiteral("wifi"), QStringLiteral("wi-fi")}},
        {NetType::cellular,
         {QStringLiteral("rmnet"), QStringLiteral("cellular"), QStringLiteral("ccmni"), QStringLiteral("cdma"),
          QStringLiteral("pdp")}},
        {NetType::ethernet, {QStringLiteral("eth"), QStringLiteral("ethernet")}},
        {NetType::vpn, {QStringLiteral("tun"), QStringLiteral("tap"), QStringLiteral("ppp")}},
    };
    for (const auto &[type, keys] : rules) {
        for (const QString &name : interfaceNames) {
            const QString lower = name.toLower();
            for (const QString &key : keys) {
                // A match anywhere in the name is enough, so "veth0" counts as ethernet through
                // "eth". A name such as "en0" matches no key and ends as other.
                if (lower.contains(key))
                    return type;
            }
        }
    }
    return NetType::other;
}

QString formatDuration(microseconds duration)
{
    const qint64 ms = std::chrono::duration_cast<milliseconds>(duration).count();
    // The milliseconds are cut, not rounded, so 999.9 ms still shows as "999 ms", while 1000 ms
    // shows as "1.0 s" and 1540 ms as "1.5 s".
    if (ms <= 999)
        return QString::number(ms) + QStringLiteral(" ms");
    return QString::number(double(ms) / 1000.0, 'f', 1) + QStringLiteral(" s");
}

NetworkDiagnostics::Seams NetworkDiagnostics::Seams::system()
{
    Seams seams;
    seams.listInterfaces = systemInterfaces;
    // The returned identifier is the one abortLookup takes. The context object ends the callback's
    // life: once it is destroyed, the answer is no longer delivered.
    seams.lookupHost = [](const QString &host, QObject *context, std::function<void(const QHostInfo &)> answer) {
        return QHostInfo::lookupHost(host, context, std::move(answer));
    };
    seams.abortLookup = [](int id) { QHostInfo::abortHostLookup(id); };
    seams.connectSocket = [](QTcpSocket &socket, const QString &host, quint16 port) {
        socket.connectToHost(host, port);
    };
    // The steady clock never runs backwards, so a change of the system time cannot make an elapsed
    // time negative.
    seams.now = [] {
        return std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now().time_since_epoch());
    };
    return seams;
}

NetworkDiagnostics::NetworkDiagnostics(std::shared_ptr<HttpClient> httpClient)
    : NetworkDiagnostics(std::move(httpClient), Limits{}, Seams::system())
{
}

NetworkDiagnostics::NetworkDiagnostics(std::shared_ptr<HttpClient> httpClient, Limits limits, Seams seams)
    : m_context(std::make_shared<const Context>(Context{std::move(httpClient), limits, std::move(seams)}))
{
}

// Uses m_context directly, without a share of its own, because it never suspends: the body has run
// to its end before the caller gets the task.
QCoro::Task<DiagCheckResult> NetworkDiagnostics::connectionStatus()
{
    QList<NetworkInterfaceEntry> interfaces;
    try {
        interfaces = m_context->seams.listInterfaces();
    } catch (const std::exception &error) {
        co_return DiagCheckResult(false, QStringLiteral("无法读取网络状态：") + errorText(error));
    }
    if (interfaces.isEmpty())
        co_return DiagCheckResult(false, QStringLiteral("未检测到可用网卡（无网络）"));

    QStringList names;
    QStringList described;
    for (const NetworkInterfaceEntry &entry : std::as_const(interfaces)) {
        names.append(entry.name);
        described.append(entry.name + QStringLiteral("（") + entry.addresses.join(u'/') + QStringLiteral("）"));
    }
    // The list of names is not empty here, so the type cannot be none. Adapters with unknown names
    // give other, which still passes.
    const NetType type = classifyNetType(names);
    co_return DiagCheckResult(type != NetType::none, netTypeLabel(type) + QStringLiteral(" · ") + described.join(u'、'));
}

QCoro::Task<DiagCheckResult> NetworkDiagnostics::dnsResolve()
{
    // This frame's share keeps the context alive while lookup, which has only a reference to it,
    // is waiting; the NetworkDiagnostics itself may be destroyed meanwhile.
    const ContextPtr context = m_context;
    const QString host = ApiEndpoint::current().host;
    const microseconds started = context->seams.now();
    QCoro::Task<std::optional<QHostInfo>> resolving = lookup(*context, host);
    const std::optional<QHostInfo> info = co_await std::move(resolving);
    const microseconds elapsed = context->seams.now() - started;
    if (!info)
        co_return DiagCheckResult(false, host + QStringLiteral(" DNS 解析超时"));
    if (info->error() != QHostInfo::NoError)
        co_return DiagCheckResult(false, host + QStringLiteral(" DNS 解析失败：") + info->errorString());

    const QList<QHostAddress> addresses = info->addresses();
    // A lookup can succeed and still bring no address, and no probe could connect then.
    if (addresses.isEmpty())
        co_return DiagCheckResult(false, host + QStringLiteral(" 未解析到任何地址"), elapsed);
    int ipv4 = 0;
    int ipv6 = 0;
    QStringList shown;
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            ++ipv4;
        else if (address.protocol() == QAbstractSocket::IPv6Protocol)
            ++ipv6;
        // The counters cover every address, but only the first three are written out.
        if (shown.size() < 3)
            shown.append(address.toString());
    }
    QString detail = host + QStringLiteral(" 解析正常：IPv4×") + QString::number(ipv4) + QStringLiteral("、IPv6×")
        + QString::number(ipv6) + QStringLiteral("（") + shown.join(u'、');
    // Five addresses give three written out, followed by the total of 5; with exactly three
    // nothing is left out, so no total is added.
    if (addresses.size() > 3)
        detail += QStringLiteral(" 等 ") + QString::number(addresses.size()) + QStringLiteral(" 个");
    detail += QStringLiteral("）");
    co_return DiagCheckResult(true, detail, elapsed);
}

QCoro::Task<DiagCheckResult> NetworkDiagnostics::tcpConnect()
{
    const ContextPtr context = m_context;
    QCoro::Task<DiagCheckResult> connecting = tcpConnectWith(*context);
    co_return co_await std::move(connecting);
}

// The address is taken by value because httpsProbeWith keeps a reference to it across its waits,
// and this frame has to hold the text until then.
QCoro::Task<DiagCheckResult> NetworkDiagnostics::httpsProbe(QString address)
{
    const ContextPtr context = m_context;
    QCoro::Task<DiagCheckResult> probing = httpsProbeWith(*context, address);
    co_return co_await std::move(probing);
}

QCoro::Task<DiagCheckResult> NetworkDiagnostics::measureLatency()
{
    const ContextPtr context = m_context;
    QList<microseconds> times;
    // The connections are made one after another, so that they do not compete and distort each
    // other's times.
    for (int i = 0; i < 3; ++i) {
        QCoro::Task<DiagCheckResult> connecting = tcpConnectWith(*context);
        DiagCheckResult connected = co_await std::move(connecting);
        // The first failure ends the measurement and is returned as it is, with its own message.
        // The test for elapsed also guards the dereference below.
        if (!connected.ok || !connected.elapsed)
            co_return connected;
        times.append(*connected.elapsed);
    }
    co_return latencyResult(times);
}

QCoro::Task<DiagCheckResult> NetworkDiagnostics::businessApiCheck()
{
    const ContextPtr context = m_context;
    KelvuApiClient::Settings settings;
    settings.connectTimeout = context->limits.serviceConnect;
    // A client of its own and no token: the check must not depend on, or speak for, a member.
    const auto client = std::make_unique<KelvuApiClient>(settings);
    const microseconds started = context->seams.now();
    try {
        QCoro::Task<ApiResponse> call = client->get(QStringLiteral("/v1/category/all"));
        // Limits the call as a whole, on top of the client's own connect limit; an empty result
        // means the time ran out.
        QCoro::Task<std::optional<ApiResponse>> limited = withinLimit(std::move(call), context->limits.serviceCall);
        const std::optional<ApiResponse> response = co_await std::move(limited);
        const microseconds elapsed = context->seams.now() - started;
        if (!response) {
            // Running out of time does not end the request itself, so it is aborted before the
            // client goes away.
            client->abortPending();
            co_return DiagCheckResult(false, QStringLiteral("业务接口请求超时"), elapsed);
        }
        // The text can state code=1 because readEnvelope throws for every other code, which leads
        // to the catch below.
        co_return DiagCheckResult(true, QStringLiteral("业务接口 /v1/category/all 正常（code=1）"), elapsed);
    } catch (const KelvuApiException &error) {
        co_return DiagCheckResult(false, QStringLiteral("业务接口不可用：") + error.message(), context->seams.now() - started);
    }
}

QCoro::Task<DiagCheckResult> NetworkDiagnostics::ipStackCheck()
{
    const ContextPtr context = m_context;
    // The families are probed in turn, each with its own lookup, so a failure in one leaves the
    // other's result untouched.
    QCoro::Task<std::optional<QString>> probing4 = probeStack(*context, QAbstractSocket::IPv4Protocol);
    const std::optional<QString> ipv4 = co_await std::move(probing4);
    QCoro::Task<std::optional<QString>> probing6 = probeStack(*context, QAbstractSocket::IPv6Protocol);
    const std::optional<QString> ipv6 = co_await std::move(probing6);
    const QString parts = (ipv4 ? QStringLiteral("IPv4 ✓ ") + *ipv4 : QStringLiteral("IPv4 ✗")) + QStringLiteral("，")
        + (ipv6 ? QStringLiteral("IPv6 ✓ ") + *ipv6 : QStringLiteral("IPv6 ✗"));
    if (!ipv4 && !ipv6)
        co_return DiagCheckResult(false, parts + QStringLiteral("，双栈均不可达"));
    // One working family is enough to pass. With IPv4 alone the result is ok, but the text gains
    // the remark about the single stack.
    co_return DiagCheckResult(true, ipv4 && ipv6 ? parts : parts + QStringLiteral("，存在单栈异常"));
}

QCoro::Task<DiagCheckResult> NetworkDiagnostics::multiDomainProbe()
{
    const ContextPtr context = m_context;
    bool allPassed = true;
    QStringList lines;
    const QStringList roots = probeRoots();
    for (const QString &root : roots) {
        // The helper refers to an element of roots, which is constant and stays in this frame
        // until the wait is over.
        QCoro::Task<DiagCheckResult> probing = httpsProbeWith(*context, root);
        const DiagCheckResult probed = co_await std::move(probing);
        // The probe has already run when this is evaluated, so a failed host does not keep the
        // remaining ones from being tried and listed.
        allPassed = allPassed && probed.ok;
        QString line = (probed.ok ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + root;
        // The time is shown for hosts that passed; a failed one gets its mark and address without
        // the reason.
        if (probed.ok && probed.elapsed)
            line += QStringLiteral(" · ") + formatDuration(*probed.elapsed);
        lines.append(line);
    }
    co_return DiagCheckResult(allPassed, lines.join(u'\n'));
}

QString NetworkDiagnostics::deviceInfoSummary()
{
    return QStringLiteral("系统：") + platformName() + QStringLiteral(" · ") + QSysInfo::prettyProductName();
}

QString NetworkDiagnostics::apiEndpoint()
{
    return ApiEndpoint::current().text();
}

// The order here is the order of the lines in multiDomainProbe. Reducing each base to its root is
// enough there, since any HTTP status counts as an answer.
QStringList NetworkDiagnostics::probeRoots()
{
    const ServiceConfig &config = ServiceConfig::current();
    return {rootOf(config.apiBase), rootOf(config.latestBase), rootOf(QUrl(config.cdnBase)), rootOf(config.videoBase)};
}
