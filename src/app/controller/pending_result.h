#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <utility>

// The completion of one operation that QML started. It reports exactly once, always after the call that
// handed it out has returned, so a page may connect to it first, and deletes itself right after: read the
// outcome in the handlers. The engine never collects it while the operation runs.
class PendingResult : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Handed out by the controller's operations.")
    Q_PROPERTY(bool done READ done NOTIFY doneChanged FINAL)
    // The operation's value once it succeeded; undefined for operations without one.
    Q_PROPERTY(QVariant result READ result NOTIFY doneChanged FINAL)
    Q_PROPERTY(bool succeeded READ succeeded NOTIFY doneChanged FINAL)
    // What a notice shows after the action's prefix.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY doneChanged FINAL)

public:
    bool done() const { return m_done; }
    const QVariant &result() const { return m_result; }
    bool succeeded() const { return m_done && !m_failed; }
    const QString &errorMessage() const { return m_errorMessage; }

    // Follows the task; toVariant turns its value into what QML reads.
    template<typename T, typename ToVariant>
    static PendingResult *track(QCoro::Task<T> task, ToVariant toVariant)
    {
        auto *pending = create();
        follow(std::move(task), std::move(toVariant), QPointer<PendingResult>(pending));
        return pending;
    }
    static PendingResult *track(QCoro::Task<> task);
    // Fails with the error without running anything.
    static PendingResult *rejected(std::exception_ptr error);

    // The message of a failure as the user reads it.
    static QString messageOf(std::exception_ptr error);

Q_SIGNALS:
    void finished(const QVariant &result);
    void failed(const QString &message);
    void doneChanged();

private:
    PendingResult() = default;
    static PendingResult *create();

    template<typename T, typename ToVariant>
    static QCoro::Task<> follow(QCoro::Task<T> task, ToVariant toVariant, QPointer<PendingResult> pending)
    {
        QVariant value;
        std::exception_ptr error;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
            } else {
                T outcome = co_await std::move(task);
                value = toVariant(outcome);
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (pending)
            pending->report(std::move(value), error);
    }

    void report(QVariant value, std::exception_ptr error);

    bool m_done = false;
    bool m_failed = false;
    QVariant m_result;
    QString m_errorMessage;
};
