#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// The conversions of rich content (normalising a body, its blocks, the export's texts and picture scans) and
// the export's file copies take time growing with what they read, so they run on the thread pool while the
// window goes on drawing. The work takes plain values and gives one back, sharing nothing with its caller,
// who awaits the future on its own thread; what the work throws comes out of the future.
class ConversionWorker
{
public:
    ConversionWorker() = delete;

    template<typename Work>
    static QFuture<std::invoke_result_t<Work &>> run(Work work)
    {
        using Result = std::invoke_result_t<Work &>;
        prepare();
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
            pass();
            try {
                promise->addResult(work());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // For tests: while held, every conversion waits on its worker thread before it starts, so that a test
    // can look at the window meanwhile however fast the machine converts. held() counts those waiting.
    static void hold(bool held);
    static int held();

private:
    // On the calling thread, before the work leaves it.
    static void prepare();
    // On the worker, before the work.
    static void pass();
};
