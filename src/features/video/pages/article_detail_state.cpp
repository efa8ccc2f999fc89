/*
 * Drives an article page from request to display. start() or retry() runs load(), which fetches
 * the detail, hands its content to the body model and ends in showLoaded(), either directly or
 * when the model reports its conversion done. A generation number and the awaiting flag keep an
 * overtaken request from changing the page. The controller and preview must be set before start(),
 * because setting them later does not trigger a load. The text and address getters read the
 * fetched detail, so they are refreshed by the status signal.
 */
#include "features/video/pages/article_detail_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "core/common/detached_task.h"
#include "core/config/user_preferences.h"
#include "core/navigation/navigator.h"
#include "core/widgets/content_link_handler.h"
#include "core/widgets/image_preview_page_state.h"
#include "core/widgets/sticker_image_provider.h"
#include "features/content/export/comment_collector.h"
#include "features/content/rich_content_model.h"
#include "features/content/rich_content_normalizer.h"
#include "features/video/pages/article_rows_model.h"

#include <QQmlEngine>

ArticleDetailState::ArticleDetailState(QObject *parent)
    : QObject(parent), m_body(new RichContentModel(this)), m_rows(new ArticleRowsModel(m_body, this))
{
    // A conversion finishing while nothing is awaited is ignored, for instance one left over from
    // before a retry.
    connect(m_body, &RichContentModel::converted, this, [this] {
        if (m_awaitingBody)
            showLoaded();
    });
}

void ArticleDetailState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    // An object of another type leaves the typed pointer null, and load() then returns without
    // touching the status.
    m_controller = qobject_cast<AppController *>(controller);
    Q_EMIT controllerChanged();
}

void ArticleDetailState::setPreview(const ContentPreview &preview)
{
    m_preview = preview;
    Q_EMIT previewChanged();
}

void ArticleDetailState::setCommentCards(CommentCardListModel *cards)
{
    if (cards == m_commentCards)
        return;
    m_commentCards = cards;
    m_rows->setComments(cards);
    Q_EMIT commentCardsChanged();
}

QString ArticleDetailState::errorText() const
{
    return QStringLiteral("文章加载失败：") + m_error;
}

int ArticleDetailState::bottomInset() const
{
    // The missing comment area wins over an open composer: with full input preferred but no area
    // the inset is still 32, not 160.
    if (!hasCommentArea())
        return insetWithoutComments;
    return composerOpen() ? insetComposerOpen : insetComposerButton;
}

QString ArticleDetailState::statsLine() const
{
    const ContentPreview &item = m_detail.preview();
    // With category 科技, 120 views and 8 comments this reads "科技 · 120 阅读 · 8 评论"; a fixed name
    // replaces an empty category, and the date follows only when there is one.
    QString line = (item.category().isEmpty() ? QStringLiteral("Kelvu") : item.category())
        + QStringLiteral(" · ") + QString::number(item.viewCount()) + QStringLiteral(" 阅读 · ")
        + QString::number(item.commentCount()) + QStringLiteral(" 评论");
    if (item.createdAt())
        line += QStringLiteral(" · ") + formatExportDate(*item.createdAt());
    return line;
}

QString ArticleDetailState::dateLine() const
{
    const auto &createdAt = m_detail.preview().createdAt();
    return createdAt ? QStringLiteral("发布于 ") + formatExportDate(*createdAt) : QString();
}

QString ArticleDetailState::cover() const
{
    const auto address = safeHttpUri(m_detail.preview().cover());
    return address ? markdownAddress(*address) : QString();
}

QString ArticleDetailState::coverTag() const
{
    const ContentPreview &item = m_detail.preview();
    // The address is appended after arg() has run, so a percent sequence in it cannot be taken for
    // a placeholder.
    return QStringLiteral("article-cover-%1-").arg(item.id()) + cover();
}

QString ArticleDetailState::authorAvatar() const
{
    const auto address = safeHttpUri(m_detail.preview().authorAvatar());
    return address ? markdownAddress(*address) : QString();
}

