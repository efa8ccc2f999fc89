/*
 * Builds a notice from a kind and a count and hands it to the notification service, turning
 * exceptions from the awaited service tasks into a plain false. A successful init comes first,
 * because show and cancelAll return early until it has set the initialised flag; asking for
 * permission does not depend on it. The service is held through a guarded pointer, so once it has
 * been deleted the calls do nothing.
 */
#include "core/notify/local_message_notifier.h"

#include "core/platform/desktop_notification_service.h"
#include "core/platform/platform_registry.h"

namespace {

// GCC 12 destroys the temporaries of a co_await expression twice when the awaited task throws, so every task
// that may fail is awaited from a named local through here.
QCoro::Task<bool> succeeds(QCoro::Task<> task)
{
    // An exception thrown inside the task surfaces at the co_await, so the await itself has to sit
    // within the try.
    try {
        co_await std::move(task);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

NotificationService::Settings clientSettings()
{
    NotificationService::Settings settings;
    settings.mobile = NotificationService::MobileSettings{QStringLiteral("mipmap/ic_launcher"),
                                                          QStringLiteral("com.orvane.kelvu_client.messages"),
                                                          QStringLiteral("消息通知")};
    return settings;
}

// System shares the final return with values outside the enum, so a title is never empty.
QString title(LocalMessageNotifier::Kind kind)
{
    switch (kind) {
    case LocalMessageNotifier::Kind::Dm:
        return QStringLiteral("新私信");
    case LocalMessageNotifier::Kind::Likes:
        return QStringLiteral("新的赞");
    case LocalMessageNotifier::Kind::Comments:
        return QStringLiteral("新评论");
    case LocalMessageNotifier::Kind::Mentions:
        return QStringLiteral("有人提到了你");
    case LocalMessageNotifier::Kind::System:
        break;
    }
    return QStringLiteral("系统通知");
}

} // namespace

LocalMessageNotifier &LocalMessageNotifier::instance()
{
    // Created on the first call and never deleted, so no destructor of it runs at exit.
    static LocalMessageNotifier *notifier = [] {
        auto *service = PlatformRegistry::service<NotificationService>(NotificationService::registryName);
        if (service)
            return new LocalMessageNotifier(service);
        auto *desktop = new DesktopNotificationService;
        auto *created = new LocalMessageNotifier(desktop);
        // m_service is a QPointer and owns nothing; the fallback service needs this owner, while a
        // registered one stays with the registry's side.
        created->m_ownService.reset(desktop);
        return created;
    }();
    return *notifier;
}

LocalMessageNotifier::LocalMessageNotifier(NotificationService *service, QObject *parent)
    : QObject(parent), m_service(service)
{
}

// The count goes in as plain digits: Dm with 3 gives "你收到 3 条新私信".
QString LocalMessageNotifier::body(Kind kind, int count)
{
    const QString n = QString::number(count);
    switch (kind) {
    case Kind::Dm:
        return QStringLiteral("你收到 ") + n + QStringLiteral(" 条新私信");
    case Kind::Likes:
        return QStringLiteral("有 ") + n + QStringLiteral(" 个人赞了你的内容");
    case Kind::Comments:
        return QStringLiteral("你收到 ") + n + QStringLiteral(" 条新评论");
    case Kind::Mentions:
        return QStringLiteral("有 ") + n + QStringLiteral(" 个人 @ 了你");
    case Kind::System:
        break;
    }
    return QStringLiteral("你收到 ") + n + QStringLiteral(" 条新系统通知");
}

// This text comes back through the tap handler into onTap, so changing a string here changes what
// the code behind onTap must match.
QString LocalMessageNotifier::payload(Kind kind)
{
    switch (kind) {
    case Kind::Dm:
        return QStringLiteral("dm");
    case Kind::Likes:
        return QStringLiteral("like");
    case Kind::Comments:
        return QStringLiteral("comment");
    case Kind::Mentions:
        return QStringLiteral("mention");
    case Kind::System:
        break;
    }
    return QStringLiteral("system");
}

QCoro::Task<> LocalMessageNotifier::init()
{
    if (m_initialized || !m_service)
        co_return;
    // Both objects may be destroyed while the awaits below are suspended, so they are watched from
    // here and tested again before use.
    QPointer<LocalMessageNotifier> self(this);
    QPointer<NotificationService> service = m_service;
    // onTap is looked up at the time of the tap, so it may be assigned after init; a tap with an
    // empty payload is dropped.
    NotificationService::TapHandler onResponse = [self](const QString &tapped) {
        if (self && !tapped.isEmpty() && self->onTap)
            self->onTap(tapped);
    };
    QCoro::Task<> starting = service->initialize(clientSettings(), std::move(onResponse));
    const bool started = co_await succeeds(std::move(starting));
    // A refusal leaves the notifier uninitialised, so that a later init tries again.
    if (!started || !self)
        co_return;
    m_initialized = true;
    if (!service)
        co_return;
    // Drops the bool so that the query fits succeeds. The query is a parameter, not a capture:
    // parameters live in the coroutine's frame, while the lambda object is gone after this
    // statement. A failure here leaves the notifier initialised.
    QCoro::Task<> launch = [](QCoro::Task<bool> query) -> QCoro::Task<> { co_await std::move(query); }(
        service->launchedByNotice());
    co_await succeeds(std::move(launch));
}

QCoro::Task<> LocalMessageNotifier::requestPermission()
{
    if (m_permissionRequested)
        co_return;
    // Set before the await, so a second call made while the first is still pending does not ask
    // again.
    m_permissionRequested = true;
    if (!m_service)
        co_return;
    QCoro::Task<> asking = m_service->requestPermission();
    co_await succeeds(std::move(asking));
}

QCoro::Task<> LocalMessageNotifier::show(Kind kind, int count)
{
    // A count that stayed level or fell gives zero or less and shows nothing.
    if (!m_initialized || !m_service || count < 1)
        co_return;
    NotificationService::Notice notice;
    // Dm gets 1001 and System 1005; the ids follow the enum's order, so reordering Kind changes
    // them.
    notice.id = 1001 + int(kind); // one notice per kind: a newer count replaces the older notice
    notice.title = title(kind);
    notice.body = body(kind, count);
    notice.payload = payload(kind);
    QCoro::Task<> showing = m_service->show(std::move(notice));
    co_await succeeds(std::move(showing));
}

QCoro::Task<> LocalMessageNotifier::cancelAll()
{
    if (!m_initialized || !m_service)
        co_return;
    QCoro::Task<> cancelling = m_service->cancelAll();
    co_await succeeds(std::move(cancelling));
}
