/*
 * Drives a QMediaPlayer through a small state machine and mirrors its signals into the base
 * class's properties. initialize moves from Idle to Opening and suspends on a waiter; loaded media
 * moves the stage to Prerolling, and a seekable player to Ready. Success, error, time limit and
 * disposal all end the opening through settle, which acts once and wakes the coroutine from the
 * event loop. The playback operations work only in Ready, and Disposed is final.
 */
#include "core/platform/qt_video_controller.h"

#include "core/platform/decoder_warm_up.h"
#include "core/platform/video_controller_error.h"

#include <QAudioOutput>
#include <QCoroSignal>
#include <QMediaMetaData>
#include <QSize>
#include <QVideoSink>
#include <cmath>
#include <optional>

// Resumes the coroutine waiting for the source to open. It is shared with that coroutine and resumes it
// from the event loop, so the controller may be gone (or still inside a player callback) when it settles.
class QtVideoController::OpenWaiter : public QObject
{
    Q_OBJECT

public:
    // Set before settled is emitted, so that initialize does not wait for a signal that has
    // already gone out.
    bool done = false;
    std::optional<VideoControllerError> failure;

Q_SIGNALS:
    void settled();
};

namespace {
VideoControllerError disposedError()
{
    return VideoControllerError(VideoControllerError::Kind::Disposed, QStringLiteral("video controller disposed"));
}
} // namespace

QtVideoController::QtVideoController(QUrl source, DecoderWarmUp &decoders, QObject *parent)
    : VideoController(parent),
      m_source(std::move(source)),
      m_decoders(decoders),
      m_player(new QMediaPlayer(this)),
      m_audio(new QAudioOutput(this)),
      m_sink(new QVideoSink(this))
{
    m_player->setAudioOutput(m_audio);
    m_player->setVideoSink(m_sink);
    // The signals report changes only, so the starting volume is copied by hand.
    updateVolume(m_audio->volume());
    m_timeLimit.setSingleShot(true);
    m_timeLimit.setTimerType(Qt::PreciseTimer);

    connect(&m_timeLimit, &QTimer::timeout, this, &QtVideoController::onTimeLimit);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &QtVideoController::onMediaStatus);
    connect(m_player, &QMediaPlayer::seekableChanged, this, &QtVideoController::onSeekable);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &QtVideoController::onError);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        // Cleared before playing is announced, so a listener never sees a completed video that
        // plays. It also lets position reports through again.
        if (state == QMediaPlayer::PlayingState)
            updateCompleted(false);
        updatePlaying(state == QMediaPlayer::PlayingState);
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        // At the end the back end's last position report can fall short of the duration.
        if (!isCompleted())
            updatePosition(Duration(ms));
    });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) { updateDuration(Duration(ms)); });
    connect(m_player, &QMediaPlayer::playbackRateChanged, this, [this](qreal rate) { updatePlaybackSpeed(rate); });
    connect(m_audio, &QAudioOutput::volumeChanged, this, [this](float volume) { updateVolume(volume); });
    // Queued: the sink announces a new size while it still holds the lock that videoSize() takes.
    connect(m_sink, &QVideoSink::videoSizeChanged, this, &QtVideoController::readAspectRatio, Qt::QueuedConnection);
}

QtVideoController::~QtVideoController()
{
    // Without this a coroutine still waiting in initialize would never resume. The queued call
    // holds the waiter, not the controller.
    if (m_stage == Stage::Opening || m_stage == Stage::Prerolling)
        settle(disposedError());
}

QCoro::Task<> QtVideoController::initialize(Duration timeLimit)
{
    switch (m_stage) {
    case Stage::Disposed:
        throw disposedError();
    case Stage::Ready:
        co_return;
    case Stage::Opening:
    case Stage::Prerolling:
    case Stage::Failed:
        throw VideoControllerError(VideoControllerError::Kind::Failed,
                                   QStringLiteral("video controller initialised twice"));
    case Stage::Idle:
        break;
    }

    auto waiter = std::make_shared<OpenWaiter>();
    // Waiter and stage are in place before whenLoaded is called, because openSource acts only in
    // Opening and settle needs the waiter. The local copy keeps the waiter alive after settle has
    // moved the member away.
    m_waiter = waiter;
    m_stage = Stage::Opening;
    m_limit = timeLimit;
    m_decoders.whenLoaded(this, [this] { openSource(); });

    if (!waiter->done)
        co_await qCoro(waiter.get(), &OpenWaiter::settled);
    // Only the waiter is touched from here: the controller may have been destroyed meanwhile.
    if (waiter->failure)
        throw *waiter->failure;
}

void QtVideoController::openSource()
{
    // Disposed while the decoders loaded.
    if (m_stage != Stage::Opening)
        return;
    // Started before the source is set: should setSource report a failure at once, settle stops a
    // running timer. Started afterwards, it would still fire on a settled controller.
    m_timeLimit.start(m_limit);
    m_player->setSource(m_source);
}

void QtVideoController::settle(std::optional<VideoControllerError> failure)
{
    // The first outcome wins. A bad source can raise both errorOccurred and InvalidMedia, and the
    // second finds the stage Failed and is dropped. Errors during playback end here too, as the
    // stage is then Ready.
    if (m_stage != Stage::Opening && m_stage != Stage::Prerolling)
        return;
    m_timeLimit.stop();
    if (failure) {
        // On disposal the stage is left to dispose, which sets Disposed itself.
        if (failure->kind() != VideoControllerError::Kind::Disposed)
            m_stage = Stage::Failed;
    } else {
        // Ready comes first, so that a listener to initializedChanged can call play or seekTo at
        // once. Duration and aspect ratio are filled in before that signal for the same reason.
        m_stage = Stage::Ready;
        updateDuration(Duration(m_player->duration()));
        readAspectRatio();
        updateInitialized(true);
    }
    std::shared_ptr<OpenWaiter> waiter = std::move(m_waiter);
    QMetaObject::invokeMethod(
        waiter.get(),
        [waiter, failure] {
            waiter->failure = failure;
            waiter->done = true;
            Q_EMIT waiter->settled();
        },
        Qt::QueuedConnection);
}

