#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The transient notice at the bottom of the window, over every page and sheet. One shows at a time: a new
// one replaces the one shown and starts its own time. State objects call show() from C++, views from QML;
// the root view draws it. Tests read what it showed from history().
class NoticeHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed FINAL)
    Q_PROPERTY(bool showing READ showing NOTIFY changed FINAL)
    // Raised by every notice, so the view can tell a repeated text from the one already shown.
    Q_PROPERTY(int serial READ serial NOTIFY changed FINAL)

public:
    static constexpr int defaultDurationMs = 4000;
    // The most texts history() keeps.
    static constexpr int historyLimit = 100;

    // Not default-constructible, or QML would build an instance of its own.
    explicit NoticeHost(QObject *parent);

    static NoticeHost *instance();
    static NoticeHost *create(QQmlEngine *, QJSEngine *);

    QString text() const { return m_text; }
    bool showing() const { return m_showing; }
    int serial() const { return m_serial; }

    // An empty text shows nothing.
    Q_INVOKABLE void show(const QString &text);
    Q_INVOKABLE void dismiss();

    int durationMs() const { return m_timer.interval(); }
    void setDurationMs(int msecs) { m_timer.setInterval(msecs); }

    // The texts shown, oldest first.
    const QStringList &history() const { return m_history; }
    void clearHistory() { m_history.clear(); }

Q_SIGNALS:
    void changed();

private:
    QTimer m_timer;
    QString m_text;
    bool m_showing = false;
    int m_serial = 0;
    QStringList m_history;
};
