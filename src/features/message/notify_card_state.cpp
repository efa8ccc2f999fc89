/*
 * Works out who sent one notification and opens the content it concerns. start() fills m_profile
 * through loadSender, using the cache that NotificationsPageState shares among cards.
 * openReference first turns the notification into a resource id and type with resolveResource,
 * then navigateToResource tries page kinds through tryOpen until one opens. These are coroutines
 * that the card may not outlive, so steps that touch it after a wait check a QPointer first.
 */
#include "features/message/notify_card_state.h"

#include "app/controller/app_controller.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "features/message/notifications_page_state.h"
#include "shared_ui/time_labels.h"

#include <QDateTime>

namespace {

// Page kinds, as attemptKinds returns them. The number 4 has two meanings: resolveResource
// compares the notification's own type with commentType, while a page kind of 4 means the feed
// page.
constexpr int articleKind = 0;
constexpr int videoKind = 1;
constexpr int feedKind = 4;
// A notification of this resource type is about a comment whose id is the resource id.
constexpr int commentType = 4;

// Carries the id and the type alone: the content page loads everything else itself.
ContentPreview minimalPreview(qint64 id, int type)
{
    ContentPreview::Fields fields;
    fields.id = id;
    fields.type = type;
    fields.title = QStringLiteral("通知内容");
    return ContentPreview(std::move(fields));
}

// Wrapped as QObject * rather than AppController *, so the variant's type does not depend on the
// controller class.
QVariant controllerValue(AppController *controller)
{
    return QVariant::fromValue<QObject *>(controller);
}

} // namespace

NotifyCardState::NotifyCardState(QObject *parent) : QObject(parent) {}

void NotifyCardState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT itemChanged();
}

void NotifyCardState::setItem(const NotifyItem &item)
{
    m_item = item;
    // The profile belongs to the previous sender and would otherwise lend its name to the new
    // item. Nothing is loaded here; start() has to be called again for the new sender.
    m_profile.reset();
    Q_EMIT itemChanged();
    Q_EMIT senderChanged();
}

QString NotifyCardState::senderName() const
{
    if (!m_item.senderName().isEmpty())
        return m_item.senderName();
    if (m_profile && !m_profile->name().isEmpty())
        return m_profile->name();
    return QStringLiteral("用户 ") + QString::number(m_item.senderId());
}

QString NotifyCardState::senderAvatar() const
{
    if (!m_item.senderAvatar().isEmpty())
        return m_item.senderAvatar();
    return m_profile ? m_profile->avatar() : QString();
}

QString NotifyCardState::senderLetter() const
{
    QString name = m_item.senderName();
    if (name.isEmpty() && m_profile)
        name = m_profile->name();
    // Unlike senderName, the fallback leaves out the "用户 " prefix, so sender 57 without a name
    // gives "5". Only a sender of 0 reaches the "U" below.
    if (name.isEmpty() && m_item.senderId() != 0)
        name = QString::number(m_item.senderId());
    if (name.isEmpty())
        return QStringLiteral("U");
    // A character outside the basic plane, such as an emoji, takes two QChars; taking only one
    // would leave half a surrogate pair.
    return name.left(name.at(0).isHighSurrogate() ? 2 : 1);
}

bool NotifyCardState::canOpenReference() const
{
    // Tests whether an id is present, not its value: an id of 0 still counts.
    return m_item.resourceId() || m_item.commentId() || m_item.areaId();
}

void NotifyCardState::start()
{
    startDetached(loadSender());
}

QCoro::Task<> NotifyCardState::loadSender()
{
    const qint64 sender = m_item.senderId();
    if (!m_item.senderName().isEmpty() || sender == 0 || !m_controller)
        co_return;
    QHash<qint64, UserProfile> &cache = NotificationsPageState::senderCache();
    if (const auto cached = cache.constFind(sender); cached != cache.cend()) {
        m_profile = *cached;
        Q_EMIT senderChanged();
        co_return;
    }
    QPointer<NotifyCardState> self(this);
    try {
        auto request = m_controller->userProfile(sender);
        const UserProfile profile = co_await std::move(request);
        // Stored before the card is checked, so the answer serves other cards even when this one
        // has gone. A failed request stores nothing, and the next loadSender asks again.
        NotificationsPageState::senderCache().insert(sender, profile);
        // setItem may have put another notification into this card during the wait; its sender
        // must not get this profile.
        if (!self || m_item.senderId() != sender)
            co_return;
        m_profile = profile;
        Q_EMIT senderChanged();
    } catch (...) {
    }
}

void NotifyCardState::openSender() const
{
    if (m_item.senderId() == 0 || !Navigator::instance())
        return;
    Navigator::instance()->push(QStringLiteral("UserProfilePage"), {{QStringLiteral("controller"), controllerValue(m_controller)},
                                                                    {QStringLiteral("userId"), m_item.senderId()}});
}

QString NotifyCardState::timeLabel(const QVariant &time) const
{
    if (!time.isValid() || time.isNull())
        return QString();
    // The controller's clock decides what "now" is when there is one; the system clock is only the
    // fallback.
    const QDateTime now = m_controller ? m_controller->clock().now() : QDateTime::currentDateTime();
    return TimeLabels::notifyTime(time.toDateTime(), now);
}

