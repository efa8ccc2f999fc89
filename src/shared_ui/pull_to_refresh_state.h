#pragma once

#include "app/controller/pending_result.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// Pull-to-refresh over a list: pulling the list down past its top by the threshold and letting go asks for
// a refresh; the indicator spins until the refresh's PendingResult completes, whether it succeeded or failed.
// Pulls while a refresh runs start nothing.
class PullToRefreshState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // How far the list is pulled past its top, in pixels.
    Q_PROPERTY(qreal pull READ pull WRITE setPull NOTIFY pullChanged FINAL)
    // The user holds the list; letting go of an armed pull refreshes.
    Q_PROPERTY(bool dragging READ dragging WRITE setDragging NOTIFY draggingChanged FINAL)
    Q_PROPERTY(qreal threshold READ threshold WRITE setThreshold NOTIFY thresholdChanged FINAL)
    // 0..1 of the threshold, for the indicator as it follows the pull.
    Q_PROPERTY(qreal progress READ progress NOTIFY pullChanged FINAL)
    Q_PROPERTY(bool armed READ armed NOTIFY pullChanged FINAL)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged FINAL)

public:
    static constexpr qreal defaultThreshold = 72;

    explicit PullToRefreshState(QObject *parent = nullptr);

    qreal pull() const { return m_pull; }
    void setPull(qreal pull);
    bool dragging() const { return m_dragging; }
    void setDragging(bool dragging);
    qreal threshold() const { return m_threshold; }
    void setThreshold(qreal threshold);
    qreal progress() const;
    bool armed() const { return m_armed; }
    bool refreshing() const { return m_refreshing; }

    // The refresh the action started; null ends at once. Spins until it completes.
    Q_INVOKABLE void track(PendingResult *refresh);
    // Starts a refresh as a release of an armed pull would.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void pullChanged();
    void draggingChanged();
    void thresholdChanged();
    void refreshingChanged();
    // Call the action and hand its PendingResult to track.
    void refreshRequested();

private:
    void setRefreshing(bool refreshing);
    void updateArmed();

    qreal m_pull = 0;
    bool m_dragging = false;
    qreal m_threshold = defaultThreshold;
    bool m_armed = false;
    bool m_refreshing = false;
    QPointer<PendingResult> m_refresh;
};
