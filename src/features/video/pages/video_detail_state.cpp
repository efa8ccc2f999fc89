/*
 * Feeds the video page from up to three requests that run side by side, each a detached coroutine
 * that writes its own fields and then emits its own signals. The detail alone decides the page's
 * status, and only a failed detail lets retry() run, which then also repeats the other two if they
 * failed. Player state takes a round trip: selectQuality() and toggleDanmaku() only ask the
 * player, and the fields here change when its signals come back through the connections made in
 * registerPlayer().
 */
#include "features/video/pages/video_detail_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/common/variant_lists.h"
#include "core/config/user_preferences.h"
#include "core/navigation/navigator.h"
#include "core/widgets/content_link_handler.h"
#include "features/video/pages/detail_text.h"
#include "features/video/player/player_helpers.h"

// Chains signals so that derived properties refresh with what they read: showsAppBar reads the
// status and the player slot, partChips reads the qualities and the player's current quality. A
// new input to either needs a connection here.
VideoDetailState::VideoDetailState(QObject *parent) : QObject(parent)
{
    // Everything the back control depends on.
    connect(this, &VideoDetailState::statusChanged, this, &VideoDetailState::layoutChanged);
    connect(this, &VideoDetailState::qualitiesChanged, this, &VideoDetailState::layoutChanged);
    connect(this, &VideoDetailState::qualitiesChanged, this, &VideoDetailState::partChipsChanged);
    connect(this, &VideoDetailState::playerReported, this, &VideoDetailState::partChipsChanged);
}

void VideoDetailState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    // Kept twice: the plain object is what other pages are handed, the cast one makes the
    // requests. An object of another type leaves m_controller null, and the loaders then return
    // without touching any state.
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

void VideoDetailState::setPreview(const ContentPreview &preview)
{
    m_preview = preview;
    Q_EMIT previewChanged();
}

VideoDetailState::PlayerSlot VideoDetailState::playerSlot() const
{
    // Tested first because the list is also empty while the request runs. A failed request ends as
    // NoAddress, the same as an empty answer.
    if (m_qualitiesLoading)
        return PlayerSlot::Loading;
    return m_qualities.isEmpty() ? PlayerSlot::NoAddress : PlayerSlot::Player;
}

QVariantList VideoDetailState::qualitiesValue() const
{
    return toVariantList(m_qualities);
}

QVariantList VideoDetailState::partChips() const
{
    QVariantList chips;
    if (m_qualities.isEmpty())
        return chips;
    // Until the player reports a quality, the first one listed serves for the matching, but no
    // chip is marked current. With parts 1 to 3 and a reported quality of part 2, only P2 is
    // current.
    const VideoQuality reference = m_currentQuality.value_or(m_qualities.first());
    for (int part : PlayerHelpers::partNumbers(m_qualities)) {
        const std::optional<VideoQuality> pick = PlayerHelpers::matchingPartQuality(m_qualities, reference, part);
        chips.append(QVariantMap{{QStringLiteral("part"), part},
                                 {QStringLiteral("label"), QStringLiteral("P%1").arg(part)},
                                 {QStringLiteral("quality"), QVariant::fromValue(*pick)},
                                 {QStringLiteral("current"), m_currentQuality && m_currentQuality->part() == part}});
    }
    return chips;
}

QVariantList VideoDetailState::relatedValue() const
{
    return toVariantList(m_related);
}

QVariant VideoDetailState::currentQualityValue() const
{
    return m_currentQuality ? QVariant::fromValue(*m_currentQuality) : QVariant();
}

void VideoDetailState::start()
{
    if (m_started)
        return;
    // The controller and the preview must be set by now: the loaders read them straight away, and
    // a second start() does nothing.
    m_started = true;
    // None waits for another; each applies when it arrives.
    startDetached(loadDetail());
    if (m_preview.isVideo())
        startDetached(loadQualities());
    startDetached(loadRelated());

    m_sideRatio = UserPreferences::loadLandscapeSideRatio();
    m_fullCommentInput = UserPreferences::loadFullCommentInput();
    Q_EMIT preferencesChanged();
    Q_EMIT composerChanged();
}

void VideoDetailState::retry()
{
    // Once loadDetail() has put the status back to Loading, a second press stops here, so retries
    // do not overlap.
    if (!m_started || m_status != Status::Failed)
        return;
    startDetached(loadDetail());
    if (m_qualitiesFailed) {
        m_qualitiesFailed = false;
        // Set before the new request so that playerSlot() gives Loading instead of NoAddress while
        // it runs.
        m_qualitiesLoading = true;
        Q_EMIT qualitiesChanged();
        startDetached(loadQualities());
    }
    if (m_relatedFailed) {
        m_relatedFailed = false;
        m_relatedLoading = true;
        Q_EMIT relatedChanged();
        startDetached(loadRelated());
    }
}

