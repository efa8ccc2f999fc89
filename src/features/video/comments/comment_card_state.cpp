/*
 * Resolves a nameless author through a cache shared by the cards, and loads, merges and closes the
 * reply panel. Requests run as detached coroutines that hold a QPointer to the card and touch its
 * members after the wait only if it still lives. Reply lists pass through setReplies(), which
 * matches the tiles in m_replyStates to m_replies by id. Paging rests on m_replyPage, which
 * advances only when a page has arrived, and on replyTotal(), which corrects the record's count by
 * the posts and deletes seen here.
 */
#include "features/video/comments/comment_card_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/common/id_text.h"
#include "core/navigation/navigator.h"
#include "features/content/rich_content_normalizer.h"
#include "features/video/comments/comment_text.h"

namespace {

// The comment authors' profiles for the run; only successful lookups land here.
QHash<qint64, UserProfile> &authorCache()
{
    static QHash<qint64, UserProfile> cache;
    return cache;
}

const CommentLikeState::Words commentWords{QStringLiteral("评论"), QStringLiteral("请先在“我的”页面登录后再点赞")};
const CommentLikeState::Words replyWords{QStringLiteral("回复"), QStringLiteral("请先在“我的”页面登录后再点赞")};

QString firstCharacter(const QString &name, const QString &fallback)
{
    // The check also keeps name.at(0) below from reading past the end of an empty string.
    if (name.isEmpty())
        return fallback;
    // A letter outside the basic plane is two code units.
    return name.left(name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1);
}

void defaultOpenDialog(QVariantMap properties)
{
    if (Navigator::instance())
        Navigator::instance()->push(QStringLiteral("CommentReplyDialog"), properties);
}

} // namespace

CommentReplyState::CommentReplyState(AppController *controller, CommunityComment reply, QObject *parent)
    : CommentLikeState(controller, std::move(reply), replyWords, parent)
{
}

QString CommentReplyState::shownName() const
{
    return comment().userName().isEmpty() ? QStringLiteral("用户 %1").arg(comment().userId()) : comment().userName();
}

QString CommentReplyState::avatar() const
{
    const std::optional<QUrl> safe = safeHttpUri(comment().avatar());
    return safe ? safe->toString() : QString();
}

CommentCardState::CommentCardState(AppController *controller, CommunityComment record, QObject *parent)
    : CommentLikeState(controller, std::move(record), commentWords, parent), m_openDialog(&defaultOpenDialog)
{
    const CommunityComment &c = comment();
    for (qsizetype i = 0; i < c.images().size(); ++i) {
        const std::optional<QUrl> safe = safeHttpUri(c.images().at(i));
        const QString address = safe ? safe->toString() : QString();
        // A refused address still gets an entry with an empty source, so indexes here match the
        // record's images and openImage() can ignore it. The index in the tag keeps one picture
        // used twice apart: the second image of comment 7 starts with comment-image-7-1. The
        // address is filled in last, so that percent escapes in it are not taken for place markers
        // by a later arg().
        m_images.append(QVariantMap{{QStringLiteral("source"), address},
                                    {QStringLiteral("tag"), QStringLiteral("comment-image-%1-%2-%3")
                                                                .arg(c.id())
                                                                .arg(i)
                                                                .arg(address)}});
    }
    if (c.userName().isEmpty() && c.userId() != 0) {
        m_usesLookup = c.avatar().isEmpty();
        const auto cached = authorCache().constFind(c.userId());
        if (cached != authorCache().cend()) {
            m_profile = *cached;
        } else {
            // Set before the coroutine starts: it runs at once up to its first real wait, and may
            // already clear the flag if it never has to wait.
            m_lookingUp = true;
            startDetached(lookUpAuthor(c.userId()));
        }
    }
}

void CommentCardState::forgetAuthorsForTest()
{
    authorCache().clear();
}

