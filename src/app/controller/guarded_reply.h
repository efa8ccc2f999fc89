#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// One reply to a request that a newer request, or a clearing of the member's data, may have overtaken. A
// counter raised by each of those tells: a reply whose counter moved on is stale.
template<typename T>
struct GuardedReply
{
    std::optional<T> value;         // the reply
    std::optional<QString> failure; // else the message of the service error
    bool stale = false;             // the counter moved on meanwhile: store nothing, not even a busy flag
};

// Awaits a request started just now, while counter holds its current value; counter must outlive the wait.
// A ServiceError becomes the failure; any other failure passes on, after onFailure ran unless the reply is
// stale.
template<typename ServiceError, typename T, typename OnFailure>
QCoro::Task<GuardedReply<T>> awaitGuarded(QCoro::Task<T> request, const quint64 &counter, OnFailure onFailure)
{
    const quint64 generation = counter;
    GuardedReply<T> reply;
    try {
        reply.value.emplace(co_await std::move(request));
    } catch (const ServiceError &error) {
        reply.failure = error.message();
    } catch (...) {
        if (generation == counter)
            onFailure();
        throw;
    }
    reply.stale = generation != counter;
    co_return reply;
}
