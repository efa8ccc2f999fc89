#pragma once

#include "core/common/detached_task.h"
#include "core/download/download_exception.h"
#include "core/download/download_status.h"
#include "core/download/download_transport.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// Something a run waits for that a stop of its task should cut short.
class DownloadStopWaiter
{
public:
    virtual ~DownloadStopWaiter() = default;
    virtual void stopped() = 0;
};

// The stop request that a task's run and the user's actions share; whichever comes first creates it. A stop
// is cooperative: the run looks at the flag between steps, the abort ends a body that is being read, and
// whatever else the run waits for (an address, a connection, a retry's wait) is left behind at once.
struct DownloadTaskControl
{
    bool cancelled = false;
    std::optional<DownloadStatus> stopStatus; // paused or canceled; none when the task is being deleted
    DownloadConnection *connection = nullptr; // of the part being downloaded; none between attempts
    // The first failure among the records the run did not wait for.
    std::exception_ptr recordFailure;
    std::vector<std::weak_ptr<DownloadStopWaiter>> stopWaiters;

    void stop(std::optional<DownloadStatus> status)
    {
        cancelled = true;
        stopStatus = status;
        if (connection)
            connection->abort();
        // From the event loop, so that the action that stops the task goes on before the run does.
        for (std::weak_ptr<DownloadStopWaiter> &waiter : std::exchange(stopWaiters, {})) {
            const auto wake = [waiter] {
                if (const std::shared_ptr<DownloadStopWaiter> alive = waiter.lock())
                    alive->stopped();
            };
            if (QCoreApplication *application = QCoreApplication::instance())
                QMetaObject::invokeMethod(application, wake, Qt::QueuedConnection);
            else
                wake();
        }
    }

    void whenStopped(std::weak_ptr<DownloadStopWaiter> waiter)
    {
        std::erase_if(stopWaiters, [](const std::weak_ptr<DownloadStopWaiter> &known) { return known.expired(); });
        stopWaiters.push_back(std::move(waiter));
    }

    // The run ends with a failed record at its next step, as it would had it waited for the write.
    void throwIfRecordFailed() const
    {
        if (recordFailure)
            std::rethrow_exception(recordFailure);
    }
};

namespace DownloadStop {

template<typename T>
struct Race final : DownloadStopWaiter
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool finished = false;
    std::coroutine_handle<> waiter;

    void wake()
    {
        if (std::coroutine_handle<> handle = std::exchange(waiter, {}))
            handle.resume();
    }
    void stopped() override { wake(); }
};

template<typename T>
QCoro::Task<> finish(QCoro::Task<T> work, std::shared_ptr<Race<T>> race)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(work);
        else
            race->value = co_await std::move(work);
    } catch (...) {
        race->error = std::current_exception();
    }
    race->finished = true;
    race->wake();
}

} // namespace DownloadStop

// Awaits the work unless the task is stopped first: then it throws DownloadCancelledException at once, and the
// work finishes behind it with its result dropped (a connection that opens late is closed as it goes).
template<typename T>
QCoro::Task<T> unlessStopped(QCoro::Task<T> work, std::shared_ptr<DownloadTaskControl> control)
{
    using Race = DownloadStop::Race<T>;
    const auto race = std::make_shared<Race>();
    startDetached(DownloadStop::finish(std::move(work), race));
    if (!race->finished && !control->cancelled) {
        control->whenStopped(race);
        struct Suspend
        {
            Race &race;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) noexcept { race.waiter = handle; }
            void await_resume() const noexcept {}
        };
        co_await Suspend{*race};
    }
    if (!race->finished)
        throw DownloadCancelledException();
    if (race->error)
        std::rethrow_exception(race->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*race->value);
}

// Starts a change of the task's record without waiting for its write, which the store may hold back for a
// moment to merge it with others. The change is in memory at once; a failed write is kept for the run.
template<typename T>
void recordBehind(QCoro::Task<T> record, const std::shared_ptr<DownloadTaskControl> &control)
{
    startDetached(std::move(record), [control](std::exception_ptr error) {
        if (!control->recordFailure)
            control->recordFailure = error;
    });
}
