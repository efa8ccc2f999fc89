/*
 * Looks up one task by quality key and video id and republishes it as a view when it differs.
 * follow() subscribes to the engine's list signal, which arms a single-shot timer that ends in
 * refresh(). Input changes call refresh() directly, and until componentComplete() clears the
 * building flag both functions do nothing.
 */
#include "features/download/download_task_watch.h"

#include "core/download/download_manager.h"
#include "features/download/download_task_view.h"

DownloadTaskWatch::DownloadTaskWatch(QObject *parent) : QObject(parent)
{
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(250);
    connect(&m_refresh, &QTimer::timeout, this, &DownloadTaskWatch::refresh);
}

void DownloadTaskWatch::componentComplete()
{
    m_building = false;
    follow();
}

DownloadManager &DownloadTaskWatch::manager() const
{
    // The pointer clears itself when the manager is destroyed, which also leads back to the shared
    // instance.
    return m_manager ? *m_manager : DownloadManager::instance();
}

QObject *DownloadTaskWatch::managerObject() const
{
    return m_manager;
}

void DownloadTaskWatch::setManagerObject(QObject *manager)
{
    // An object of another type casts to null and counts as unset.
    auto *typed = qobject_cast<DownloadManager *>(manager);
    if (typed == m_manager)
        return;
    m_manager = typed;
    follow();
    Q_EMIT inputsChanged();
}

void DownloadTaskWatch::setVideoId(qint64 videoId)
{
    if (videoId == m_videoId)
        return;
    m_videoId = videoId;
    refresh();
    Q_EMIT inputsChanged();
}

void DownloadTaskWatch::setQualityKey(const QString &key)
{
    // Normalising before the comparison means two spellings of the same key cause no second
    // lookup.
    const QString normalized = DownloadTask::normalizeQualityKey(key);
    if (normalized == m_qualityKey)
        return;
    m_qualityKey = normalized;
    refresh();
    Q_EMIT inputsChanged();
}

void DownloadTaskWatch::setRefreshInterval(int msecs)
{
    if (msecs == m_refresh.interval())
        return;
    m_refresh.setInterval(std::max(0, msecs));
    Q_EMIT inputsChanged();
}

void DownloadTaskWatch::follow()
{
    if (m_building)
        return;
    disconnect(m_subscription);
    // A download publishes its list many times a second; the button follows a few times a second.
    m_subscription = connect(&manager(), &DownloadManager::tasksChanged, this, [this] {
        // A running timer is not restarted. With signals every 50 ms and a 250 ms interval, a
        // restart each time would put the refresh off until the signals stopped.
        if (!m_refresh.isActive())
            m_refresh.start();
    });
    refresh();
}

void DownloadTaskWatch::refresh()
{
    if (m_building)
        return;
    // An object created from C++ gets no parser callbacks, so its first lookup subscribes here;
    // follow() then calls back into refresh() with the connection in place.
    if (!m_subscription) {
        follow();
        return;
    }
    QVariant next;
    // A zero id or an empty key skips the lookup, leaving the task null.
    if (m_videoId != 0 && !m_qualityKey.isEmpty()) {
        if (const std::optional<DownloadTask> found = manager().findTask(m_qualityKey, m_videoId))
            next = QVariant::fromValue(DownloadTaskView(*found));
    }
    if (next == m_task)
        return;
    m_task = std::move(next);
    Q_EMIT taskChanged();
}
