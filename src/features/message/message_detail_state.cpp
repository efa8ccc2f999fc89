/*
 * Runs one private conversation as a set of coroutines over the controller: reading the newest
 * page, adding older ones, sending, and checking or changing the block. start() launches the first
 * loads and watches the unread count, whose changes trigger another reload. Results land in
 * members announced by the one signal changed(). After a suspension each coroutine checks a
 * QPointer to this object before touching members, and m_generation tells whether a page of
 * messages still belongs to the list now held. The controller and the user id have to be set
 * before start().
 */
#include "features/message/message_detail_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/common/id_text.h"
#include "core/navigation/navigator.h"
#include "core/platform/clipboard.h"
#include "core/platform/platform_registry.h"
#include "features/home/rich_text/comment_delta.h"
#include "features/user/block_action.h"
#include "shared_ui/inline_emoji_input_state.h"
#include "shared_ui/safe_address.h"
#include "shared_ui/time_labels.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>

namespace {

constexpr int stripSide = 76;
constexpr int stripGap = 8;

// The last record of a page gets row 0: A, B, C becomes C, B, A. Older pages are turned the same
// way and appended, which keeps the whole list in one order.
QList<MessageRecord> newestFirst(QList<MessageRecord> records)
{
    std::reverse(records.begin(), records.end());
    return records;
}

} // namespace

MessageDetailState::MessageDetailState(QObject *parent) : QObject(parent), m_records(this) {}

MessageDetailState::~MessageDetailState()
{
    // QObject would drop the connection only in its own destructor, after the members here are
    // gone.
    QObject::disconnect(m_watch);
}

void MessageDetailState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

void MessageDetailState::setUserId(const QVariant &userId)
{
    const qint64 id = idFromValue(userId).value_or(0);
    if (id == m_userId)
        return;
    m_userId = id;
    Q_EMIT controllerChanged();
    // hasMenu depends on the id but is announced by changed(). Nothing is loaded here; the
    // requests read the id when they start.
    Q_EMIT changed();
}

void MessageDetailState::setUserName(const QString &name)
{
    if (name == m_userName)
        return;
    m_userName = name;
    Q_EMIT controllerChanged();
}

QObject *MessageDetailState::input() const
{
    return m_input;
}

void MessageDetailState::setInput(QObject *input)
{
    // An object of another type becomes null, and send() then does nothing.
    m_input = qobject_cast<InlineEmojiInputState *>(input);
    Q_EMIT controllerChanged();
}

qint64 MessageDetailState::myUserId() const
{
    if (!m_controller || !m_controller->session())
        return 0;
    return m_controller->session()->userId.value_or(0);
}

QString MessageDetailState::myAvatar() const
{
    if (!m_controller || !m_controller->session())
        return QString();
    return m_controller->session()->avatarUrl;
}

QString MessageDetailState::myName() const
{
    if (!m_controller || !m_controller->session())
        return QString();
    return m_controller->session()->name;
}

QString MessageDetailState::blockEntry() const
{
    // A running check comes before an old failure. "block" also stands for an unblock; blocked()
    // tells which of the two applies.
    if (m_blockCheckRunning)
        return QStringLiteral("checking");
    if (m_blockCheckFailed)
        return QStringLiteral("failed");
    return QStringLiteral("block");
}

void MessageDetailState::start()
{
    // A call without a controller leaves m_started false, so start() can be called again once
    // there is one.
    if (m_started || !m_controller)
        return;
    m_started = true;
    m_watch = connect(m_controller, &AppController::changed, this, &MessageDetailState::onControllerChanged);
    startDetached(reload());
    startDetached(loadPeer());
    startDetached(loadBlockStatus());
}

void MessageDetailState::retry()
{
    startDetached(reload());
}

