#include "app/shell/notice_host.h"

#include <QJSEngine>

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
    m_timer.start();
    Q_EMIT changed();
}

void NoticeHost::dismiss()
{
    m_timer.stop();
    if (!m_showing)
        return;
    m_showing = false;
    Q_EMIT changed();
}
