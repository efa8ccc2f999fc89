/*
 * Drives the timeline tab: it decides which sub-tab is active, loads that sub-tab's list through
 * the controller, and opens pages, sheets and dialogs for the cards. Swipe reports go into
 * m_swipe, and settle() turns a swipe at rest into an active kind and a load. Invokable methods
 * hand coroutines to run(), which starts them detached. Since the page or the controller can
 * vanish during a wait, coroutines that go on to use them hold guarded pointers and check them
 * after resuming. The following list has an extra condition: it waits until the controller no
 * longer awaits the member.
 */
#include "features/timeline/timeline_page_state.h"

#include "app/controller/app_controller.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/navigation/navigator.h"
#include "features/content/rich_content_normalizer.h"
#include "features/latest/latest_http_exception.h"
#include "features/timeline/timeline_text.h"

#include <QUrl>

namespace {
const QString loginSheet = QStringLiteral("LoginSheet");
const QString markSheet = QStringLiteral("LatestMarkSheet");

// The withdrawn case comes first because its text needs no count. For a new mark, a blocked item
// gets its own text; otherwise a count of 3 reads as 3/5.
QString markNotice(bool withdrawn, const LatestMarkResult &result)
{
    if (withdrawn)
        return QStringLiteral("已取消标记");
    if (result.blocked)
        return QStringLiteral("该帖子已被 %1 位喵友标记，已屏蔽处理").arg(result.markCount);
    return QStringLiteral("标记成功，已有 %1/5 位喵友标记此帖子").arg(result.markCount);
}
} // namespace

TimelinePageState::TimelinePageState(QObject *parent) : QObject(parent) {}

int TimelinePageState::positionOf(int kind)
{
    // The position follows the screen order, not the enum value: All (2) is at 0 and Following (0)
    // at 2. An unknown kind gives -1, which selectKind() turns away.
    return int(kinds().indexOf(kind));
}

QVariantMap TimelinePageState::withController(QVariantMap arguments) const
{
    // The insert replaces any "controller" entry the caller passed, so the opened page gets this
    // tab's controller.
    arguments.insert(QStringLiteral("controller"), QVariant::fromValue(m_controllerObject.data()));
    return arguments;
}

void TimelinePageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    // Dropped before m_changed is overwritten, or the former controller would go on calling
    // controllerNotified().
    disconnect(m_changed);
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    if (m_controller)
        m_changed = connect(m_controller, &AppController::changed, this, &TimelinePageState::controllerNotified);
    Q_EMIT controllerChanged();
    // The new controller may already be awaiting its member, or be done with it, so its state is
    // read now and not at its next change.
    controllerNotified();
}

void TimelinePageState::controllerNotified()
{
    const bool restoring = m_controller && m_controller->awaitingMember();
    // The controller's changed signal also comes for other reasons; going on just when this flag
    // flips prevents a reload at each of them.
    if (restoring == m_restoring)
        return;
    m_restoring = restoring;
    Q_EMIT restoringChanged();
    // This makes up for the load that loadForTab() skipped while restoring. m_restoring has to be
    // updated before this call, or the load would be skipped again.
    if (!m_restoring && m_activeKind == Following && m_controller && m_controller->signedIn())
        run(loadForTab(Following));
}

void TimelinePageState::setSwipeOffset(qreal offset)
{
    // An unchanged value stops here; a changed one may be what brings the swipe to rest, so
    // settle() runs after it. Width and moving work the same way.
    if (!m_swipe.setOffset(offset))
        return;
    Q_EMIT positionChanged();
    settle();
}

void TimelinePageState::setSwipeWidth(qreal width)
{
    if (!m_swipe.setWidth(width))
        return;
    Q_EMIT positionChanged();
    settle();
}

void TimelinePageState::setMoving(bool moving)
{
    if (!m_swipe.setMoving(moving))
        return;
    Q_EMIT positionChanged();
    settle();
}

void TimelinePageState::selectKind(int kind)
{
    const int position = positionOf(kind);
    if (position < 0)
        return;
    // The target is set before the signal, because a directly connected view can report new
    // offsets back while the signal is still being delivered.
    m_swipe.aimAt(position);
    Q_EMIT positionRequested(position);
    settle();
}

void TimelinePageState::settle()
{
    const std::optional<int> position = m_swipe.settled();
    if (!position)
        return;
    const int kind = kinds().at(*position);
    // Coming to rest on the sub-tab that is already active, for instance after a swipe that sprang
    // back, loads nothing. All is active from the beginning, so its first load comes from start().
    if (kind == m_activeKind)
        return;
    m_activeKind = kind;
    Q_EMIT activeKindChanged();
    run(loadForTab(kind));
}

void TimelinePageState::start()
{
    // A call without a controller does not use up the single start; a later call can still do the
    // load.
    if (m_started || !m_controller)
        return;
    m_started = true;
    run(m_controller->loadFeeds());
}