void MessageDetailState::onControllerChanged()
{
    const std::optional<NotifyCounts> &counts = m_controller->notifyCounts();
    const int unread = counts ? int(counts->message()) : 0;
    // The controller's signal covers more than this count, so only a different value reloads. The
    // last seen value begins at -1, which makes the first signal reload even at 0; after that 0 to
    // 0 is ignored and 0 to 2 reloads. A successful reload refreshes the counts itself and may
    // lead back here, and an unchanged count ends the round.
    if (unread == m_lastSeenUnread)
        return;
    m_lastSeenUnread = unread;
    startDetached(reload());
}

QCoro::Task<> MessageDetailState::reload()
{
    QPointer<MessageDetailState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    // Each reload takes a new number. If reload 3 is still waiting when 4 starts, the reply to 3
    // no longer matches and is dropped, whether it succeeded or failed.
    const int generation = ++m_generation;
    std::optional<MessageRecordsPage> fetched;
    QString failure;
    try {
        auto request = controller->messageRecord(m_userId);
        fetched = co_await std::move(request);
    } catch (...) {
        failure = PendingResult::messageOf(std::current_exception());
    }
    // self is tested first because m_generation is itself a member of the object that may be gone.
    if (!self || generation != m_generation)
        co_return;
    if (fetched) {
        // This replaces the older pages as well, so the cursor and hasMore start over from the
        // newest page.
        m_records.setItems(newestFirst(fetched->records()));
        m_hasMore = fetched->hasMore();
        m_cursor = fetched->nextCursor();
        m_error.clear();
        m_loaded = true;
        Q_EMIT changed();
        if (controller)
            startDetached(controller->refreshUnreadCounts());
        co_return;
    }
    // Once messages have been shown, a failed reload leaves them in place and stays silent.
    if (!m_loaded) {
        m_error = QStringLiteral("加载聊天记录失败：") + failure;
        Q_EMIT changed();
    }
}

// At 150 left a page is asked for, at 350 not. Several reports may queue up before the first runs;
// the checks at the top of loadMore turn the extra ones away. A queued call is discarded if this
// object is destroyed first.
void MessageDetailState::scrolled(qreal remaining)
{
    // After the scroll that reported it: a footer change in reply must not land inside the view's binding.
    if (remaining <= loadMoreExtent)
        QMetaObject::invokeMethod(this, [this] { startDetached(loadMore()); }, Qt::QueuedConnection);
}

QCoro::Task<> MessageDetailState::loadMore()
{
    if (m_loadingMore || !m_hasMore || !m_loaded || m_records.rowCount() == 0 || !m_controller)
        co_return;
    // Without a cursor there is no way to name the next page, so the list counts as complete.
    if (!m_cursor || m_cursor->isEmpty()) {
        m_hasMore = false;
        Q_EMIT changed();
        co_return;
    }
    QPointer<MessageDetailState> self(this);
    // Read, not raised: a reload makes this older page stale, but loading an older page must not
    // cancel a reload.
    const int generation = m_generation;
    const QString asked = *m_cursor;
    m_loadingMore = true;
    Q_EMIT changed();
    std::optional<MessageRecordsPage> fetched;
    try {
        auto request = m_controller->messageRecord(m_userId, asked);
        fetched = co_await std::move(request);
    } catch (...) {
    }
    if (!self)
        co_return;
    // Cleared before the generation is compared. If a stale reply left it set, no older page could
    // be loaded again.
    m_loadingMore = false;
    if (fetched && generation == m_generation) {
        QSet<QString> known;
        for (const MessageRecord &record : m_records.items())
            known.insert(record.id());
        QList<MessageRecord> taken;
        for (const MessageRecord &record : fetched->records()) {
            // Pages may overlap: with 5 and 6 held, a page of 4 and 5 adds only 4. Records with an
            // empty id cannot be compared and are all kept.
            if (!record.id().isEmpty()) {
                if (known.contains(record.id()))
                    continue;
                known.insert(record.id());
            }
            taken.append(record);
        }
        m_cursor = fetched->nextCursor();
        // Paging also stops when a page brings nothing new or returns the cursor just asked with,
        // since the next request would fetch the same page again. After a failed request hasMore
        // is untouched, so another scroll can retry.
        m_hasMore = fetched->hasMore() && !taken.isEmpty() && m_cursor && *m_cursor != asked;
        m_records.append(newestFirst(std::move(taken)));
    }
    Q_EMIT changed();
}