QCoro::Task<> CommentCardState::lookUpAuthor(qint64 userId)
{
    QPointer<CommentCardState> self(this);
    QPointer<AppController> controller = this->controller();
    std::optional<UserProfile> profile;
    try {
        if (controller)
            profile = co_await controller->userProfile(userId);
    } catch (...) {
    }
    // Stored before the check on self, so a lookup whose card has gone still serves later cards.
    // Failures are not stored, and the next card for that author asks again.
    if (profile)
        authorCache().insert(userId, *profile);
    if (!self)
        co_return;
    m_profile = profile;
    m_lookingUp = false;
    Q_EMIT headerChanged();
}

QString CommentCardState::shownName() const
{
    if (m_usesLookup) {
        if (m_lookingUp)
            return QStringLiteral("加载中…");
        if (m_profile && !m_profile->name().isEmpty())
            return m_profile->name();
    } else if (!comment().userName().isEmpty()) {
        return comment().userName();
    }
    // Reached when no name is known: the lookup failed, it returned an empty name, or the record
    // has none and the lookup is not used for the header.
    return QStringLiteral("用户 %1").arg(comment().userId());
}

QString CommentCardState::shownAvatar() const
{
    const QString avatar = m_usesLookup ? (m_profile && !m_lookingUp ? m_profile->avatar() : QString())
                                        : comment().avatar();
    const std::optional<QUrl> safe = safeHttpUri(avatar);
    return safe ? safe->toString() : QString();
}

QString CommentCardState::letter() const
{
    if (m_usesLookup)
        return firstCharacter(m_profile && !m_lookingUp ? m_profile->name() : QString(), QStringLiteral("U"));
    return firstCharacter(comment().userName(), QStringLiteral("U"));
}

QList<QObject *> CommentCardState::replies() const
{
    QList<QObject *> tiles;
    if (!m_replies)
        return tiles;
    // Order comes from the record list, since the hash of tiles has none.
    for (const CommunityComment &reply : *m_replies)
        tiles.append(m_replyStates.value(reply.id()));
    return tiles;
}

QString CommentCardState::moreRepliesText() const
{
    return QStringLiteral("加载更多回复（已显示 %1/%2）").arg(replyRecords().size()).arg(replyTotal());
}

void CommentCardState::setReplies(QList<CommunityComment> replies)
{
    QHash<qint64, CommentReplyState *> kept;
    for (const CommunityComment &reply : replies) {
        // take() moves each surviving tile out of the old hash, so what is left there after the
        // loop is exactly the tiles to drop. Reusing a tile keeps its like state and the object
        // QML is bound to when further pages arrive.
        CommentReplyState *tile = m_replyStates.take(reply.id());
        if (!tile) {
            tile = new CommentReplyState(controller(), reply, this);
            const qint64 id = reply.id();
            // The id is captured by value, because reply refers into a list that is moved away
            // below.
            connect(tile, &CommentLikeState::deleted, this, [this, id] { replyDeleted(id); });
        }
        kept.insert(reply.id(), tile);
    }
    // Tiles of replies no longer shown go after this turn, as their views may still be in a handler.
    for (CommentReplyState *gone : std::as_const(m_replyStates))
        gone->deleteLater();
    m_replyStates = kept;
    m_replies = std::move(replies);
}

void CommentCardState::toggleReplies()
{
    if (!m_replies) {
        loadReplies(false);
        return;
    }
    // Releases the tiles first. setReplies() leaves an empty list behind, which still counts as an
    // open panel, so the reset must come after it.
    setReplies({});
    m_replies.reset();
    m_replyError.clear();
    m_replyPage = 0;
    m_hasMoreReplies = false;
    Q_EMIT repliesChanged();
}

