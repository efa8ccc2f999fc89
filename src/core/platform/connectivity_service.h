#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

// The platform's connectivity state: which kinds of connection are active, and a signal when they change.
class ConnectivityService : public QObject
{
    Q_OBJECT

public:
    enum class ConnectionKind { wifi, mobile, ethernet, vpn, bluetooth, other, satellite, none };

    // The name under which the host registers the service.
    static QString serviceName() { return QStringLiteral("connectivity"); }

    using QObject::QObject;
    ~ConnectivityService() override = default;

    // The active kinds, the one carrying the traffic first; empty or {none} without a connection.
    virtual QCoro::Task<QList<ConnectionKind>> checkConnectivity() = 0;

Q_SIGNALS:
    void connectivityChanged(const QList<ConnectivityService::ConnectionKind> &kinds);
};