void TimelinePageState::run(QCoro::Task<> task)
{
    // The task is moved because a QCoro task cannot be copied.
    startDetached(std::move(task));
}

QCoro::Task<> TimelinePageState::loadLatest(bool more)
{
    QPointer<TimelinePageState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    // Just this exception type is turned into a notice. Others pass through to whoever awaits the
    // load.
    try {
        if (more)
            co_await controller->loadMoreLatestItems();
        else
            co_await controller->loadLatestItems();
    } catch (const LatestHttpException &failure) {
        // The controller keeps this one out of the list's error text; the user still learns of it.
        if (self)
            NoticeHost::instance()->show(failure.message());
    }
}

QCoro::Task<> TimelinePageState::loadForTab(int kind)
{
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    switch (kind) {
    case Following:
        // Signed out, the controller would empty the list; the member is not known yet.
        if (m_restoring)
            co_return;
        co_await controller->loadFollowingFeeds();
        break;
    case Latest:
        co_await loadLatest(false);
        break;
    default:
        co_await controller->loadFeeds();
        break;
    }
}

QCoro::Task<> TimelinePageState::refreshActiveTab()
{
    QPointer<TimelinePageState> self(this);
    // The kind is kept from before the wait, since the user may switch sub-tabs meanwhile: a
    // refresh of All still scrolls All, not the one now on screen. A load that throws skips the
    // scroll.
    const int kind = m_activeKind;
    co_await loadForTab(kind);
    if (self)
        Q_EMIT scrollToTopRequested(kind);
}

PendingResult *TimelinePageState::startRefreshActiveTab()
{
    return PendingResult::track(refreshActiveTab());
}

void TimelinePageState::reload(int kind)
{
    run(loadForTab(kind));
}

void TimelinePageState::loadMore(int kind)
{
    if (!m_controller)
        return;
    // The latest list goes through loadLatest() to get its notice on failure; the other two call
    // the controller directly.
    switch (kind) {
    case Following:
        run(m_controller->loadMoreFollowingFeeds());
        break;
    case Latest:
        run(loadLatest(true));
        break;
    default:
        run(m_controller->loadMoreFeeds());
        break;
    }
}

QCoro::Task<> TimelinePageState::loginForFollowing()
{
    QPointer<TimelinePageState> self(this);
    co_await Navigator::instance()->pushForResult(loginSheet, withController());
    // The sheet's result is ignored and the controller's signed-in state decides. self is tested
    // first because the other conditions read members of this object.
    if (!self || !m_controller || !m_controller->signedIn())
        co_return;
    co_await m_controller->loadFollowingFeeds();
}

void TimelinePageState::startLoginForFollowing()
{
    run(loginForFollowing());
}

QCoro::Task<> TimelinePageState::compose()
{
    QPointer<TimelinePageState> self(this);
    const QVariantMap arguments = withController();
    if (!m_controller || !m_controller->signedIn()) {
        // Nothing waits for this sheet, so a login does not lead on to the composer; the user taps
        // again.
        Navigator::instance()->push(loginSheet, arguments);
        co_return;
    }
    const QVariant published = co_await Navigator::instance()->pushForResult(QStringLiteral("FeedComposePage"), arguments);
    // The type is checked as well because toBool() would also accept other values, such as a
    // non-empty string.
    if (self && published.typeId() == QMetaType::Bool && published.toBool())
        run(refreshActiveTab());
}

void TimelinePageState::startCompose()
{
    run(compose());
}

QString TimelinePageState::timeText(const QVariant &time) const
{
    std::optional<QDateTime> when;
    // canConvert() looks at the type alone: a string passes it even when it holds no date, so the
    // converted value is checked too. Whatever fails goes on as no time.
    if (time.canConvert<QDateTime>() && time.toDateTime().isValid())
        when = time.toDateTime();
    return TimelineText::timelineTime(when, m_controller ? m_controller->clock() : Clock::system());
}

void TimelinePageState::openFeedDetail(qint64 feedId)
{
    Navigator::instance()->push(QStringLiteral("FeedDetailPage"),
                                withController({{QStringLiteral("feedId"), feedId}}));
}

void TimelinePageState::openContentDetail(const ContentPreview &preview)
{
    // Type 3 is a feed, whose page is opened by id alone; other types hand over the whole preview.
    if (preview.type() == 3) {
        openFeedDetail(preview.id());
        return;
    }
    Navigator::instance()->push(QStringLiteral("ContentDetailPage"),
                                withController({{QStringLiteral("preview"), QVariant::fromValue(preview)}}));
}

void TimelinePageState::openUserProfile(const QVariant &userId)
{
    Navigator::instance()->push(QStringLiteral("UserProfilePage"),
                                withController({{QStringLiteral("userId"), userId}}));
}

