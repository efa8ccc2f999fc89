#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

// Opens once, when the first of the signals it watches fires, so that a coroutine can wait for "whichever
// comes first" with a time limit of its own. Opening before anyone waits is remembered. The waiter resumes
// from the event loop, never inside the sender's signal, so it may abort or delete the sender freely.
class SignalGate final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    template<typename Sender, typename Signal>
    void openOn(const Sender *sender, Signal signal)
    {
        connect(sender, signal, this, &SignalGate::open);
    }

    void open();
    bool isOpen() const { return m_open; }

    // True once the gate is open; false when the limit passed first. A negative limit never passes.
    QCoro::Task<bool> wait(std::chrono::milliseconds limit = std::chrono::milliseconds{-1});

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

namespace detail {

template<typename T>
struct LimitedOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
    bool settled = false;
    QPointer<SignalGate> gate;
};

template<typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<LimitedOutcome<T>> outcome)
{
    try {
        T value = co_await std::move(task);
        outcome->value.emplace(std::move(value));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->settled = true;
    if (outcome->gate)
        outcome->gate->open();
}

} // namespace detail

// The task's value (or its exception), or none when the limit passes first. A task left behind runs on and
// its outcome is dropped; the caller should make it end (abort its request) so that it frees what it holds.
template<typename T>
QCoro::Task<std::optional<T>> withinLimit(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    SignalGate gate;
    auto outcome = std::make_shared<detail::LimitedOutcome<T>>();
    outcome->gate = &gate;
    // Dropping the handle detaches the watcher; it frees its own frame when the task ends.
    [[maybe_unused]] auto watcher = detail::settle<T>(std::move(task), outcome);
    QCoro::Task<bool> opened = gate.wait(limit);
    co_await std::move(opened);
    if (!outcome->settled)
        co_return std::nullopt;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(outcome->value);
}