void QtVideoController::onMediaStatus(QMediaPlayer::MediaStatus status)
{
    if (m_stage == Stage::Opening) {
        switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::StalledMedia:
            // The stage changes before the pause, so a seekableChanged raised from within pause()
            // already counts.
            m_stage = Stage::Prerolling;
            m_player->pause();
            // A player that is seekable by now may send no further seekableChanged, so onSeekable
            // alone could wait until the time limit.
            if (m_player->isSeekable())
                settle(std::nullopt);
            return;
        case QMediaPlayer::InvalidMedia:
            settle(VideoControllerError(VideoControllerError::Kind::Failed,
                                        m_player->errorString().isEmpty() ? QStringLiteral("video could not be opened")
                                                                          : m_player->errorString()));
            return;
        default:
            return;
        }
    }
    if (m_stage == Stage::Prerolling && status == QMediaPlayer::InvalidMedia) {
        settle(VideoControllerError(VideoControllerError::Kind::Failed, QStringLiteral("video could not be opened")));
        return;
    }
    if (m_stage != Stage::Ready)
        return;
    updateBuffering(status == QMediaPlayer::BufferingMedia || status == QMediaPlayer::StalledMedia);
    if (status == QMediaPlayer::EndOfMedia) {
        // The position goes first, so listeners to completedChanged find it at the end. With a
        // duration of 60000 ms and a last report of 59960, it becomes 60000, and later reports are
        // ignored while completed is set.
        updatePosition(duration());
        updateCompleted(true);
    }
}

void QtVideoController::onSeekable(bool seekable)
{
    if (m_stage == Stage::Prerolling && seekable)
        settle(std::nullopt);
}

void QtVideoController::onError(QMediaPlayer::Error, const QString &text)
{
    settle(VideoControllerError(VideoControllerError::Kind::Failed,
                                text.isEmpty() ? QStringLiteral("video could not be played") : text));
}

void QtVideoController::onTimeLimit()
{
    // Settling first moves an opening controller to Failed, so whatever the player reports while
    // its source is cleared cannot replace the TimedOut error.
    settle(VideoControllerError(VideoControllerError::Kind::TimedOut,
                                QStringLiteral("video did not open within %1 ms").arg(m_limit.count())));
    // Stop the back end from waiting any longer on a source that does not answer.
    m_player->setSource(QUrl());
}

void QtVideoController::readAspectRatio()
{
    QSize size = m_sink->videoSize();
    // Until the sink knows a frame size, the resolution in the metadata serves. With neither, the
    // last ratio stays. A size of 1920 by 1080 gives about 1.78.
    if (size.isEmpty())
        size = m_player->metaData().value(QMediaMetaData::Resolution).toSize();
    if (size.isEmpty())
        return;
    const double ratio = double(size.width()) / double(size.height());
    if (std::isfinite(ratio) && ratio > 0)
        updateAspectRatio(ratio);
}

// Called from coroutines, so the exception reaches whoever awaits the operation.
void QtVideoController::requireReady() const
{
    if (m_stage == Stage::Disposed)
        throw disposedError();
    if (m_stage != Stage::Ready)
        throw VideoControllerError(VideoControllerError::Kind::Failed,
                                   QStringLiteral("video controller is not initialised"));
}

QCoro::Task<> QtVideoController::play()
{
    requireReady();
    m_player->play();
    co_return;
}

QCoro::Task<> QtVideoController::pause()
{
    requireReady();
    m_player->pause();
    co_return;
}

QCoro::Task<> QtVideoController::seekTo(Duration position)
{
    requireReady();
    // With a duration of 60000 ms, 75000 becomes 60000 and -500 becomes 0. While the duration is
    // still 0, only the lower bound applies.
    Duration target = std::max(position, Duration(0));
    if (duration() > Duration(0))
        target = std::min(target, duration());
    m_player->setPosition(target.count());
    // Completed is cleared so that later position reports count again. The target is published at
    // once, without waiting for the player to report it.
    updateCompleted(false);
    updatePosition(target);
    co_return;
}

QCoro::Task<> QtVideoController::setVolume(double volume)
{
    requireReady();
    // The volume property follows through volumeChanged, not from here.
    m_audio->setVolume(float(std::clamp(volume, 0.0, 1.0)));
    co_return;
}

QCoro::Task<> QtVideoController::setPlaybackSpeed(double speed)
{
    requireReady();
    // Written as a negation so that NaN is refused along with zero and negative speeds.
    if (!(speed > 0) || !std::isfinite(speed))
        throw VideoControllerError(VideoControllerError::Kind::Failed, QStringLiteral("invalid playback speed"));
    m_player->setPlaybackRate(speed);
    co_return;
}

QCoro::Task<> QtVideoController::dispose()
{
    if (m_stage == Stage::Disposed)
        co_return;
    // Must precede the change to Disposed: settle ignores that stage, and a pending initialize
    // would then never resume.
    settle(disposedError());
    m_stage = Stage::Disposed;
    m_timeLimit.stop();
    m_player->stop();
    m_player->setSource(QUrl());
    // Media status is ignored once disposed, so nothing else would clear the buffering flag.
    updatePlaying(false);
    updateBuffering(false);
}

#include "qt_video_controller.moc"
