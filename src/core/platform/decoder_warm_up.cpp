#include "core/platform/decoder_warm_up.h"

#include <QLibrary>
#include <QPromise>
#include <QThreadPool>
#include <memory>

namespace {
// Through the C interface of GStreamer, which QtMultimedia plays with on Linux; where another back end plays
// (Windows' own, or one chosen by QT_MEDIA_BACKEND) there is nothing to load.
void loadGStreamerDecoders()
{
    const QByteArray backend = qgetenv("QT_MEDIA_BACKEND");
    if (!backend.isEmpty() && backend != "gstreamer")
        return;
    QLibrary library(QStringLiteral("gstreamer-1.0"), 0);
    if (!library.load())
        return;
    using Init = int (*)(int *, char ***, void **);
    using LoadByName = void *(*)(const char *);
    using Unref = void (*)(void *);
    const auto init = reinterpret_cast<Init>(library.resolve("gst_init_check"));
    const auto loadByName = reinterpret_cast<LoadByName>(library.resolve("gst_plugin_load_by_name"));
    const auto unref = reinterpret_cast<Unref>(library.resolve("gst_object_unref"));
    if (!init || !loadByName || !unref || !init(nullptr, nullptr, nullptr))
        return;
    // The http source, the type finders, the MP4 demuxer, the H.264 and AAC parsers and the decoders, which
    // alone take most of the time; a missing one is left to fail the stream that needs it.
    for (const char *plugin : {"soup", "typefindfunctions", "isomp4", "videoparsersbad", "audioparsers", "libav"}) {
        if (void *loaded = loadByName(plugin))
            unref(loaded);
    }
}
} // namespace

DecoderWarmUp::DecoderWarmUp(std::function<void()> load, QObject *parent) : QObject(parent), m_load(std::move(load))
{
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, [this] {
        m_loaded = true;
        Q_EMIT loaded();
    });
}

DecoderWarmUp::~DecoderWarmUp()
{
    m_loading.waitForFinished();
}

DecoderWarmUp &DecoderWarmUp::process()
{
    static DecoderWarmUp *warmUp = new DecoderWarmUp(loadGStreamerDecoders);
    return *warmUp;
}

void DecoderWarmUp::whenLoaded(QObject *context, std::function<void()> then)
{
    if (m_loaded) {
        then();
        return;
    }
    connect(this, &DecoderWarmUp::loaded, context, std::move(then), Qt::SingleShotConnection);
    if (m_started)
        return;
    m_started = true;
    auto promise = std::make_shared<QPromise<void>>();
    m_loading = promise->future();
    m_watcher.setFuture(m_loading);
    promise->start();
    QThreadPool::globalInstance()->start([promise, load = m_load] {
        try {
            load();
        } catch (...) {
            // What did not load now loads with the first stream that needs it.
        }
        promise->finish();
    });
}