QString ArticleDetailState::storageKey() const
{
    // Built from the preview given to the page, not from the fetched detail, so the key is there
    // before any reply.
    return QStringLiteral("article-detail-%1").arg(m_preview.id());
}

void ArticleDetailState::start()
{
    if (m_started)
        return;
    m_started = true;
    // The body's rows are made here, not by the engine: their stickers need its provider all the same.
    StickerImageProvider::install(qmlEngine(this));
    startDetached(load());
    loadReaderPreferences();
}

void ArticleDetailState::retry()
{
    startDetached(load());
}

QCoro::Task<> ArticleDetailState::load()
{
    // The page may be destroyed while the request is pending, so a guarded pointer is kept in the
    // coroutine's own frame.
    QPointer<ArticleDetailState> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    // Each run takes a new number. If a retry starts run 2 while run 1 waits, run 1 finds 2 in the
    // member on waking and leaves without a trace.
    const quint64 generation = ++m_generation;
    m_awaitingBody = false;
    m_status = Status::Loading;
    Q_EMIT statusChanged();

    std::optional<ContentDetail> detail;
    QString failure;
    try {
        QCoro::Task<ContentDetail> request = controller->contentDetail(m_preview);
        detail = co_await std::move(request);
    } catch (...) {
        failure = PendingResult::messageOf(std::current_exception());
    }
    // The pointer is tested first, because reading m_generation of a destroyed page would be
    // invalid.
    if (!self || generation != m_generation)
        co_return;

    if (!detail) {
        m_error = failure;
        m_status = Status::Failed;
        Q_EMIT statusChanged();
        co_return;
    }
    m_detail = *detail;
    m_body->setContent(m_detail.content());
    // The body converts off the GUI thread; the page shows its loading state until it has.
    if (m_body->converting()) {
        // Raised only after setContent(), so a signal sent from inside that call is ignored and
        // converting() alone decides which path shows the page.
        m_awaitingBody = true;
        co_return;
    }
    showLoaded();
}

void ArticleDetailState::showLoaded()
{
    m_awaitingBody = false;
    // The rows learn which optional parts exist (date, tags, comment area) before the status tells
    // the view to show them.
    m_rows->setLayout({m_detail.preview().createdAt().has_value(), !m_detail.tags().isEmpty(),
                       m_detail.commentAreaId().has_value()});
    m_status = Status::Loaded;
    Q_EMIT statusChanged();
    // The bottom inset depends on the comment area but is announced by this signal, so the status
    // change alone would leave it stale.
    Q_EMIT composerChanged();
}

void ArticleDetailState::loadReaderPreferences()
{
    // Both are read before either shows, so the slider and the open composer arrive in one change.
    const bool scrollbar = UserPreferences::loadArticleScrollbar();
    const bool fullInput = UserPreferences::loadFullCommentInput();
    m_showProgressSlider = scrollbar;
    m_fullCommentInput = fullInput;
    Q_EMIT preferencesChanged();
    Q_EMIT composerChanged();
}

void ArticleDetailState::expandCommentComposer()
{
    if (m_composerExpanded)
        return;
    // Nothing sets this back, so the composer opens once. The state change is announced first, so
    // bindings have opened the input before the second signal asks for focus.
    m_composerExpanded = true;
    Q_EMIT composerChanged();
    Q_EMIT composerExpanded();
}

void ArticleDetailState::openTag(const QString &tag)
{
    // Without a navigator the tap does nothing.
    if (Navigator *navigator = Navigator::instance())
        navigator->push(QStringLiteral("TagArticlesPage"),
                        {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controllerObject.data())},
                         {QStringLiteral("tag"), tag}});
}

void ArticleDetailState::openCover()
{
    // A cover refused by the address filter is empty here, so no preview opens for it.
    if (!cover().isEmpty())
        ImagePreview::open(cover(), QStringLiteral("文章封面"), coverTag());
}

void ArticleDetailState::openLink(const QString &address)
{
    ContentLinkHandler::instance()->openContentLink(m_controllerObject, address);
}
