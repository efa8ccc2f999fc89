/*
 * Copies text in a detached coroutine and reports the outcome through signals. copy() returns
 * without waiting for the end of the write; its callback then either emits failed or raises
 * justCopied, starts the timer that lowers it and emits copied.
 */
#include "core/widgets/clipboard_writer.h"

#include "core/common/detached_task.h"
#include "core/platform/clipboard.h"
#include "core/platform/platform_registry.h"

#include <QPointer>
#include <QTimer>

namespace {

// Takes its arguments by value, since the coroutine can outlive the copy() call that started it.
QCoro::Task<> write(QPointer<ClipboardWriter> writer, QString text, std::function<void(bool, QString)> done)
{
    Clipboard *clipboard = PlatformRegistry::service<Clipboard>(Clipboard::serviceName());
    QString failure;
    try {
        if (!clipboard)
            throw ClipboardError(QStringLiteral("没有可用的剪贴板"));
        QCoro::Task<> writing = clipboard->setText(text);
        co_await std::move(writing);
    } catch (const KelvuError &error) {
        failure = error.message();
    }
    // The view may have gone during the wait. This check is what lets the callback use its own
    // pointer unchecked.
    if (writer)
        done(failure.isEmpty(), failure);
}

} // namespace

int &ClipboardWriter::defaultFeedbackMs()
{
    static int ms = 1500;
    return ms;
}

ClipboardWriter::ClipboardWriter(QObject *parent) : QObject(parent), m_feedbackMs(defaultFeedbackMs()) {}

void ClipboardWriter::setFeedbackMs(int ms)
{
    if (ms == m_feedbackMs)
        return;
    m_feedbackMs = ms;
    Q_EMIT feedbackMsChanged();
}

void ClipboardWriter::copy(const QString &text)
{
    QPointer<ClipboardWriter> self(this);
    startDetached(write(self, text, [self](bool ok, const QString &failure) {
        if (!ok) {
            Q_EMIT self->failed(QStringLiteral("复制失败：") + failure);
            return;
        }
        self->setJustCopied(true);
        // With the writer as context, the timer's call is dropped once the writer is destroyed.
        QTimer::singleShot(self->m_feedbackMs, self, [self] { self->setJustCopied(false); });
        Q_EMIT self->copied();
    }));
}

void ClipboardWriter::setJustCopied(bool copied)
{
    if (copied == m_justCopied)
        return;
    m_justCopied = copied;
    Q_EMIT justCopiedChanged();
}