void CommentCardState::loadReplies(bool loadMore)
{
    // One guard covers both kinds of load, so two pages can't be merged out of order.
    if (m_loadingReplies || m_loadingMoreReplies || !controller())
        return;
    const int page = loadMore ? m_replyPage + 1 : 1;
    if (loadMore) {
        m_loadingMoreReplies = true;
    } else {
        m_loadingReplies = true;
        // An empty list rather than none opens the panel at once, so the loading state has a place
        // to show.
        setReplies({});
        m_replyPage = 0;
        m_hasMoreReplies = false;
    }
    m_replyError.clear();
    Q_EMIT repliesChanged();
    startDetached(fetchReplies(page, loadMore));
}

QCoro::Task<> CommentCardState::fetchReplies(int page, bool loadMore)
{
    QPointer<CommentCardState> self(this);
    QList<CommunityComment> result;
    QString failure;
    try {
        result = co_await controller()->commentReplies(comment().id(), page);
    } catch (...) {
        failure = PendingResult::messageOf(std::current_exception());
    }
    if (!self)
        co_return;
    m_loadingReplies = false;
    m_loadingMoreReplies = false;
    // Tests for null, not for empty, so an error text that is empty but not null still counts as a
    // failure. m_replyPage stays as it was: a retry asks for page 1 after a failed first load, or
    // for the same next page after a failed later one.
    if (!failure.isNull()) {
        m_replyError = QStringLiteral("回复加载失败：") + failure;
        Q_EMIT repliesChanged();
        co_return;
    }
    const QList<CommunityComment> base = loadMore ? replyRecords() : QList<CommunityComment>();
    QList<CommunityComment> merged = mergeCommentReplyPages(base, result);
    // A page that adds nothing ends the paging even when the total promises more, which prevents
    // endless empty requests. With 20 shown, a merge to 40 and a total of 45, more remain; a merge
    // that stays at 20 stops.
    m_hasMoreReplies = merged.size() > base.size() && merged.size() < replyTotal();
    m_replyPage = page;
    setReplies(std::move(merged));
    Q_EMIT repliesChanged();
}

void CommentCardState::replyDeleted(qint64 id)
{
    // The call comes from a signal of the tile being removed, so setReplies() must delete it later
    // and not at once.
    setReplies(removeCommentReply(replyRecords(), id));
    // The delta goes down before hasMore is worked out: 10 shown of 10 becomes 9 of 9, and no
    // further page is offered.
    --m_replyDelta;
    m_hasMoreReplies = replyRecords().size() < replyTotal();
    Q_EMIT repliesChanged();
}

void CommentCardState::showReplyComposer(const QString &mention, const QVariant &mentionId)
{
    if (!controller() || !controller()->session()) {
        NoticeHost::instance()->show(QStringLiteral("请先在“我的”页面登录后再回复"));
        return;
    }
    m_openDialog({{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller())},
                  {QStringLiteral("card"), QVariant::fromValue<QObject *>(this)},
                  {QStringLiteral("initialText"),
                   mention.isEmpty() ? QString()
                                      : commentReplyInitialText(idFromValue(mentionId).value_or(0), mention)}});
}

void CommentCardState::replyPosted()
{
    ++m_replyDelta;
    // Sent here as well, since loadReplies() returns without a signal while another load runs, and
    // the new total would go unnoticed.
    Q_EMIT repliesChanged();
    loadReplies(false);
    NoticeHost::instance()->show(QStringLiteral("回复已发布"));
}

void CommentCardState::openImage(int index) const
{
    // Also covers a run without a navigator, where there is nothing to push the page on.
    if (index < 0 || index >= m_images.size() || !Navigator::instance())
        return;
    const QVariantMap image = m_images.at(index).toMap();
    const QString source = image.value(QStringLiteral("source")).toString();
    if (source.isEmpty())
        return;
    Navigator::instance()->push(QStringLiteral("ImagePreviewPage"),
                                {{QStringLiteral("uri"), source},
                                 {QStringLiteral("title"), QStringLiteral("评论图片")},
                                 {QStringLiteral("heroTag"), image.value(QStringLiteral("tag"))},
                                 {QStringLiteral("uris"), QVariantList()},
                                 {QStringLiteral("initialIndex"), 0}});
}