void MessageDetailState::startSend()
{
    startDetached(send());
}

QCoro::Task<> MessageDetailState::send()
{
    // Keeps hold of the composer the text was read from, even if setInput changes m_input while
    // the message is on its way.
    QPointer<InlineEmojiInputState> input = m_input;
    if (!input || input->isEmpty() || m_sending || !m_controller)
        co_return;
    QPointer<MessageDetailState> self(this);
    m_sending = true;
    Q_EMIT changed();
    const CommentSpans runs = commentSpansFromText(input->text());
    const QStringList images = input->images();
    bool sent = false;
    QString failure;
    try {
        auto request = m_controller->sendMessage(runs, images, m_userId);
        co_await std::move(request);
        sent = true;
    } catch (...) {
        failure = PendingResult::messageOf(std::current_exception());
    }
    if (sent) {
        // The composer can outlive this state, so it is emptied on success without asking for
        // self.
        if (input)
            input->clear();
        if (self)
            co_await reload();
    } else if (self) {
        NoticeHost::instance()->show(QStringLiteral("发送失败：") + failure);
    }
    if (!self)
        co_return;
    m_sending = false;
    Q_EMIT changed();
}

QCoro::Task<> MessageDetailState::loadPeer()
{
    QPointer<MessageDetailState> self(this);
    if (!m_controller || m_userId <= 0)
        co_return;
    try {
        auto request = m_controller->userProfile(m_userId);
        const UserProfile profile = co_await std::move(request);
        if (!self)
            co_return;
        m_peerAvatar = profile.avatar();
        // The profile serves only for the avatar; if it cannot be read, the avatar stays as it was
        // and no error is shown.
        Q_EMIT changed();
    } catch (...) {
    }
}

void MessageDetailState::retryBlockStatus()
{
    startDetached(loadBlockStatus());
}

QCoro::Task<> MessageDetailState::loadBlockStatus()
{
    QPointer<MessageDetailState> self(this);
    const qint64 me = myUserId();
    if (!m_controller || me == 0 || m_userId <= 0 || me == m_userId) {
        // The flag starts out true, so leaving it alone here would keep the menu at "checking"
        // with no request under way.
        m_blockCheckRunning = false;
        Q_EMIT changed();
        co_return;
    }
    m_blockCheckRunning = true;
    m_blockCheckFailed = false;
    Q_EMIT changed();
    // Empty means no answer came, which differs from an answer of false. The test below asks
    // whether there is an answer, not what it says; a failure keeps the last known state.
    std::optional<bool> answer;
    try {
        auto request = m_controller->isUserBlocked(m_userId);
        answer = co_await std::move(request);
    } catch (...) {
    }
    if (!self)
        co_return;
    m_blockCheckRunning = false;
    if (answer)
        m_blocked = answer;
    else
        m_blockCheckFailed = true;
    Q_EMIT changed();
}

void MessageDetailState::startToggleBlocked()
{
    startDetached(toggleBlocked());
}

QCoro::Task<> MessageDetailState::toggleBlocked()
{
    if (m_blockChangeRunning || !m_controller || !hasMenu())
        co_return;
    // Nobody to block for: asking would only end in the service's refusal.
    if (myUserId() == 0) {
        NoticeHost::instance()->show(QStringLiteral("请先登录后再拉黑用户"));
        co_return;
    }
    QPointer<MessageDetailState> self(this);
    // Fixed before the question is put, and an unknown state counts as not blocked, so the change
    // is then to block.
    const bool target = !m_blocked.value_or(false);
    // Set before the wait, so a second tap while the question is open returns at once.
    m_blockChangeRunning = true;
    Q_EMIT changed();
    const bool changedOnService = co_await confirmSetUserBlocked(this, target, m_controller, m_userId, m_userName);
    if (!self)
        co_return;
    m_blockChangeRunning = false;
    // Any other outcome leaves the known state as it was.
    if (changedOnService)
        m_blocked = target;
    Q_EMIT changed();
}

