#pragma once

#include "features/content/export/article_export_data.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One export run as its progress dialog shows it: the latest report, the cancel flag, and the run's request
// to close the dialog. It lives for that run only.
class ExportProgressState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the export run.")
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString progress READ progress NOTIFY progressChanged FINAL)
    // The report, or the title while none arrived.
    Q_PROPERTY(QString shownText READ shownText NOTIFY progressChanged FINAL)
    Q_PROPERTY(bool cancelRequested READ cancelRequested NOTIFY cancelRequestedChanged FINAL)

public:
    explicit ExportProgressState(QString title = {}, QObject *parent = nullptr)
        : QObject(parent), m_title(std::move(title))
    {
    }

    const QString &title() const { return m_title; }
    const QString &progress() const { return m_progress; }
    QString shownText() const { return m_progress.isEmpty() ? m_title : m_progress; }
    bool cancelRequested() const { return m_cancellation.cancelled(); }
    bool shown() const { return m_shown; }
    const ExportCancellation &cancellation() const { return m_cancellation; }

    void report(const QString &text)
    {
        if (text == m_progress)
            return;
        m_progress = text;
        Q_EMIT progressChanged();
    }
    void finish() { Q_EMIT closeRequested(); }

    // The dialog has risen over the dimmed page (or will not show at all): the run may now start work that
    // holds the event loop, in which no transition moves on.
    Q_INVOKABLE void markShown()
    {
        if (m_shown)
            return;
        m_shown = true;
        Q_EMIT shownChanged();
    }

    // Only raises the flag: the run stops at its next cancellation point and closes the dialog itself.
    Q_INVOKABLE void cancel()
    {
        if (m_cancellation.cancelled())
            return;
        m_cancellation.requestCancel();
        Q_EMIT cancelRequestedChanged();
    }

Q_SIGNALS:
    void progressChanged();
    void cancelRequestedChanged();
    void closeRequested();
    void shownChanged();

private:
    QString m_title;
    QString m_progress;
    ExportCancellation m_cancellation;
    bool m_shown = false;
};
