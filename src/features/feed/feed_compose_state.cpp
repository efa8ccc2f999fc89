/*
 * Holds a feed draft and runs its two slow steps, uploading a picked image and sending the feed,
 * as coroutines that QML starts detached. Each upload adds one stored path to the draft, and
 * publishing sends those paths with the trimmed text and the parsed tags. The object can be
 * destroyed during a wait, so a guarded pointer is checked before members are touched again.
 * Failures end as notices and leave the draft in place.
 */
#include "features/feed/feed_compose_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/common/value_converters.h"
#include "core/platform/file_selector.h"
#include "core/platform/platform_registry.h"
#include "features/feed/own_page.h"
#include "shared_ui/safe_address.h"

#include <QRegularExpression>

namespace {

void notice(const QString &text)
{
    NoticeHost::instance()->show(text);
}

} // namespace

FeedComposeState::FeedComposeState(QObject *parent) : QObject(parent) {}

QStringList FeedComposeState::tagsOf(const QString &tagsText)
{
    static const QRegularExpression commas(QStringLiteral("[,，]"));
    QStringList tags;
    for (const QString &piece : tagsText.split(commas)) {
        const QString tag = piece.trimmed();
        // Dropped before counting, so blanks do not use up the limit: "a, ,b，c" gives a, b and c.
        // Duplicates are kept.
        if (tag.isEmpty())
            continue;
        tags.append(tag);
        if (tags.size() == maxTags)
            break;
    }
    return tags;
}

void FeedComposeState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    // An object of another type leaves this null while the property still returns it; picking and
    // publishing then start nothing.
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

void FeedComposeState::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

void FeedComposeState::setTagsText(const QString &text)
{
    if (text == m_tagsText)
        return;
    m_tagsText = text;
    Q_EMIT tagsTextChanged();
}

QStringList FeedComposeState::thumbnails() const
{
    QStringList addresses;
    // One entry per image, refused addresses included, so an index here matches the same index in
    // images.
    for (const QString &path : m_images)
        addresses.append(SafeAddress::http(coverUrl(path)).toString());
    return addresses;
}

QString FeedComposeState::addImageText() const
{
    // Looks at the count alone, so the label stays the same while an upload runs.
    return m_images.size() < maxImages ? QStringLiteral("添加图片") : QStringLiteral("最多 9 张图片");
}

QCoro::Task<> FeedComposeState::pickImage()
{
    if (!canAddImage() || m_picking || !m_controller)
        co_return;
    QPointer<FeedComposeState> self(this);
    auto *selector = PlatformRegistry::service<FileSelector>(FileSelector::serviceName());
    if (!selector) {
        notice(QStringLiteral("图片上传失败：无法打开图片选择"));
        co_return;
    }
    // A second press while the picker shows starts nothing.
    m_picking = true;
    try {
        FileSelector::ImageLimits limits;
        limits.maxWidth = pickSide;
        limits.maxHeight = pickSide;
        limits.quality = pickQuality;
        const std::optional<FileSelector::PickedFile> picked = co_await selector->pickImage(limits);
        if (!self)
            co_return;
        // The picker is closed; from the upload's start m_uploading does the blocking through
        // canAddImage. A cancelled pick ends below without a notice.
        m_picking = false;
        QPointer<AppController> controller = m_controller;
        if (!picked || !controller)
            co_return;
        QByteArray bytes = readPickedImage(picked->path);
        m_uploading = true;
        Q_EMIT changed();
        const QString path = co_await controller->uploadImage(std::move(bytes), picked->name);
        if (!self)
            co_return;
        m_images.append(path);
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (!self)
            co_return;
        m_picking = false;
        notice(QStringLiteral("图片上传失败：") + message);
    }
    // Success and failure both end here, so one signal covers the new path and the cleared flag.
    m_uploading = false;
    Q_EMIT changed();
}

void FeedComposeState::removeImage(int index)
{
    // The index comes from QML and may be out of range, which removeAt does not accept.
    if (index < 0 || index >= m_images.size())
        return;
    m_images.removeAt(index);
    Q_EMIT changed();
}

QCoro::Task<> FeedComposeState::publish()
{
    const QString text = m_text.trimmed();
    // Checked before the busy flags, so blank text gets its notice even during an upload.
    if (text.isEmpty()) {
        notice(QStringLiteral("说点什么吧"));
        co_return;
    }
    if (!canPublish() || !m_controller)
        co_return;
    QPointer<FeedComposeState> self(this);
    QPointer<AppController> controller = m_controller;
    m_publishing = true;
    Q_EMIT changed();
    try {
        co_await controller->createFeed(text, m_images, tagsOf(m_tagsText));
    } catch (...) {
        const QString message = PendingResult::messageOf(std::current_exception());
        if (!self)
            co_return;
        // Cleared so that the member can try again with the same text, images and tags.
        m_publishing = false;
        Q_EMIT changed();
        notice(QStringLiteral("发布失败：") + message);
        co_return;
    }
    if (!self)
        co_return;
    // publishing stays set: the page is on its way out.
    notice(QStringLiteral("动态已发布"));
    popOwnPage(this, true);
}

void FeedComposeState::startPickImage()
{
    // QML does not await the coroutine, so it runs on its own and reports through signals and
    // notices.
    startDetached(pickImage());
}

void FeedComposeState::startPublish()
{
    startDetached(publish());
}
