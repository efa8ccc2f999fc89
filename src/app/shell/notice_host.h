#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickItem;

// The transient notice at the bottom of the window, over every page and sheet. One shows at a time: a new
// one replaces the one shown and starts its own time. State objects call show() from C++, views from QML;
// the root view draws it. Tests read what it showed from history(). It stands clear of the input it may be
// about: the text field that has the focus and the composers that ask for it (keepClear).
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

    // A composer at the bottom of its page: a notice shown while it shows stands above it.
    Q_INVOKABLE void keepClear(QQuickItem *item);
    // The margin from the bottom of the area (the window's content) that keeps a notice of the size, centred
    // in it, clear of the focused text field and of the composers that show: resting when it would cover
    // none of them there. What starts in the upper half of the area is left to be covered at its foot.
    Q_INVOKABLE qreal bottomMarginIn(QQuickItem *area, QSizeF size, qreal resting) const;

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
    QList<QPointer<QQuickItem>> m_keptClear;
};
