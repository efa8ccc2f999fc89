/*
 * Keeps the one current notice, its timer and a bounded history, and works out how high the notice
 * must stand. show() and dismiss() change the state and emit the one signal that all three
 * properties share; the timer ends a notice through dismiss().
 */
#include "app/shell/notice_host.h"

#include "app/shell/keyboard_navigation.h"
#include "app/shell/sight.h"

#include <QJSEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>

namespace {

// Between the notice and what it stands above.
constexpr qreal gap = 12;

} // namespace

NoticeHost::NoticeHost(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(defaultDurationMs);
    connect(&m_timer, &QTimer::timeout, this, &NoticeHost::dismiss);
}

NoticeHost *NoticeHost::instance()
{
    static NoticeHost *host = new NoticeHost(nullptr);
    return host;
}

NoticeHost *NoticeHost::create(QQmlEngine *, QJSEngine *)
{
    // C++ ownership keeps the QML engine from deleting the instance that C++ callers share.
    NoticeHost *host = instance();
    QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
    return host;
}

void NoticeHost::show(const QString &text)
{
    if (text.isEmpty())
        return;
    m_text = text;
    m_showing = true;
    ++m_serial;
    m_history.append(text);
    if (m_history.size() > historyLimit)
        m_history.removeFirst();
    // Starting a running timer restarts it, so a replacing notice gets the full duration.
    m_timer.start();
    Q_EMIT changed();
}

void NoticeHost::dismiss()
{
    m_timer.stop();
    if (!m_showing)
        return;
    // The text stays, so a view can still draw it while the notice leaves.
    m_showing = false;
    Q_EMIT changed();
}

void NoticeHost::keepClear(QQuickItem *item)
{
    // Drops destroyed items and an earlier entry of this one, so each item is listed once; null
    // only prunes.
    m_keptClear.removeIf([item](const QPointer<QQuickItem> &kept) { return !kept || kept == item; });
    if (item)
        m_keptClear.append(item);
}

qreal NoticeHost::bottomMarginIn(QQuickItem *area, QSizeF size, qreal resting) const
{
    if (!area)
        return resting;
    QList<const QQuickItem *> inputs;
    for (const QPointer<QQuickItem> &kept : m_keptClear) {
        if (kept && Sight::of(kept) != Sight::State::Hidden)
            inputs.append(kept);
    }
    const QQuickItem *focus = area->window() ? area->window()->activeFocusItem() : nullptr;
    if (focus && KeyboardNavigation::isTextField(focus) && Sight::of(focus) != Sight::State::Hidden)
        inputs.append(focus);

    const qreal height = area->height();
    const QRectF atRest((area->width() - size.width()) / 2, height - resting - size.height(), size.width(),
                        size.height());
    // With height 800, resting 24 and a notice 40 high, the notice spans 736 to 776. An
    // overlapping input whose top is at 740 gives 800 - 740 + 12 = 72; the highest such input
    // decides.
    qreal margin = resting;
    for (const QQuickItem *input : std::as_const(inputs)) {
        const QRectF box = area->mapRectFromItem(input, QRectF(0, 0, input->width(), input->height()));
        if (box.top() >= height / 2 && box.intersects(atRest))
            margin = std::max(margin, height - box.top() + gap);
    }
    return margin;
}
