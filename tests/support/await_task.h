#pragma once

#include "support/wait_site.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>

// QVERIFY and QCOMPARE return from the function, which a coroutine cannot; these end it with co_return.
#define CO_VERIFY(statement)                                                                                  \
    do {                                                                                                      \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, "", __FILE__, __LINE__))                \
            co_return;                                                                                        \
    } while (false)
#define CO_COMPARE(actual, expected)                                                                          \
    do {                                                                                                      \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__))                       \
            co_return;                                                                                        \
    } while (false)

namespace KelvuTest {

// Thrown when a task does not finish in time, so a hang fails the test instead of blocking CI.
struct AwaitTimeout : std::runtime_error
{
    AwaitTimeout() : std::runtime_error("the awaited task did not finish in time") {}
};

namespace detail {
template<typename T>
struct AwaitState
{
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    QEventLoop loop;
};

template<typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}
} // namespace detail

// Runs the event loop until the task ends; returns its value or rethrows its exception.
template<typename T>
T await(QCoro::Task<T> task, int timeoutMs = defaultTimeoutMs)
{
    auto state = std::make_shared<detail::AwaitState<T>>();
    detail::drive<T>(std::move(task), state);
    if (!state->done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &state->loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        state->loop.exec();
    }
    if (!state->done)
        throw AwaitTimeout();
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

// Awaits a task that must fail with E and returns the exception; any other outcome fails the test.
template<typename E, typename T>
E awaitFailure(QCoro::Task<T> task, int timeoutMs = defaultTimeoutMs)
{
    try {
        await(std::move(task), timeoutMs);
    } catch (const E &error) {
        return error;
    }
    throw std::runtime_error("the task did not fail with the expected exception");
}

namespace detail {
inline QByteArray typeName(const std::type_info &type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && readable ? QByteArray(readable.get()) : QByteArray(type.name());
}

// The exception being handled, as a failure message shows it.
inline QByteArray describeCurrentException()
{
    try {
        throw;
    } catch (const AwaitTimeout &error) {
        return error.what();
    } catch (const std::exception &error) {
        return "it threw " + typeName(typeid(error)) + ": " + error.what();
    } catch (...) {
        return "it threw something that is no std::exception";
    }
}

// How an awaited task ended in a test function: its value, or why it failed.
template<typename T>
struct Outcome
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    QByteArray failure;

    T take()
    {
        if constexpr (!std::is_void_v<T>)
            return std::move(*value);
    }
};

template<typename T>
Outcome<T> awaitOutcome(QCoro::Task<T> task, int timeoutMs = defaultTimeoutMs)
{
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>)
            await(std::move(task), timeoutMs);
        else
            outcome.value.emplace(await(std::move(task), timeoutMs));
    } catch (...) {
        outcome.failure = "The awaited task failed: " + describeCurrentException();
    }
    return outcome;
}

template<typename E, typename T>
Outcome<E> awaitFailureOutcome(QCoro::Task<T> task, int timeoutMs = defaultTimeoutMs)
{
    Outcome<E> outcome;
    try {
        await(std::move(task), timeoutMs);
        outcome.failure = "The awaited task succeeded; it should have failed with " + typeName(typeid(E));
    } catch (const E &error) {
        outcome.value.emplace(error);
    } catch (...) {
        outcome.failure =
            "The awaited task should have failed with " + typeName(typeid(E)) + "; " + describeCurrentException();
    }
    return outcome;
}
} // namespace detail

} // namespace KelvuTest

// A test function awaits through these, not through await() and awaitFailure() alone: an exception that leaves
// a test function ends the whole suite (QtTest reports it and throws it on), while these fail the one test and
// return from it, as QVERIFY does. Each is an expression with the task's value (the expected exception):
//     KELVU_AWAIT(controller->play());
//     const QList<DanmakuItem> items = KELVU_AWAIT(repository.danmaku(7, 1), 8000);
//     const auto error = KELVU_AWAIT_FAILURE(VideoControllerError, controller->initialize(300ms));
#define KELVU_AWAIT(...)                                                                                      \
    ({                                                                                                        \
        auto kelvuOutcome = KelvuTest::detail::awaitOutcome(__VA_ARGS__);                                    \
        if (!kelvuOutcome.failure.isEmpty()) {                                                                \
            QTest::qFail(kelvuOutcome.failure.constData(), __FILE__, __LINE__);                               \
            return;                                                                                           \
        }                                                                                                     \
        kelvuOutcome.take();                                                                                  \
    })
#define KELVU_AWAIT_FAILURE(ExceptionType, ...)                                                               \
    ({                                                                                                        \
        auto kelvuOutcome = KelvuTest::detail::awaitFailureOutcome<ExceptionType>(__VA_ARGS__);               \
        if (!kelvuOutcome.failure.isEmpty()) {                                                                \
            QTest::qFail(kelvuOutcome.failure.constData(), __FILE__, __LINE__);                               \
            return;                                                                                           \
        }                                                                                                     \
        kelvuOutcome.take();                                                                                  \
    })

namespace KelvuTest {

// A task left running while the test acts, such as the question a dialog asks until the test answers it:
//     KelvuTest::Running<bool> asking(Dialogs::confirm(request));
//     ... tap "确定" ...
//     QVERIFY(app.waitFor([&] { return asking.done(); }));
//     QCOMPARE(asking.value(), true);
template<typename T>
class Running
{
public:
    explicit Running(QCoro::Task<T> task) { keep(std::move(task), m_state); }

    bool done() const { return m_state->value.has_value() || m_state->error; }
    // The value it ended with; rethrows its failure.
    const T &value() const
    {
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return *m_state->value;
    }

private:
    struct State
    {
        std::optional<T> value;
        std::exception_ptr error;
    };
    static QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            state->value.emplace(co_await std::move(task));
        } catch (...) {
            state->error = std::current_exception();
        }
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Spins the event loop until the condition holds or the time is up; true once it held. Silent: for a wait
// whose end of time is no failure by itself.
template<typename Condition>
bool waitUntilQuietly(Condition condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    QTimer deadline;
    deadline.setSingleShot(true);
    // The loop hands out the rest of its turn's events after the quit: on a loaded machine these often undo a
    // condition that is always briefly true (a window's layout between two frames), so it is not asked again.
    bool held = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!held && condition()) {
            held = true;
            loop.quit();
        }
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(2);
    deadline.start(timeoutMs);
    loop.exec();
    return held || condition();
}

// The same, logging where it was awaited when the condition never held.
template<typename Condition>
bool waitUntil(Condition condition, int timeoutMs = defaultTimeoutMs, WaitSite where = WaitSite::here())
{
    if (waitUntilQuietly(condition, timeoutMs))
        return true;
    reportTimeout("its condition", timeoutMs, where);
    return false;
}

} // namespace KelvuTest
