#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

// Links the operating system hands to the application: the one it was launched with, and those that arrive
// while it runs.
class DeepLinkSource : public QObject
{
    Q_OBJECT

public:
    // The name under which the host registers the service.
    static QString serviceName() { return QStringLiteral("deep_links"); }

    using QObject::QObject;
    ~DeepLinkSource() override = default;

    // The text of the launch link, if there was one. May throw when the platform fails.
    virtual QCoro::Task<std::optional<QString>> initialLink() = 0;

Q_SIGNALS:
    void linkReceived(const QString &link);
};
