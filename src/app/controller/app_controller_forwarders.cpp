/*
 * Carries playback, danmaku, reaction, favourite, reward and tag requests between QML and m_home.
 * Coroutines forward typed arguments to m_home, and the start methods wrap them in a PendingResult
 * and convert the answer for QML. Loosely typed input from scripts is settled before a coroutine
 * is called: reaction names become a ReactionAction, and tag cursors become optional ids. An
 * unknown reaction name is turned into a rejected result without a request being made.
 */
#include "app/controller/app_controller.h"
#include "app/controller/qml_values.h"

#include <QVariantList>
#include <QVariantMap>
#include <stdexcept>

namespace {

// The match is exact and case-sensitive: "like" gives ReactionAction::like, while "Like" or an
// empty string gives no action.
std::optional<ReactionAction> reactionAction(const QString &action)
{
    if (action == u"like")
        return ReactionAction::like;
    if (action == u"dislike")
        return ReactionAction::dislike;
    if (action == u"cancel")
        return ReactionAction::cancel;
    // An empty optional leaves the decision to the caller, which rejects the request instead of
    // falling back to some default reaction.
    return std::nullopt;
}

using QmlValues::listValue;
using QmlValues::recordValue;

// Reads a cursor that a script may have left out. The string "42" gives 42, "abc" gives no cursor,
// and 0 stays a real cursor of 0.
std::optional<qint64> cursorOf(const QVariant &value)
{
    // QML's undefined arrives as an invalid QVariant and its null as a null one; both mean that no
    // cursor was given.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    // The ok flag is what separates a true 0 from a failed conversion, since toLongLong returns 0
    // in both cases.
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

// The preview is taken by value so that it stays alive in the coroutine frame while the request is
// under way.
QCoro::Task<ContentDetail> AppController::contentDetail(ContentPreview preview)
{
    auto request = m_home.getDetail(std::move(preview));
    co_return co_await std::move(request);
}

QCoro::Task<QList<ContentPreview>> AppController::relatedContent(ContentPreview preview)
{
    auto request = m_home.getRelated(std::move(preview));
    co_return co_await std::move(request);
}

QCoro::Task<QList<VideoQuality>> AppController::videoQualities(qint64 videoId)
{
    auto request = m_home.getVideoQualities(videoId);
    co_return co_await std::move(request);
}

QCoro::Task<QList<DanmakuItem>> AppController::danmaku(qint64 videoId, int part)
{
    auto request = m_home.getDanmaku(videoId, part);
    co_return co_await std::move(request);
}

QCoro::Task<> AppController::sendDanmaku(QString text, qint64 videoId, int part, double seconds)
{
    // The part goes before the video id here, the reverse of this method's order: video 5000 and
    // part 2 become sendDanmaku(text, 2, 5000, seconds). Both are integers, so a swap would
    // compile and narrow the id to int.
    auto request = m_home.sendDanmaku(std::move(text), part, videoId, seconds);
    co_await std::move(request);
}

QCoro::Task<ResourceReactionStatus> AppController::reactionStatus(qint64 resourceId, int resourceType)
{
    auto request = m_home.getReactionStatus(resourceId, resourceType);
    co_return co_await std::move(request);
}

// Takes the enum, so C++ callers cannot pass an unknown action; names are handled only in
// startSetReaction.
QCoro::Task<> AppController::setReaction(ReactionAction action, qint64 resourceId, int resourceType)
{
    auto request = m_home.setReaction(action, resourceId, resourceType);
    co_await std::move(request);
}

QCoro::Task<bool> AppController::isFavorite(qint64 resourceId, int resourceType)
{
    auto request = m_home.isFavorite(resourceId, resourceType);
    co_return co_await std::move(request);
}

// The folder comes first, then the resource by id and type. removeFavorite uses the same order,
// and folder and resource ids share a type.
QCoro::Task<> AppController::addFavorite(qint64 folderId, qint64 resourceId, int resourceType)
{
    auto request = m_home.addFavorite(folderId, resourceId, resourceType);
    co_await std::move(request);
}

QCoro::Task<> AppController::removeFavorite(qint64 folderId, qint64 resourceId, int resourceType)
{
    auto request = m_home.removeFavorite(folderId, resourceId, resourceType);
    co_await std::move(request);
}

QCoro::Task<QString> AppController::reward(qint64 resourceId, int resourceType, int coins)
{
    // The coins move to the front: resource 900, type 1 and 2 coins become reward(2, 900, 1).
    // Leaving the order unchanged would compile and spend the wrong number.
    auto request = m_home.reward(coins, resourceId, resourceType);
    co_return co_await std::move(request);
}

QCoro::Task<TagContentPage> AppController::tagContents(QString tag, bool includeArticles, bool includeVideos,
                                                       std::optional<qint64> articleCursor,
                                                       std::optional<qint64> videoCursor)
{
    // Articles and videos have separate switches and separate cursors, and m_home puts the article
    // cursor before both switches and the video cursor after them.
    auto request = m_home.getTagContents(std::move(tag), articleCursor, includeArticles, includeVideos, videoCursor);
    co_return co_await std::move(request);
}

// ---- What QML starts ----

PendingResult *AppController::startContentDetail(const ContentPreview &preview)
{
    return PendingResult::track(contentDetail(preview), &recordValue<ContentDetail>);
}

PendingResult *AppController::startRelatedContent(const ContentPreview &preview)
{
    return PendingResult::track(relatedContent(preview), &listValue<ContentPreview>);
}

PendingResult *AppController::startVideoQualities(qint64 videoId)
{
    return PendingResult::track(videoQualities(videoId), &listValue<VideoQuality>);
}

PendingResult *AppController::startDanmaku(qint64 videoId, int part)
{
    return PendingResult::track(danmaku(videoId, part), &listValue<DanmakuItem>);
}

PendingResult *AppController::startSendDanmaku(const QString &text, qint64 videoId, int part, double seconds)
{
    return PendingResult::track(sendDanmaku(text, videoId, part, seconds));
}

PendingResult *AppController::startReactionStatus(qint64 resourceId, int resourceType)
{
    return PendingResult::track(reactionStatus(resourceId, resourceType), &recordValue<ResourceReactionStatus>);
}

// The name is checked before the coroutine exists, so a wrong one costs no request.
PendingResult *AppController::startSetReaction(const QString &action, qint64 resourceId, int resourceType)
{
    const std::optional<ReactionAction> chosen = reactionAction(action);
    // The caller still gets a PendingResult, not a null pointer, so it can handle a bad name in
    // the same way as a failed request.
    if (!chosen)
        return PendingResult::rejected(std::make_exception_ptr(std::invalid_argument("unknown reaction action")));
    return PendingResult::track(setReaction(*chosen, resourceId, resourceType));
}

PendingResult *AppController::startIsFavorite(qint64 resourceId, int resourceType)
{
    return PendingResult::track(isFavorite(resourceId, resourceType), [](bool favorite) { return QVariant(favorite); });
}

PendingResult *AppController::startAddFavorite(qint64 folderId, qint64 resourceId, int resourceType)
{
    return PendingResult::track(addFavorite(folderId, resourceId, resourceType));
}

PendingResult *AppController::startRemoveFavorite(qint64 folderId, qint64 resourceId, int resourceType)
{
    return PendingResult::track(removeFavorite(folderId, resourceId, resourceType));
}

PendingResult *AppController::startReward(qint64 resourceId, int resourceType, int coins)
{
    // The string returned by reward is given to QML as it is, so no named converter is needed.
    return PendingResult::track(reward(resourceId, resourceType, coins),
                                [](const QString &message) { return QVariant(message); });
}

PendingResult *AppController::startTagContents(const QString &tag, bool includeArticles, bool includeVideos,
                                               const QVariant &articleCursor, const QVariant &videoCursor)
{
    // The cursors are converted independently. An undefined article cursor with a video cursor of
    // 90 gives no value for the first and 90 for the second.
    auto task = tagContents(tag, includeArticles, includeVideos, cursorOf(articleCursor), cursorOf(videoCursor));
    // A QCoro task can be moved but not copied, so the local has to be moved into track.
    return PendingResult::track(std::move(task), [](const TagContentPage &page) {
        QVariantMap map;
        map.insert(QStringLiteral("items"), listValue(page.items()));
        // Either id may be absent, so both pass through optionalValue; the two hasMore flags below
        // are kept apart for the same split between articles and videos.
        map.insert(QStringLiteral("articleLastId"), QmlValues::optionalValue(page.articleLastId()));
        map.insert(QStringLiteral("videoLastId"), QmlValues::optionalValue(page.videoLastId()));
        map.insert(QStringLiteral("articleHasMore"), page.articleHasMore());
        map.insert(QStringLiteral("videoHasMore"), page.videoHasMore());
        return QVariant(map);
    });
}
