#pragma once

#include "core/network/connect_timeout.h"
#include "core/network/reply_deadlines.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QQmlNetworkAccessManagerFactory>

class QNetworkReply;
class QQmlEngine;

// The one road of every picture a view loads from the service (covers, avatars, article and message images,
// stickers, the preview): the QML engine's network access. Each answer is looked at as it arrives, and one
// whose header declares a picture beyond ImageHeader's bound is aborted before the image decodes it, so the
// view shows its fallback at once instead of spending seconds of CPU.
class ImageNetwork
{
public:
    // No cover, avatar or article picture comes near this; a larger body is refused as it arrives.
    static constexpr qint64 maxBodyBytes = 32 * 1024 * 1024;

    // How long a picture may take: to connect, for its head and between the bytes of its body.
    struct Limits
    {
        std::chrono::milliseconds connect = ConnectTimeout::defaultDuration;
        ReplyPace pace;
    };
    static Limits limits();
    // Tests shorten them; replies made afterwards, on any thread, keep to them.
    static void setLimits(const Limits &limits);

    // Gives the engine this network access; an engine that already has a factory keeps it.
    static void install(QQmlEngine *engine);

    // Aborts the reply once its first bytes declare a picture beyond the bound, once its body is larger than
    // maxBodyBytes, or once it breaks the limits. A kind ImageHeader does not read is checked whole by Qt's
    // reader once it is in, when its length was announced.
    static void guard(QNetworkReply *reply);
    // Whether a guarded reply ended because it did not connect, answer or arrive in time.
    static bool timedOut(const QNetworkReply *reply);
};

// What the engine's threads get from the factory: a plain access manager whose GETs are guarded.
class GuardedImageAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit GuardedImageAccessManager(QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;
};

class GuardedImageNetworkFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    // Called on whichever thread loads; it keeps no state.
    QNetworkAccessManager *create(QObject *parent) override;
};
