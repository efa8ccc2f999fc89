#include "app/controller/app_controller.h"

#include "core/common/detached_task.h"
#include "core/config/user_preferences.h"

#include <QTimer>
#include <limits>

namespace {

// The notifier counts in int; a rise beyond that is still a rise.
int riseOf(qint64 previous, qint64 current)
{
    return int(std::min<qint64>(current - previous, std::numeric_limits<int>::max()));
}

} // namespace

// ---- Unread counts ----

QCoro::Task<> AppController::refreshUnreadCounts()
{
    if (!m_session)
        co_return;
    const quint64 generation = m_userGeneration;
    std::optional<NotifyCounts> fetched;
    try {
        auto request = m_home.getNotifyCounts();
        fetched = co_await std::move(request);
    } catch (const KelvuApiException &) {
        co_return; // the counts and badges stay; the next tick asks again
    }
    // Counts of a member who is no longer signed in must neither show nor be compared with the next one's.
    if (generation != m_userGeneration || !m_session)
        co_return;
    const NotifyCounts &counts = *fetched;

    if (m_backgroundNotifications && m_notifyCounts) {
        const NotifyCounts &previous = *m_notifyCounts;
        if (counts.message() > previous.message())
            startDetached(m_notifier.showDm(riseOf(previous.message(), counts.message())));
        if (counts.like() > previous.like())
            startDetached(m_notifier.showLikes(riseOf(previous.like(), counts.like())));
        if (counts.comment() > previous.comment())
            startDetached(m_notifier.showComments(riseOf(previous.comment(), counts.comment())));
        if (counts.mention() > previous.mention())
            startDetached(m_notifier.showMentions(riseOf(previous.mention(), counts.mention())));
        if (counts.system() > previous.system())
            startDetached(m_notifier.showSystem(riseOf(previous.system(), counts.system())));
    }
    m_notifyCounts = counts;
    Q_EMIT notifyCountsChanged();

    const qint64 interactions = counts.like() + counts.comment() + counts.mention() + counts.system();
    const qint64 total = interactions + counts.message();
    if (total != m_unreadTotal || interactions != m_unreadInteractions) {
        m_unreadTotal = int(std::min<qint64>(total, std::numeric_limits<int>::max()));
        m_unreadInteractions = int(std::min<qint64>(interactions, std::numeric_limits<int>::max()));
        Q_EMIT changed();
    }
}

void AppController::startUnreadPolling()
{
    m_unreadTimer->stop();
    if (!m_backgroundNotifications)
        return;
    m_unreadTimer->start();
    startDetached(refreshUnreadCounts());
}

void AppController::cancelUnreadPolling()
{
    m_unreadTimer->stop();
}

void AppController::stopUnreadPolling()
{
    cancelUnreadPolling();
    resetUnreadCounts();
}

void AppController::resetUnreadCounts()
{
    const bool hadCounts = m_notifyCounts.has_value();
    m_notifyCounts.reset();
    m_unreadTotal = 0;
    m_unreadInteractions = 0;
    if (hadCounts)
        Q_EMIT notifyCountsChanged();
}

bool AppController::unreadPollingActive() const
{
    return m_unreadTimer->isActive();
}

// ---- Background notifications ----

QCoro::Task<> AppController::initBackgroundNotifications()
{
    const bool enabled = UserPreferences::loadBackgroundNotifications();
    if (enabled != m_backgroundNotifications) {
        m_backgroundNotifications = enabled;
        Q_EMIT changed();
    }
    if (!enabled)
        co_return;
    auto init = m_notifier.init();
    co_await std::move(init);
    auto permission = m_notifier.requestPermission();
    co_await std::move(permission);
    if (m_session)
        startUnreadPolling();
}

QCoro::Task<> AppController::setBackgroundNotifications(bool enabled)
{
    if (enabled == m_backgroundNotifications)
        co_return;
    m_backgroundNotifications = enabled;
    Q_EMIT changed();
    UserPreferences::saveBackgroundNotifications(enabled);
    if (enabled) {
        auto init = m_notifier.init();
        co_await std::move(init);
        auto permission = m_notifier.requestPermission();
        co_await std::move(permission);
        // Switched off again while the notifier started: the later choice stands.
        if (m_session && m_backgroundNotifications)
            startUnreadPolling();
    } else {
        // The counts stay, so the next answer is compared with them.
        cancelUnreadPolling();
        auto cancel = m_notifier.cancelAll();
        co_await std::move(cancel);
    }
}

// ---- Automatic sign-in ----

QCoro::Task<> AppController::initAutoSign()
{
    const bool enabled = UserPreferences::loadAutoSignIn();
    if (enabled != m_autoSignIn) {
        m_autoSignIn = enabled;
        Q_EMIT changed();
    }
    m_autoSignTimer->stop();
    if (m_autoSignIn)
        startAutoSignTimer();
    co_return;
}

QCoro::Task<> AppController::setAutoSignIn(bool enabled)
{
    if (enabled == m_autoSignIn)
        co_return;
    m_autoSignIn = enabled;
    UserPreferences::saveAutoSignIn(enabled);
    m_autoSignTimer->stop();
    if (enabled)
        startAutoSignTimer();
    Q_EMIT changed();
}

bool AppController::autoSignActive() const
{
    return m_autoSignTimer->isActive();
}

void AppController::startAutoSignTimer()
{
    m_autoSignTimer->start();
    startDetached(maybeAutoSign());
}

QCoro::Task<> AppController::maybeAutoSign()
{
    if (!m_autoSignIn || !m_session)
        co_return;
    // The whole date, not the day of the month: the 5th of the next month is another day.
    const QDate today = m_clock.now().toLocalTime().date();
    if (m_autoSignDate == today)
        co_return;
    // Set before the first wait, so ticks that overlap start one attempt.
    m_autoSignDate = today;
    const quint64 generation = m_userGeneration;
    try {
        auto request = m_home.signList();
        const SignInfo info = co_await std::move(request);
        // Another member now: their own attempt decides.
        if (generation != m_userGeneration || info.hasSignedOn(today.day()))
            co_return;
        auto signing = sign();
        co_await std::move(signing);
    } catch (...) {
        // Tried again at the next tick; a clearing meanwhile has already made room for the new member's try.
        if (generation == m_userGeneration)
            m_autoSignDate.reset();
    }
}

// ---- What QML starts ----

PendingResult *AppController::startSetBackgroundNotifications(bool enabled)
{
    return PendingResult::track(setBackgroundNotifications(enabled));
}

PendingResult *AppController::startSetAutoSignIn(bool enabled)
{
    return PendingResult::track(setAutoSignIn(enabled));
}
