#pragma once

#include "core/network/network_diagnostics.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <optional>

class Clock;

// The probes one run asks, as functions, so that a test can script and hold them.
struct DiagnosticProbes
{
    using Probe = std::function<QCoro::Task<DiagCheckResult>()>;
    Probe connectionStatus;
    Probe dnsResolve;
    Probe tcpConnect;
    std::function<QCoro::Task<DiagCheckResult>(QString address)> httpsProbe;
    Probe measureLatency;
    Probe businessApiCheck;
    Probe ipStackCheck;
    Probe multiDomainProbe;

    // The probes of a diagnostics object, which they keep alive while they run.
    static DiagnosticProbes over(std::shared_ptr<NetworkDiagnostics> diagnostics);
};

// "网络诊断": the seven checks run one after the other on request, each with its phase, text and time.
// Nothing is kept beyond the page.
class NetworkDiagnosticsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // {title, description, phase ("pending", "running", "pass", "fail"), detail, elapsed ("" when none)}
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed FINAL)
    Q_PROPERTY(bool running READ running NOTIFY changed FINAL)
    Q_PROPERTY(bool hasRun READ hasRun NOTIFY changed FINAL)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed FINAL)
    Q_PROPERTY(QString deviceInfo READ deviceInfo CONSTANT FINAL)
    // "App v1.6.1 · 检测时间 " and the time of the last change.
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY changed FINAL)

public:
    enum class Phase { pending, running, pass, fail };

    struct Entry
    {
        QString title;
        QString description;
        std::function<QCoro::Task<DiagCheckResult>(const DiagnosticProbes &)> run;
        Phase phase = Phase::pending;
        QString detail;
        std::optional<std::chrono::microseconds> elapsed;
    };
    // Makes the probes of one run: by default over a new client with an 8-second connection limit.
    using ProbesFactory = std::function<DiagnosticProbes()>;

    explicit NetworkDiagnosticsPageState(QObject *parent = nullptr);

    // What every new page runs with; the machine's own probes unless a test sets others (none resets).
    static void setDefaultProbesFactory(ProbesFactory factory);
    void setProbesFactory(ProbesFactory factory) { m_factory = std::move(factory); }
    void setClock(const Clock *clock) { m_clock = clock; }

    const QList<Entry> &entryList() const { return m_entries; }
    QVariantList entries() const;
    bool running() const { return m_running; }
    bool hasRun() const { return m_hasRun; }
    QString summaryText() const;
    QString deviceInfo() const;
    QString versionLine() const;
    QString now() const;

    QCoro::Task<> runAll();
    Q_INVOKABLE void startRun();

    // Row 3: a TCP connect, and only when it worked an HTTPS request to the web interface's root.
    static QCoro::Task<DiagCheckResult> tcpThenHttps(DiagnosticProbes probes);

Q_SIGNALS:
    void changed();

private:
    QList<Entry> m_entries;
    ProbesFactory m_factory;
    const Clock *m_clock;
    bool m_running = false;
    bool m_hasRun = false;
};
