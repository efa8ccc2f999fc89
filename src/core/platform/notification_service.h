#pragma once

#include "core/common/kelvu_error.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The platform's local notices. The client brings the service up once with its settings and a handler for
// taps; afterwards it shows and removes notices.
class NotificationService : public QObject
{
    Q_OBJECT

public:
    // The name under which the host registers the service.
    static inline const QString registryName = QStringLiteral("notifications");

    // What the phone platforms need to post notices: the small icon and the channel they go to.
    struct MobileSettings
    {
        QString icon;
        QString channelId;
        QString channelName;
    };
    // The client carries settings for the phone platforms only.
    struct Settings
    {
        std::optional<MobileSettings> mobile;
    };
    struct Notice
    {
        int id = 0; // a later notice with the same id replaces the earlier one
        QString title;
        QString body;
        QString payload; // handed to the tap handler
    };
    using TapHandler = std::function<void(const QString &payload)>;

    using QObject::QObject;
    ~NotificationService() override = default;

    // Throws NotificationServiceError when the platform refuses the settings.
    virtual QCoro::Task<> initialize(Settings settings, TapHandler onTap) = 0;
    // Whether a notice's tap launched the application; the client asks once after starting the service.
    virtual QCoro::Task<bool> launchedByNotice() = 0;
    // Asks the user for the permission to post notices where the platform has such a permission.
    virtual QCoro::Task<> requestPermission() = 0;
    virtual QCoro::Task<> show(Notice notice) = 0;
    virtual QCoro::Task<> cancelAll() = 0;
};

class NotificationServiceError : public KelvuError
{
public:
    using KelvuError::KelvuError;
};
