/*
 * Loads one feed post and supplies its page with texts, image cells and navigation. The controller
 * and the feed id are to be set before start, which loads once; retry loads again. Both run load,
 * a coroutine that stores either the detail or an error text and then sends statusChanged. The
 * getters read from m_detail, so they have the post's content once a load has succeeded. The open
 * methods push pages through the Navigator and do nothing when there is none.
 */
#include "features/video/pages/feed_detail_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "core/common/detached_task.h"
#include "core/common/id_text.h"
#include "core/config/user_preferences.h"
#include "core/navigation/navigator.h"
#include "features/content/rich_content_normalizer.h"
#include "features/video/comments/comment_text.h"

FeedDetailState::FeedDetailState(QObject *parent) : QObject(parent)
{
}

QObject *FeedDetailState::controllerObject() const
{
    return m_controller;
}

void FeedDetailState::setController(QObject *controller)
{
    // The cast gives null for an object of another class, and start and retry then do nothing.
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT changed();
}

void FeedDetailState::setFeedId(const QVariant &id)
{
    // An id that cannot be read becomes 0. Setting an id does not load by itself.
    m_feedId = idFromValue(id).value_or(0);
    Q_EMIT changed();
}

// One image takes the full width, two to four use 2 columns, five or more use 3.
int FeedDetailState::columnsFor(int images)
{
    if (images == 1)
        return 1;
    return images >= 5 ? 3 : 2;
}

void FeedDetailState::start()
{
    // m_started is set after this test, so a call made before the controller arrives does not use
    // up the one start.
    if (m_started || !m_controller)
        return;
    m_started = true;
    m_fullCommentInput = UserPreferences::loadFullCommentInput();
    Q_EMIT composerChanged();
    startDetached(load(++m_generation));
}

void FeedDetailState::retry()
{
    if (!m_controller)
        return;
    m_status = Status::Loading;
    m_errorText.clear();
    Q_EMIT statusChanged();
    // The raised generation makes any load still waiting out of date.
    startDetached(load(++m_generation));
}

QCoro::Task<> FeedDetailState::load(quint64 generation)
{
    // The object can be destroyed while the coroutine waits. This pointer lives in the coroutine's
    // frame and so can still be asked afterwards.
    QPointer<FeedDetailState> self(this);
    std::optional<FeedDetail> detail;
    QString failure;
    try {
        detail = co_await m_controller->feedDetail(m_feedId);
    } catch (...) {
        // Kept as text instead of being handled here, so that success and failure both pass the
        // test below before touching any member.
        failure = PendingResult::messageOf(std::current_exception());
    }
    // self is tested first, since m_generation is itself a member. If retry starts load 2 while
    // load 1 waits, load 1 comes back with 1 against 2 and its result is dropped.
    if (!self || generation != m_generation)
        co_return;
    if (detail) {
        m_detail = *detail;
        m_status = Status::Loaded;
    } else {
        m_errorText = QStringLiteral("动态加载失败：") + failure;
        m_status = Status::Failed;
    }
    Q_EMIT statusChanged();
}

// Presents the post as a ContentPreview for code that works with cards; title and category are the
// same fixed label.
ContentPreview FeedDetailState::card() const
{
    const TimelineFeed &feed = m_detail.feed();
    ContentPreview::Fields fields;
    fields.id = feed.id();
    fields.title = QStringLiteral("动态");
    fields.summary = feed.text();
    // constFirst needs a non-empty list, so a post without images gets an empty cover.
    fields.cover = feed.images().isEmpty() ? QString() : feed.images().constFirst();
    fields.authorName = feed.authorName();
    fields.category = QStringLiteral("动态");
    fields.type = 0;
    fields.likeCount = feed.likeCount();
    fields.commentCount = feed.commentCount();
    fields.viewCount = feed.viewCount();
    return ContentPreview(fields);
}

QString FeedDetailState::body() const
{
    // The feed's own text stands in when the detail carries no content.
    return m_detail.content().isEmpty() ? m_detail.feed().text() : m_detail.content();
}

QString FeedDetailState::authorName() const
{
    const QString &name = m_detail.feed().authorName();
    return name.isEmpty() ? QStringLiteral("Kelvu 用户") : name;
}

