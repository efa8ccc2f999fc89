#pragma once

#include "core/network/http_client.h"

#include <QCoroTask>
#include <QHostInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QTcpSocket;

// What one probe found; the diagnostics page shows it unchanged.
struct DiagCheckResult
{
    DiagCheckResult() = default;
    DiagCheckResult(bool passed, QString text, std::optional<std::chrono::microseconds> took = std::nullopt)
        : ok(passed), detail(std::move(text)), elapsed(took)
    {
    }

    bool ok = false;
    QString detail;                                   // the text under the check
    std::optional<std::chrono::microseconds> elapsed; // shown beside the check when present
};

// The kind of network the interface names suggest.
enum class NetType { none, wifi, cellular, ethernet, vpn, other };

QString netTypeLabel(NetType type);
// The first kind that any name matches, tried in the order wifi, cellular, ethernet, vpn; none for no names.
NetType classifyNetType(const QStringList &interfaceNames);
// Whole milliseconds up to 999 ("38 ms"), seconds with one decimal from there ("1.2 s").
QString formatDuration(std::chrono::microseconds duration);

// One network interface with the addresses it holds, loopback and link-local ones left out.
struct NetworkInterfaceEntry
{
    QString name;
    QStringList addresses;
};

// Read-only probes of the machine's connection to the community service. They change and store nothing, and
// each turns its own failures into a failed result. Targets come from the service configuration at the
// moment a probe starts. A probe keeps what it needs, so it may outlive the object that started it.
class NetworkDiagnostics final
{
public:
    struct Limits
    {
        std::chrono::milliseconds lookup{10000};
        std::chrono::milliseconds connect{10000};
        std::chrono::milliseconds httpOpen{10000};
        std::chrono::milliseconds httpHead{10000};
        std::chrono::milliseconds httpBody{10000};
        std::chrono::milliseconds serviceCall{10000};
        std::chrono::milliseconds serviceConnect{15000}; // the connection limit of the service check's client
    };

    // Where the probes meet the platform; system() is the machine's own.
    struct Seams
    {
        // May throw; the probe reports the text.
        std::function<QList<NetworkInterfaceEntry>()> listInterfaces;
        // Starts a name lookup and returns its id; the answer arrives through the callback unless the lookup
        // is aborted or the context is gone first. Shaped after QHostInfo::lookupHost.
        std::function<int(const QString &host, QObject *context, std::function<void(const QHostInfo &)> answer)>
            lookupHost;
        std::function<void(int id)> abortLookup;
        // Starts connecting the socket; the probe follows its signals and closes it.
        std::function<void(QTcpSocket &socket, const QString &host, quint16 port)> connectSocket;
        // A monotonic clock for the stopwatches.
        std::function<std::chrono::microseconds()> now;

        static Seams system();
    };

    explicit NetworkDiagnostics(std::shared_ptr<HttpClient> httpClient);
    NetworkDiagnostics(std::shared_ptr<HttpClient> httpClient, Limits limits, Seams seams);

    QCoro::Task<DiagCheckResult> connectionStatus();
    QCoro::Task<DiagCheckResult> dnsResolve();
    QCoro::Task<DiagCheckResult> tcpConnect();
    // Passes on any HTTP status: it asks only whether the address answers.
    QCoro::Task<DiagCheckResult> httpsProbe(QString address);
    QCoro::Task<DiagCheckResult> measureLatency();
    QCoro::Task<DiagCheckResult> businessApiCheck();
    QCoro::Task<DiagCheckResult> ipStackCheck();
    QCoro::Task<DiagCheckResult> multiDomainProbe();

    // "系统：", the platform, " · " and its version text.
    static QString deviceInfoSummary();
    // The roots multiDomainProbe requests, in order: the web interface, the latest-content service, the image
    // CDN and the video host; the first is the web interface's own.
    static QStringList probeRoots();
    // The web interface's host and port as the connect probes name them ("api.kelvu.community:443").
    static QString apiEndpoint();

    // What a running probe keeps: the client, the limits and the seams.
    struct Context;

private:
    std::shared_ptr<const Context> m_context;
};
