#pragma once

#include <QCoroTask>
#include <functional>
#include <utility>

// Starts fire-and-forget work. Whatever the work throws ends here: nothing may reach the event loop. The
// optional handler sees the exception (rethrow it inside a try block to inspect it) and must not throw.
using DetachedErrorHandler = std::function<void(std::exception_ptr)>;

namespace detail {
QCoro::Task<> runDetached(QCoro::Task<> task, DetachedErrorHandler onError);
}

inline void startDetached(QCoro::Task<> task, DetachedErrorHandler onError = {})
{
    // The wrapper starts eagerly and frees its own frame when it ends, so dropping its handle is safe.
    [[maybe_unused]] auto handle = detail::runDetached(std::move(task), std::move(onError));
}

template<typename T>
void startDetached(QCoro::Task<T> task, DetachedErrorHandler onError = {})
{
    startDetached([](QCoro::Task<T> inner) -> QCoro::Task<> { co_await std::move(inner); }(std::move(task)),
                  std::move(onError));
}
