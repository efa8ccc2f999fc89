/*
 * Holds the one gate, shared by the whole process, that pooled work passes before it starts; its
 * mutex guards both the flag and the count of waiting workers.
 */
#include "features/content/conversion_worker.h"

#include "core/network/service_config.h"

#include <QMutex>
#include <QWaitCondition>

namespace {

struct Gate
{
    QMutex mutex;
    QWaitCondition opened;
    bool held = false;
    int waiting = 0;

    static Gate &instance()
    {
        static Gate gate;
        return gate;
    }
};

} // namespace

void ConversionWorker::prepare()
{
    // Read once here, so that the worker finds the service settings made.
    ServiceConfig::current();
}

void ConversionWorker::pass()
{
    Gate &gate = Gate::instance();
    QMutexLocker lock(&gate.mutex);
    if (!gate.held)
        return;
    ++gate.waiting;
    // Waiting releases the mutex, so hold() and held() can still get in. The loop checks again
    // because a wake-up may be spurious or the gate held anew.
    while (gate.held)
        gate.opened.wait(&gate.mutex);
    --gate.waiting;
}

void ConversionWorker::hold(bool held)
{
    Gate &gate = Gate::instance();
    const QMutexLocker lock(&gate.mutex);
    gate.held = held;
    if (!held)
        gate.opened.wakeAll();
}

int ConversionWorker::held()
{
    Gate &gate = Gate::instance();
    const QMutexLocker lock(&gate.mutex);
    return gate.waiting;
}
