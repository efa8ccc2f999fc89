/*
 * Plays one quality at a time through a platform controller that is replaced at each choice.
 * Choosing a quality notes the position, raises the generation and starts a detached coroutine,
 * which releases the old controller, creates the new one, opens it, seeks and perhaps plays. That
 * coroutine can outlive both the choice and this object, so it checks both after waiting, before
 * going on. Old controllers are disposed of in a detached task of their own.
 */
#include "features/video/stand_in_video_player.h"

#include "core/common/detached_task.h"
#include "core/config/user_preferences.h"
#include "core/platform/platform_registry.h"
#include "core/platform/video_controller.h"
#include "core/platform/video_controller_factory.h"
#include "features/video/video_detail_state.h"

#include <chrono>

namespace {

constexpr std::chrono::seconds openLimit{10};

} // namespace

StandInVideoPlayer::StandInVideoPlayer(QObject *parent) : PlayerHandle(parent)
{
}

StandInVideoPlayer::~StandInVideoPlayer()
{
    release();
}

void StandInVideoPlayer::setPage(VideoDetailState *page)
{
    if (page == m_page)
        return;
    m_page = page;
    if (page)
        page->registerPlayer(this);
    Q_EMIT pageChanged();
}

QVariantList StandInVideoPlayer::qualitiesValue() const
{
    QVariantList list;
    for (const VideoQuality &quality : m_qualities)
        list.append(QVariant::fromValue(quality));
    return list;
}

void StandInVideoPlayer::setQualities(const QVariantList &qualities)
{
    m_qualities.clear();
    for (const QVariant &value : qualities) {
        if (value.canConvert<VideoQuality>())
            m_qualities.append(value.value<VideoQuality>());
    }
    Q_EMIT qualitiesChanged();
    // Only a player without a current quality starts on its own; a later list leaves the chosen
    // one playing.
    if (!m_current && !m_qualities.isEmpty())
        selectQuality(m_qualities.first());
}

bool StandInVideoPlayer::playing() const
{
    return m_controller && m_controller->isPlaying();
}

QString StandInVideoPlayer::qualityText() const
{
    if (!m_current)
        return QString();
    const QString name = m_current->label().isEmpty() ? m_current->name() : m_current->label();
    return QStringLiteral("P%1 · %2").arg(m_current->part()).arg(name);
}

void StandInVideoPlayer::togglePlay()
{
    // Ignored until the source is open. The playing property follows the controller's own signal,
    // not this call.
    if (!m_controller || !m_controller->isInitialized())
        return;
    if (m_controller->isPlaying())
        startDetached(m_controller->pause());
    else
        startDetached(m_controller->play());
}

void StandInVideoPlayer::selectQuality(const VideoQuality &quality)
{
    // Another quality of the same part goes on from where the picture stands.
    const qint64 position =
        m_controller && m_current && m_current->part() == quality.part() ? m_controller->positionMs() : 0;
    // Set only after the position is worked out, which needs the old part: leaving part 1 at 65000
    // ms for another quality of part 1 resumes there, while part 2 starts at 0.
    m_current = quality;
    Q_EMIT qualityChanged(quality);
    Q_EMIT qualityTextChanged();
    startDetached(open(quality, position, ++m_generation));
}

void StandInVideoPlayer::toggleDanmaku()
{
    m_danmakuOn = !m_danmakuOn;
    Q_EMIT danmakuChanged(m_danmakuOn);
}

void StandInVideoPlayer::release()
{
    if (!m_controller)
        return;
    std::unique_ptr<VideoController> old = std::move(m_controller);
    // From here on, a controller being disposed of can no longer report its playing changes as
    // this player's.
    disconnect(old.get(), nullptr, this, nullptr);
    // Handed over as an argument because a coroutine keeps its parameters in its frame, whereas a
    // capture would vanish with the temporary lambda.
    VideoController *gone = old.release();
    // The controller frees itself once its source is released.
    startDetached([](VideoController *controller) -> QCoro::Task<> {
        std::unique_ptr<VideoController> owned(controller);
        co_await owned->dispose();
    }(gone));
}

QCoro::Task<> StandInVideoPlayer::open(VideoQuality quality, qint64 position, quint64 generation)
{
    QPointer<StandInVideoPlayer> self(this);
    release();
    m_failed = false;
    auto *factory = PlatformRegistry::service<VideoControllerFactory>(VideoControllerFactory::serviceName());
    if (!factory) {
        m_failed = true;
        Q_EMIT controllerChanged();
        co_return;
    }
    m_controller = factory->createForNetwork(QUrl(quality.url()));
    connect(m_controller.get(), &VideoController::playingChanged, this, &StandInVideoPlayer::playingChanged);
    Q_EMIT controllerChanged();
    // The member may hold another controller after a wait, so this call keeps to the one it made
    // and uses it only once the check has passed.
    VideoController *controller = m_controller.get();
    try {
        co_await controller->initialize(openLimit);
        // The guarded pointer must be tested first, as reading m_generation needs a living object.
        if (!self || generation != m_generation)
            co_return;
        if (position > 0)
            co_await controller->seekTo(std::chrono::milliseconds(position));
        // Checked again because the seek is another wait in which a new choice can arrive.
        if (!self || generation != m_generation)
            co_return;
        if (UserPreferences::loadAutoPlay())
            co_await controller->play();
    } catch (...) {
        // A failed seek or automatic play ends here too and counts as a failure. One from a
        // superseded call is dropped, so it cannot mark the newer source as failed.
        if (self && generation == m_generation) {
            m_failed = true;
            Q_EMIT controllerChanged();
        }
    }
}