QCoro::Task<> VideoDetailState::loadDetail()
{
    // The page may be destroyed during the await. This guard lives in the coroutine's own frame,
    // so it can still be tested afterwards.
    QPointer<VideoDetailState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    // Numbers each load so that only the latest one applies: if load 1 is still waiting when load
    // 2 starts, the counter is 2 and the reply to load 1 is dropped.
    const quint64 generation = ++m_detailGeneration;
    // A first load is already Loading and emits nothing; a retry comes from Failed and has to tell
    // the page.
    if (m_status != Status::Loading) {
        m_status = Status::Loading;
        Q_EMIT statusChanged();
    }

    std::optional<ContentDetail> detail;
    QString failure;
    try {
        detail = co_await controller->contentDetail(m_preview);
    } catch (...) {
        failure = PendingResult::messageOf(std::current_exception());
    }
    // The guard is tested first because the counter is a member and cannot be read once the page
    // is gone.
    if (!self || generation != m_detailGeneration)
        co_return;
    if (detail) {
        m_detail = *detail;
        m_status = Status::Loaded;
    } else {
        m_error = failure;
        m_status = Status::Failed;
    }
    Q_EMIT statusChanged();
    // What the part chips show depends on the item's type too.
    Q_EMIT qualitiesChanged();
}

// Needs no generation counter: retry() starts another request only when m_qualitiesFailed is set,
// which happens after the previous one has ended.
QCoro::Task<> VideoDetailState::loadQualities()
{
    QPointer<VideoDetailState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    std::optional<QList<VideoQuality>> qualities;
    try {
        qualities = co_await controller->videoQualities(m_preview.id());
    } catch (...) {
    }
    if (!self)
        co_return;
    m_qualitiesLoading = false;
    // Only an exception leaves the optional empty. An empty list counts as an answer, so retry()
    // does not ask for it again.
    m_qualitiesFailed = !qualities;
    m_qualities = qualities.value_or(QList<VideoQuality>());
    Q_EMIT qualitiesChanged();
}

QCoro::Task<> VideoDetailState::loadRelated()
{
    QPointer<VideoDetailState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    std::optional<QList<ContentPreview>> related;
    try {
        related = co_await controller->relatedContent(m_preview);
    } catch (...) {
    }
    if (!self)
        co_return;
    m_relatedLoading = false;
    // A failure here leaves the page's status alone, so it is repeated only when the detail has
    // failed as well.
    m_relatedFailed = !related;
    m_related = related.value_or(QList<ContentPreview>());
    Q_EMIT relatedChanged();
}

void VideoDetailState::settleTab(int index)
{
    if (index < 0 || index > 1 || index == m_tabIndex)
        return;
    m_tabIndex = index;
    Q_EMIT tabIndexChanged();
}

void VideoDetailState::registerPlayer(PlayerHandle *player)
{
    if (player == m_player)
        return;
    // Without this a replaced player could still overwrite the quality and danmaku state of the
    // new one.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (player) {
        connect(player, &PlayerHandle::qualityChanged, this, [this](const VideoQuality &quality) {
            m_currentQuality = quality;
            Q_EMIT playerReported();
        });
        connect(player, &PlayerHandle::danmakuChanged, this, [this](bool on) {
            m_danmakuOn = on;
            Q_EMIT playerReported();
        });
        // Qt clears QPointers before it emits destroyed, so hasPlayer() already reads false when
        // the page hears of it. The last reported quality stays.
        connect(player, &QObject::destroyed, this, &VideoDetailState::playerReported);
        // The signals carry later changes only, so the player's present state is read once here.
        m_currentQuality = player->currentQuality();
        m_danmakuOn = player->danmakuOn();
    }
    Q_EMIT playerReported();
}

void VideoDetailState::selectQuality(const QVariant &quality)
{
    if (m_player && quality.canConvert<VideoQuality>())
        m_player->selectQuality(quality.value<VideoQuality>());
}

void VideoDetailState::toggleDanmaku()
{
    if (m_player && isVideo())
        m_player->toggleDanmaku();
}

void VideoDetailState::composeDanmaku()
{
    if (!isVideo())
        return;
    if (!m_player || !m_player->acceptsDanmaku()) {
        NoticeHost::instance()->show(QStringLiteral("播放器尚未准备完成"));
        return;
    }
    startDetached(sendDanmaku(m_player));
}

QCoro::Task<> VideoDetailState::sendDanmaku(QPointer<PlayerHandle> player)
{
    // The sheet sends through the player itself, so a failed send can keep it open with its text.
    const QVariantMap properties{{QStringLiteral("player"), QVariant::fromValue<QObject *>(player.data())}};
    co_await Navigator::instance()->pushForResult(QStringLiteral("DanmakuComposeSheet"), properties);
}

void VideoDetailState::expandComposer()
{
    if (!m_composerExpanded) {
        m_composerExpanded = true;
        Q_EMIT composerChanged();
    }
}

void VideoDetailState::openTag(const QString &tag)
{
    Navigator::instance()->push(QStringLiteral("TagArticlesPage"),
                                {{QStringLiteral("controller"), QVariant::fromValue(m_controllerObject.data())},
                                 {QStringLiteral("tag"), tag}});
}

void VideoDetailState::openRelated(const QVariant &preview)
{
    // Checks the type only; the page receives the variant as it came.
    if (!preview.canConvert<ContentPreview>())
        return;
    Navigator::instance()->push(QStringLiteral("ContentDetailPage"),
                                {{QStringLiteral("controller"), QVariant::fromValue(m_controllerObject.data())},
                                 {QStringLiteral("preview"), preview}});
}

void VideoDetailState::openLink(const QString &address)
{
    ContentLinkHandler::instance()->openContentLink(m_controllerObject, address);
}

QString VideoDetailState::statistics() const
{
    // Works on the service's card, not on m_preview, so until the detail arrives it reads a
    // default ContentDetail.
    return DetailText::statisticsLine(item());
}