QList<int> NotifyCardState::attemptKinds(int resourceType)
{
    // Type 3 gives {4}, the feed page alone. An unlisted type such as 7 gives {0, 4, 1}: article,
    // then feed, then video.
    switch (resourceType) {
    case 0:
        return {articleKind};
    case 1:
        return {videoKind};
    case 3:
    case 4:
        return {feedKind};
    default:
        return {articleKind, feedKind, videoKind};
    }
}

void NotifyCardState::setOpening(bool opening)
{
    if (opening == m_opening)
        return;
    m_opening = opening;
    Q_EMIT openingChanged();
}

void NotifyCardState::startOpenReference()
{
    startDetached(openReference());
}

QCoro::Task<> NotifyCardState::openReference()
{
    if (m_opening || !m_controller)
        co_return;
    QPointer<NotifyCardState> self(this);
    // Raised before the first wait, so a second call meanwhile returns at the check above. Each
    // path on which the card survives lowers it again.
    setOpening(true);
    const std::optional<ResourceRef> target = co_await resolveResource();
    if (!self)
        co_return;
    if (!target) {
        NoticeHost::instance()->show(QStringLiteral("无法定位原内容"));
        setOpening(false);
        co_return;
    }
    // This wait lasts as long as the opened page does, because tryOpen awaits the page's closing;
    // m_opening stays true until then.
    const bool opened = co_await navigateToResource(target->resourceId, target->resourceType);
    if (!self)
        co_return;
    if (!opened)
        NoticeHost::instance()->show(QStringLiteral("资源不存在或已删除"));
    setOpening(false);
}

QCoro::Task<std::optional<ResourceRef>> NotifyCardState::resolveResource()
{
    QPointer<NotifyCardState> self(this);
    // A copy, since setItem may replace m_item during a wait and the later fallbacks must use the
    // ids of the same notification.
    const NotifyItem item = m_item;
    // The resource counts only with both id and type. For id 90 of type 4, 90 is looked up as a
    // comment; if that finds nothing, the notification's own comment id is tried, then its area
    // id.
    if (item.resourceId() && item.resourceType()) {
        if (*item.resourceType() != commentType)
            co_return ResourceRef{*item.resourceId(), *item.resourceType()};
        const std::optional<ResourceRef> viaComment = co_await resolveComment(*item.resourceId());
        if (viaComment || !self)
            co_return viaComment;
    }
    if (item.commentId()) {
        const std::optional<ResourceRef> viaComment = co_await resolveComment(*item.commentId());
        if (viaComment || !self)
            co_return viaComment;
    }
    if (item.areaId())
        co_return co_await resolveArea(*item.areaId());
    co_return std::nullopt;
}

// Asks for the comment's resource directly, and if that gives nothing or throws, goes from comment
// to area to resource. It works on its own controller pointer and does not touch the card after a
// wait.
QCoro::Task<std::optional<ResourceRef>> NotifyCardState::resolveComment(qint64 commentId)
{
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return std::nullopt;
    try {
        auto request = controller->commentResource(commentId);
        const std::optional<ResourceRef> resource = co_await std::move(request);
        if (resource)
            co_return resource;
    } catch (...) {
    }
    // The controller may have been destroyed during the first request, so it is checked again
    // before the second, and once more before the third.
    if (!controller)
        co_return std::nullopt;
    try {
        auto request = controller->commentAreaId(commentId);
        const std::optional<qint64> area = co_await std::move(request);
        if (!area || !controller)
            co_return std::nullopt;
        auto info = controller->commentAreaInfo(*area);
        co_return co_await std::move(info);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<ResourceRef>> NotifyCardState::resolveArea(qint64 areaId)
{
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return std::nullopt;
    try {
        auto request = controller->commentAreaInfo(areaId);
        co_return co_await std::move(request);
    } catch (...) {
        // A failure becomes an empty result, which openReference reports as content that could not
        // be located.
        co_return std::nullopt;
    }
}

QCoro::Task<bool> NotifyCardState::navigateToResource(qint64 id, int type)
{
    QPointer<NotifyCardState> self(this);
    // Kinds are tried one after another, and the first page that opens ends the loop. A kind whose
    // probe fails moves on to the next.
    for (int kind : attemptKinds(type)) {
        if (!self)
            co_return false;
        if (co_await tryOpen(kind, id))
            co_return true;
    }
    co_return false;
}

QCoro::Task<bool> NotifyCardState::tryOpen(int kind, qint64 id)
{
    QPointer<NotifyCardState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return false;
    QVariantMap arguments;
    arguments.insert(QStringLiteral("controller"), controllerValue(controller));
    QString page;
    try {
        if (kind == feedKind) {
            auto probe = controller->feedDetail(id);
            // The answer is discarded: only whether the request throws matters, since a throw
            // means this kind does not have the id.
            co_await std::move(probe);
            page = QStringLiteral("FeedDetailPage");
            arguments.insert(QStringLiteral("feedId"), id);
        } else {
            const ContentPreview preview = minimalPreview(id, kind);
            auto probe = controller->contentDetail(preview);
            co_await std::move(probe);
            page = QStringLiteral("ContentDetailPage");
            arguments.insert(QStringLiteral("preview"), QVariant::fromValue(preview));
        }
    } catch (...) {
        co_return false;
    }
    // The card may have gone during the probe; then no page is pushed on its behalf.
    if (!self || !Navigator::instance())
        co_return false;
    // Resumes when the page is closed. Its result is unused, so true means the page was shown.
    co_await Navigator::instance()->pushForResult(page, arguments);
    co_return true;
}