void TimelinePageState::openFeed(const TimelineFeed &feed)
{
    // The second test also guards the dereference below: an auto-synced post without a resource
    // opens as a plain post.
    if (feed.isAutoSync() && feed.resource())
        openContentDetail(*feed.resource());
    else
        openFeedDetail(feed.id());
}

void TimelinePageState::openFeedImage(const TimelineFeed &feed, int index)
{
    const QStringList &images = feed.images();
    if (index < 0 || index >= images.size())
        return;
    // A refused thumbnail opens no viewer, even if other images of the post are acceptable.
    const std::optional<QUrl> tapped = safeHttpUri(images.at(index));
    if (!tapped)
        return;
    // Addresses the filter refuses stay out of the gallery; the index follows the tapped one.
    QStringList gallery;
    int initialIndex = 0;
    for (int i = 0; i < images.size(); ++i) {
        const std::optional<QUrl> address = safeHttpUri(images.at(i));
        if (!address)
            continue;
        // The gallery's size before the append is the tapped image's place in it. With the first
        // of three images refused and index 2 tapped, the gallery holds one entry at this point,
        // so the viewer starts at 1.
        if (i == index)
            initialIndex = int(gallery.size());
        gallery.append(address->toString());
    }
    // The hero tag is built from the index and address in the post's own list, not from the
    // filtered gallery.
    Navigator::instance()->push(
        QStringLiteral("ImagePreviewPage"),
        {{QStringLiteral("uri"), tapped->toString()},
         {QStringLiteral("title"), QStringLiteral("动态图片")},
         {QStringLiteral("heroTag"), QStringLiteral("feed-image-%1-%2-%3").arg(feed.id()).arg(index).arg(images.at(index))},
         {QStringLiteral("uris"), gallery},
         {QStringLiteral("initialIndex"), initialIndex}});
}

void TimelinePageState::openLatestItem(const LatestKelvuItem &item)
{
    if (item.isArticle() || item.isVideo())
        openContentDetail(item.contentPreview());
    else
        openFeedDetail(item.id());
}

// The item is taken by value so that the coroutine owns a copy; the reference given to
// startOpenMarkMenu() need not outlive the sheet.
QCoro::Task<> TimelinePageState::openMarkMenu(LatestKelvuItem item)
{
    QPointer<TimelinePageState> self(this);
    const QVariantMap arguments{{QStringLiteral("markedByMe"), item.markedByMe()}};
    const QVariant chosen = co_await Navigator::instance()->pushForResult(markSheet, arguments);
    // A sheet closed without a choice gives an invalid variant, which reads as false and ends the
    // flow.
    if (!self || !chosen.toBool())
        co_return;
    co_await markLatestItem(std::move(item));
}

void TimelinePageState::startOpenMarkMenu(const LatestKelvuItem &item)
{
    run(openMarkMenu(item));
}

QCoro::Task<> TimelinePageState::markLatestItem(LatestKelvuItem item)
{
    QPointer<TimelinePageState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    if (!controller->signedIn()) {
        // A login here does not carry the mark out: the member decides again.
        co_await Navigator::instance()->pushForResult(loginSheet, withController());
        co_return;
    }
    // Fixed before the waits: the dialog's wording, the request sent and the final notice all
    // follow this one value.
    const bool marked = item.markedByMe();
    ConfirmRequest request;
    if (marked) {
        request.title = QStringLiteral("取消不友好标记");
        request.message = QStringLiteral("取消后该帖子的标记数会减少；帖子被 5 人标记屏蔽后将无法取消。确定取消吗？");
        request.confirmText = QStringLiteral("取消标记");
    } else {
        request.title = QStringLiteral("不友好标记");
        request.message = QStringLiteral(
            "标记该帖子为不友好内容后，其他喵友也可标记；达到 5 人标记后，该帖子将被屏蔽处理。确定标记吗？");
        request.confirmText = QStringLiteral("标记");
    }
    request.cancelText = QStringLiteral("取消");
    const bool confirmed = co_await Dialogs::confirm(request);
    // The dialog can stay open for long, so page and controller are both checked again before the
    // request.
    if (!confirmed || !self || !controller)
        co_return;
    // An empty result after the try block means the request threw, and failure then holds the
    // reason.
    std::optional<LatestMarkResult> result;
    QString failure;
    try {
        if (marked)
            result = co_await controller->unmarkLatestItem(item);
        else
            result = co_await controller->markLatestItem(item);
    } catch (...) {
        failure = PendingResult::messageOf(std::current_exception());
    }
    // The mark is not undone when the page has gone; just the notice is dropped.
    if (!self)
        co_return;
    NoticeHost::instance()->show(result ? markNotice(marked, *result) : QStringLiteral("操作失败：") + failure);
}
