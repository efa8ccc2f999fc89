/*
 * Awaits a task and ends its exceptions here, after offering them to the handler.
 */
#include "core/common/detached_task.h"

namespace detail {

QCoro::Task<> runDetached(QCoro::Task<> task, DetachedErrorHandler onError)
{
    try {
        co_await std::move(task);
    } catch (...) {
        if (onError) {
            // Stops the handler's own exceptions too.
            try {
                onError(std::current_exception());
            } catch (...) {
            }
        }
    }
}

} // namespace detail
