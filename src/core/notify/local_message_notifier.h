#pragma once

#include "core/platform/notification_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

// Announces new private messages and interactions as local notices. Notices are a convenience: no failure
// of the platform's service ever reaches a caller. Until an initialisation succeeds (on the desktop it never
// does) nothing is shown, cancelAll removes nothing and taps never arrive.
class LocalMessageNotifier : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Dm, Likes, Comments, Mentions, System };

    // The process-wide notifier over the registered notification service, or the desktop's when none is.
    static LocalMessageNotifier &instance();
    explicit LocalMessageNotifier(NotificationService *service, QObject *parent = nullptr);

    QCoro::Task<> init();
    // Asks at most once per run, whatever the answer.
    QCoro::Task<> requestPermission();
    // count: the rise since the previous poll.
    QCoro::Task<> showDm(int count) { return show(Kind::Dm, count); }
    QCoro::Task<> showLikes(int count) { return show(Kind::Likes, count); }
    QCoro::Task<> showComments(int count) { return show(Kind::Comments, count); }
    QCoro::Task<> showMentions(int count) { return show(Kind::Mentions, count); }
    QCoro::Task<> showSystem(int count) { return show(Kind::System, count); }
    QCoro::Task<> cancelAll();

    bool isInitialized() const { return m_initialized; }

    // Called with the payload of a tapped notice: "like", "comment", "mention", "system" or "dm".
    std::function<void(const QString &payload)> onTap;

    static QString body(Kind kind, int count);
    static QString payload(Kind kind);

private:
    QCoro::Task<> show(Kind kind, int count);

    QPointer<NotificationService> m_service;
    std::unique_ptr<NotificationService> m_ownService;
    bool m_initialized = false;
    bool m_permissionRequested = false;
};
