/*
 * Carries the outcome of a coroutine to QML. track and rejected both create the object and end in
 * report, which queues the storing of the outcome, the signals and the deletion.
 */
#include "app/controller/pending_result.h"

#include "core/common/kelvu_error.h"

#include <QJSEngine>
#include <QMetaObject>

PendingResult *PendingResult::create()
{
    auto *pending = new PendingResult;
    QJSEngine::setObjectOwnership(pending, QJSEngine::CppOwnership);
    return pending;
}

PendingResult *PendingResult::track(QCoro::Task<> task)
{
    // The lambda only fills the parameter: follow does not call it for a task without a value.
    return track(std::move(task), [] { return QVariant(); });
}

PendingResult *PendingResult::rejected(std::exception_ptr error)
{
    auto *pending = create();
    pending->report(QVariant(), error);
    return pending;
}

QString PendingResult::messageOf(std::exception_ptr error)
{
    try {
        // Needs a non-null error, which report checks before calling.
        std::rethrow_exception(error);
    } catch (const KelvuError &failure) {
        return failure.message();
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return QString();
}

void PendingResult::report(QVariant value, std::exception_ptr error)
{
    const QString message = error ? messageOf(error) : QString();
    // Queued: a task that ends at once must not report before the caller could connect.
    QMetaObject::invokeMethod(
        this,
        [this, value = std::move(value), isFailure = bool(error), message] {
            // All four fields are set before the first signal, so a doneChanged handler sees a
            // complete outcome.
            m_done = true;
            m_failed = isFailure;
            m_result = value;
            m_errorMessage = message;
            Q_EMIT doneChanged();
            if (isFailure)
                Q_EMIT failed(message);
            else
                Q_EMIT finished(value);
            // Deferred, because handlers of the signals above may still be using the object.
            deleteLater();
        },
        Qt::QueuedConnection);
}
