#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

// Hands an address to the platform's default handler for it (the system browser for web addresses).
class UrlLauncher : public QObject
{
    Q_OBJECT

public:
    // The name under which the host registers the service.
    static QString serviceName() { return QStringLiteral("url_launcher"); }

    using QObject::QObject;
    ~UrlLauncher() override = default;

    // True when the platform accepted the address; false when it refused or has no handler for it.
    virtual QCoro::Task<bool> launch(QUrl url) = 0;
};