QString FeedDetailState::authorLetter() const
{
    const QString &name = m_detail.feed().authorName();
    return name.isEmpty() ? QStringLiteral("K") : name.left(1);
}

QString FeedDetailState::dateText() const
{
    // A post of unknown time says nothing about it rather than "刚刚".
    return formatDate(m_detail.feed().createdAt());
}

QVariantList FeedDetailState::images() const
{
    QVariantList cells;
    const QStringList &images = m_detail.feed().images();
    for (qsizetype i = 0; i < images.size(); ++i) {
        const std::optional<QUrl> safe = safeHttpUri(images.at(i));
        const QString source = safe ? safe->toString() : QString();
        // An address that safeHttpUri refuses keeps its cell with an empty source, so the cell's
        // index still equals its position in the post. The index is also part of the tag, which
        // keeps the tags apart when one picture appears twice.
        cells.append(QVariantMap{
            {QStringLiteral("source"), source},
            {QStringLiteral("tag"), QStringLiteral("feed-image-%1-%2-%3").arg(m_detail.feed().id()).arg(i).arg(source)},
            {QStringLiteral("index"), int(i)}});
    }
    return cells;
}

QString FeedDetailState::resourceCover() const
{
    const std::optional<QUrl> safe = safeHttpUri(resource().cover());
    return safe ? safe->toString() : QString();
}

int FeedDetailState::bottomInset() const
{
    // Asked first: without a comment area the composer's state has no effect on the inset.
    if (!hasCommentArea())
        return 32;
    return composerOpen() ? 160 : 96;
}

void FeedDetailState::expandComposer()
{
    if (m_composerExpanded)
        return;
    m_composerExpanded = true;
    Q_EMIT composerChanged();
}

void FeedDetailState::openProfile() const
{
    const std::optional<qint64> author = m_detail.feed().authorId();
    if (!author || !Navigator::instance())
        return;
    // Passed on as a plain QObject pointer, the type setController takes and casts back.
    Navigator::instance()->push(QStringLiteral("UserProfilePage"),
                                {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controller.data())},
                                 {QStringLiteral("userId"), *author}});
}

void FeedDetailState::openImage(int index) const
{
    const QVariantList cells = images();
    if (index < 0 || index >= cells.size() || !Navigator::instance())
        return;
    const QVariantMap cell = cells.at(index).toMap();
    // A cell with no source has nothing to preview, so a tap on it opens no page.
    if (cell.value(QStringLiteral("source")).toString().isEmpty())
        return;
    // The gallery holds only the addresses the filter lets through; the index follows.
    QVariantList uris;
    int initial = 0;
    for (const QVariant &value : cells) {
        const QVariantMap other = value.toMap();
        if (other.value(QStringLiteral("source")).toString().isEmpty())
            continue;
        // The size before the append is the place this address is about to take. With three images
        // of which the second is refused, a tap on index 2 gives two addresses and an initial
        // index of 1.
        if (other.value(QStringLiteral("index")).toInt() == index)
            initial = int(uris.size());
        uris.append(other.value(QStringLiteral("source")));
    }
    Navigator::instance()->push(QStringLiteral("ImagePreviewPage"),
                                {{QStringLiteral("uri"), cell.value(QStringLiteral("source"))},
                                 {QStringLiteral("title"), QStringLiteral("动态图片")},
                                 {QStringLiteral("heroTag"), cell.value(QStringLiteral("tag"))},
                                 {QStringLiteral("uris"), uris},
                                 {QStringLiteral("initialIndex"), initial}});
}

void FeedDetailState::openResource() const
{
    if (!hasResource() || !Navigator::instance())
        return;
    const ContentPreview item = resource();
    const QVariant controller = QVariant::fromValue<QObject *>(m_controller.data());
    // Type 3 opens another page of this kind, which needs just the id and loads the rest itself;
    // other types hand over the whole preview.
    if (item.type() == 3)
        Navigator::instance()->push(QStringLiteral("FeedDetailPage"),
                                    {{QStringLiteral("controller"), controller}, {QStringLiteral("feedId"), item.id()}});
    else
        Navigator::instance()->push(QStringLiteral("ContentDetailPage"),
                                    {{QStringLiteral("controller"), controller},
                                     {QStringLiteral("preview"), QVariant::fromValue(item)}});
}
