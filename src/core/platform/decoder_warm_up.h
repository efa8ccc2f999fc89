#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <functional>

// Loads the multimedia back end's decoders once, off the UI thread, before a video controller opens its
// source. The back end loads them on first use otherwise, inside the first source's time to open: a fraction
// of a second on an idle machine, several seconds on a busy one, none of it the source's.
class DecoderWarmUp : public QObject
{
    Q_OBJECT

public:
    // Runs load on a worker thread once, at the first whenLoaded().
    explicit DecoderWarmUp(std::function<void()> load, QObject *parent = nullptr);
    // Waits for a load still running.
    ~DecoderWarmUp() override;

    // The process's own: it loads what a stream of the service (MP4 with H.264 and AAC, over http) needs.
    static DecoderWarmUp &process();

    bool isLoaded() const { return m_loaded; }
    // Calls then on the UI thread once the decoders are loaded: at once when they are, else later, unless
    // context is gone by then.
    void whenLoaded(QObject *context, std::function<void()> then);

Q_SIGNALS:
    void loaded();

private:
    std::function<void()> m_load;
    QFuture<void> m_loading;
    QFutureWatcher<void> m_watcher;
    bool m_started = false;
    bool m_loaded = false;
};