void MessageDetailState::startCopy(int row)
{
    startDetached(copy(row));
}

QCoro::Task<> MessageDetailState::copy(int row)
{
    if (row < 0 || row >= m_records.rowCount())
        co_return;
    const QString text = m_records.at(row).text();
    if (text.isEmpty())
        co_return;
    auto *clipboard = PlatformRegistry::service<Clipboard>(Clipboard::serviceName());
    if (!clipboard)
        co_return;
    QPointer<MessageDetailState> self(this);
    try {
        co_await clipboard->setText(text);
    } catch (...) {
        // The notice is for someone still on the page; once this state is gone the outcome passes
        // silently.
        if (self)
            NoticeHost::instance()->show(QStringLiteral("复制失败：") + PendingResult::messageOf(std::current_exception()));
        co_return;
    }
    if (self)
        NoticeHost::instance()->show(QStringLiteral("消息已复制"));
}

void MessageDetailState::openProfile(const QVariant &userId) const
{
    // Takes any member's id, not just the peer's; one that cannot be read opens nothing.
    const std::optional<qint64> id = idFromValue(userId);
    if (!id || !Navigator::instance())
        return;
    Navigator::instance()->push(QStringLiteral("UserProfilePage"),
                                {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controller.data())},
                                 {QStringLiteral("userId"), *id}});
}

void MessageDetailState::openImage(const QString &address, const QString &heroTag) const
{
    const QUrl source = imageSource(address);
    // An address that imageSource turns into an empty URL opens no preview.
    if (source.isEmpty() || !Navigator::instance())
        return;
    Navigator::instance()->push(QStringLiteral("ImagePreviewPage"),
                                {{QStringLiteral("uri"), source.toString()},
                                 {QStringLiteral("title"), QStringLiteral("私信图片")},
                                 {QStringLiteral("heroTag"), heroTag},
                                 {QStringLiteral("initialIndex"), 0}});
}

QString MessageDetailState::timeLabel(const QVariant &time) const
{
    if (!time.isValid() || time.isNull())
        return QString();
    // The controller's clock comes first, so labels follow the same time as the rest of the app;
    // the system time stands in without a controller.
    const QDateTime now = m_controller ? m_controller->clock().now() : QDateTime::currentDateTime();
    return TimeLabels::msgTime(time.toDateTime(), now);
}

QString MessageDetailState::bodyKind(const MessageRecord &record)
{
    // Spans need text that is more than blanks: spans over two spaces give "text". Without text,
    // one image gives "none" and no image gives "empty".
    if (!record.spans().isEmpty() && !record.text().trimmed().isEmpty())
        return QStringLiteral("spans");
    if (!record.text().isEmpty())
        return QStringLiteral("text");
    if (record.images().isEmpty())
        return QStringLiteral("empty");
    return QStringLiteral("none");
}

QString MessageDetailState::bodyKindOf(const QVariant &record)
{
    // A variant holding something else yields a default-constructed record.
    return bodyKind(record.value<MessageRecord>());
}

int MessageDetailState::stripWidth(int count)
{
    // Two images take 2 * 76 + 8 = 160, three or more take 244, and a count of 0 or less is given
    // the width of one, 76.
    const int shown = std::clamp(count, 1, 3);
    return shown * stripSide + (shown - 1) * stripGap;
}

QUrl MessageDetailState::imageSource(const QString &address)
{
    // The scheme check runs last, on the address that will really be loaded.
    return SafeAddress::http(InlineEmojiInputState::thumbnailAddress(address));
}
