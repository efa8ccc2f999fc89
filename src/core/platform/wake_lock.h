#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

// Keeps the screen awake while enabled. One switch for the whole process, as the platforms offer it.
class WakeLock : public QObject
{
    Q_OBJECT

public:
    // The name under which the host registers the service.
    static QString serviceName() { return QStringLiteral("wake_lock"); }

    using QObject::QObject;
    ~WakeLock() override = default;

    // May throw when the platform refuses; callers that must not fail ignore it.
    virtual QCoro::Task<> toggle(bool enable) = 0;
};
