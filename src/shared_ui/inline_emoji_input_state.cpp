/*
 * Keeps the text, selection and attached images of an input field, and runs member search and
 * image upload as coroutines. Edits and selection changes restart a timer; when it fires, the last
 * typed mention is searched and, on an exact name, replaced by a token. The state's own text
 * changes mostly pass through rewrite, which updates the view without starting another search. The
 * controller and two flags decide which operations are installed, and a feature without its
 * operation does nothing.
 */
#include "shared_ui/inline_emoji_input_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/common/variant_lists.h"
#include "core/navigation/navigation_route.h"
#include "core/navigation/navigator.h"
#include "core/network/service_config.h"
#include "core/platform/file_selector.h"
#include "core/platform/platform_registry.h"
#include "features/content/rich_content_normalizer.h"
#include "features/home/rich_text/comment_delta.h"
#include "features/video/comments/comment_text.h"

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace {

// "@" not inside a token, a name, then a blank that is left in place. \s alone misses the full-width space
// that ends a name in Chinese text, so the Unicode property is asked for.
const QRegularExpression &mentionPattern()
{
    // In "hi @Ann " the match is "@Ann" and the capture "Ann"; without the blank there is no match
    // yet. In "@a@b " only "@b" matches, as a name can't contain "@".
    static const QRegularExpression pattern(QStringLiteral(R"((?<!\[)@([^\s\p{Z}@\[]+)(?=[\s\p{Z}]))"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

InlineEmojiInputState::InlineEmojiInputState(QObject *parent) : QObject(parent)
{
    // Each start begins the wait again, so a burst of typing leads to one search.
    m_mentionTimer.setSingleShot(true);
    connect(&m_mentionTimer, &QTimer::timeout, this, [this] { startDetached(runSilentMention()); });
}

InlineEmojiInputState::~InlineEmojiInputState()
{
    m_mentionTimer.stop();
}

QObject *InlineEmojiInputState::controllerObject() const
{
    return m_controller;
}

void InlineEmojiInputState::setController(QObject *controller)
{
    // An object of another type becomes null here, which removes both operations.
    m_controller = qobject_cast<AppController *>(controller);
    installOperations();
    Q_EMIT controllerChanged();
}

void InlineEmojiInputState::setSearchesUsers(bool on)
{
    m_searchesUsers = on;
    installOperations();
    Q_EMIT controllerChanged();
}

void InlineEmojiInputState::setUploadsImages(bool on)
{
    m_uploadsImages = on;
    installOperations();
    Q_EMIT controllerChanged();
}

void InlineEmojiInputState::installOperations()
{
    // Both operations are rebuilt from nothing, so a cleared flag or controller takes its
    // operation away, including one set by hand. The lambdas hold a guarded pointer and test it
    // when called, since the controller may be gone by then.
    QPointer<AppController> controller = m_controller;
    m_search = nullptr;
    m_upload = nullptr;
    if (!controller)
        return;
    if (m_searchesUsers) {
        m_search = [controller](QString text) -> QCoro::Task<QList<UserProfile>> {
            if (!controller)
                co_return QList<UserProfile>();
            co_return co_await controller->searchUsers(std::move(text));
        };
    }
    if (m_uploadsImages) {
        m_upload = [controller](QByteArray bytes, QString name) -> QCoro::Task<QString> {
            // Unlike the search, which answers with an empty list and ends quietly, an upload must
            // fail loudly so that the member gets a notice.
            if (!controller)
                throw std::runtime_error("no controller");
            co_return co_await controller->uploadImage(std::move(bytes), std::move(name));
        };
    }
}

CommentSpans InlineEmojiInputState::spans() const
{
    return commentSpansFromText(m_text);
}

QVariantList InlineEmojiInputState::spansValue() const
{
    return toVariantList(spans());
}

bool InlineEmojiInputState::isEmpty() const
{
    return m_text.trimmed().isEmpty() && m_images.isEmpty();
}

QString InlineEmojiInputState::thumbnailAddress(const QString &address)
{
    const QString cdn = ServiceConfig::current().cdnBase;
    // Must come before the test for a single slash, which would match these addresses too and put
    // the image host in front.
    if (address.startsWith(u"//"))
        return QStringLiteral("https:") + address;
    if (address.startsWith(u'/'))
        return cdn + address;
    if (address.startsWith(u"static/"))
        return cdn + u'/' + address;
    return address;
}

QVariantList InlineEmojiInputState::thumbnails() const
{
    QVariantList list;
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        // A refused address keeps its entry with an empty source, so the indexes still fit
        // removeImage.
        const std::optional<QUrl> safe = safeHttpUri(thumbnailAddress(m_images.at(i)));
        list.append(QVariantMap{{QStringLiteral("source"), safe ? safe->toString() : QString()},
                                {QStringLiteral("index"), int(i)}});
    }
    return list;
}

void InlineEmojiInputState::setInitialText(const QString &text)
{
    // An empty start leaves the selection unset and the view untouched.
    if (text.isEmpty())
        return;
    rewrite(text, int(text.size()));
}

void InlineEmojiInputState::edited(const QString &text)
{
    // Also ends the echo when the view reports back a text the state has just written.
    if (text == m_text)
        return;
    const bool wasEmpty = isEmpty();
    m_text = text;
    Q_EMIT textChanged();
    if (wasEmpty != isEmpty())
        Q_EMIT contentChanged();
    scheduleMention();
}

void InlineEmojiInputState::selected(int start, int end)
{
    if (start == m_selectionStart && end == m_selectionEnd)
        return;
    m_selectionStart = start;
    m_selectionEnd = end;
    scheduleMention();
}

void InlineEmojiInputState::scheduleMention()
{
    // While rewrite runs, reports the view sends back at once must not start a search.
    if (m_suppressMention || !m_search)
        return;
    m_mentionTimer.start(m_timings.mentionDelayMs);
}

void InlineEmojiInputState::rewrite(const QString &text, int caret)
{
    // The text and caret are stored before the signals, so a view that answers during them meets
    // the new state. The pending timer is stopped, as it was started for the old text.
    m_suppressMention = true;
    m_mentionTimer.stop();
    const bool wasEmpty = isEmpty();
    m_text = text;
    m_selectionStart = caret;
    m_selectionEnd = caret;
    Q_EMIT rewritten(text, caret);
    Q_EMIT textChanged();
    if (wasEmpty != isEmpty())
        Q_EMIT contentChanged();
    m_suppressMention = false;
}

QCoro::Task<> InlineEmojiInputState::runSilentMention()
{
    // The state may be destroyed while the search is awaited; this pointer then turns null.
    QPointer<InlineEmojiInputState> self(this);
    QRegularExpressionMatch last;
    // Keeps the last match, so of several typed mentions only the one furthest on is looked up.
    for (auto it = mentionPattern().globalMatch(m_text); it.hasNext();)
        last = it.next();
    if (!last.hasMatch() || !m_search)
        co_return;
    const QString name = last.captured(1).trimmed();
    if (name.isEmpty())
        co_return;
    // A later search raises the number, and an earlier answer that arrives after it is dropped.
    const quint64 generation = ++m_mentionGeneration;
    const qsizetype start = last.capturedStart(0);
    const QString matched = last.captured(0);
    QList<UserProfile> users;
    try {
        users = co_await m_search(name);
    } catch (...) {
        // The member did not ask for this search, so a failure leaves the typed text as it is.
        co_return;
    }
    if (!self || generation != m_mentionGeneration || users.isEmpty())
        co_return;
    // The text may have been edited during the search. Typing behind the mention does no harm, but
    // an insertion before it shifts the position, and the replacement is given up.
    if (start < 0 || start + matched.size() > m_text.size() || m_text.mid(start, matched.size()) != matched)
        co_return;
    // Only a member of exactly that name, case aside: the first hit of a search is often someone else.
    const auto same = std::find_if(users.cbegin(), users.cend(), [&](const UserProfile &user) {
        return user.name().compare(name, Qt::CaseInsensitive) == 0;
    });
    if (same == users.cend())
        co_return;
    // The token carries the member's own spelling of the name, not the typed one.
    const QString token = mentionToken(QString::number(same->id()), same->name());
    QString text = m_text;
    text.replace(start, matched.size(), token);
    // The blank was not part of the match, so it stays, and the caret lands between token and
    // blank.
    rewrite(text, int(start + token.size()));
}

void InlineEmojiInputState::addMention(const QString &name, const QString &id)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString token = mentionToken(id, trimmed);
    QString text = m_text;
    int caret = 0;
    // With no reported selection (-1), or one beyond the end of the text, the token is appended.
    if (m_selectionStart < 0 || m_selectionEnd < 0 || m_selectionStart > text.size() || m_selectionEnd > text.size()) {
        text.append(token);
        caret = int(text.size());
    } else {
        // A selection may run backwards: 5 to 2 replaces characters 2 up to 5 and leaves the caret
        // at 2 plus the token's length.
        const int from = std::min(m_selectionStart, m_selectionEnd);
        const int to = std::max(m_selectionStart, m_selectionEnd);
        text.replace(from, to - from, token);
        caret = from + int(token.size());
    }
    rewrite(text, caret);
}

void InlineEmojiInputState::appendPicked(const QVariant &value)
{
    QString stickerKey;
    QString faceText;
    // A pick arrives either as a CommentSpan or as a map with the same two entries; the exact type
    // is checked so that a merely convertible value is read as a map.
    if (value.canConvert<CommentSpan>() && value.metaType() == QMetaType::fromType<CommentSpan>()) {
        const CommentSpan span = value.value<CommentSpan>();
        stickerKey = span.stickerKey();
        faceText = span.text();
    } else {
        const QVariantMap map = value.toMap();
        stickerKey = map.value(QStringLiteral("stickerKey")).toString();
        faceText = map.value(QStringLiteral("text")).toString();
    }
    // A sticker key wins over the face text and is put in brackets: "smile" becomes "[smile]".
    const QString text = m_text + (stickerKey.isEmpty() ? faceText : u'[' + stickerKey + u']');
    // A pick is an edit like any other: it may complete a typed mention.
    m_text = QString();
    // Goes through edited rather than rewrite so that the mention timer starts; the view therefore
    // has to be told separately below.
    edited(text);
    m_selectionStart = m_selectionEnd = int(text.size());
    Q_EMIT rewritten(text, int(text.size()));
}

void InlineEmojiInputState::pickEmoji()
{
    if (!Navigator::instance())
        return;
    NavigationRoute *route = Navigator::instance()->push(QStringLiteral("EmojiPickerSheet"), {});
    if (!route || !route->page())
        return;
    // The page is known only as a QObject, so the signal is connected by name at run time.
    connect(route->page(), SIGNAL(picked(QVariant)), this, SLOT(appendPicked(QVariant)));
}

void InlineEmojiInputState::removeImage(int index)
{
    if (index < 0 || index >= m_images.size())
        return;
    // The first equal address goes, as a twice-attached image is one image to the member.
    m_images.removeOne(m_images.at(index));
    Q_EMIT contentChanged();
}

void InlineEmojiInputState::clear()
{
    // With the images gone first, rewrite can't tell that they were there, so contentChanged is
    // sent in any case afterwards.
    m_images.clear();
    rewrite(QString(), 0);
    Q_EMIT contentChanged();
}

void InlineEmojiInputState::pickImage()
{
    if (m_uploading || !m_upload)
        return;
    startDetached(upload());
}

QCoro::Task<> InlineEmojiInputState::upload()
{
    QPointer<InlineEmojiInputState> self(this);
    auto *selector = PlatformRegistry::service<FileSelector>(FileSelector::serviceName());
    if (!selector)
        co_return;
    FileSelector::ImageLimits limits;
    limits.maxWidth = 1920;
    limits.maxHeight = 1920;
    limits.quality = 88;
    std::optional<FileSelector::PickedFile> picked;
    try {
        picked = co_await selector->pickImage(limits);
    } catch (...) {
        if (self)
            NoticeHost::instance()->show(QStringLiteral("图片上传失败：") + PendingResult::messageOf(std::current_exception()));
        co_return;
    }
    // No file means the member cancelled, which needs no notice. The state or its upload operation
    // may also have gone while the picker was open.
    if (!picked || !self || !m_upload)
        co_return;
    QFile file(picked->path);
    if (!file.open(QIODevice::ReadOnly)) {
        NoticeHost::instance()->show(QStringLiteral("图片上传失败：") + file.errorString());
        co_return;
    }
    const QByteArray bytes = file.readAll();
    // Set only once the bytes are read, so the exits above have nothing to undo.
    m_uploading = true;
    Q_EMIT contentChanged();
    // The copy keeps the function alive during the upload, even if installOperations replaces the
    // member meanwhile.
    UploadImage upload = m_upload;
    try {
        const QString address = co_await upload(bytes, picked->name);
        if (!self)
            co_return;
        m_images.append(address);
    } catch (...) {
        if (self)
            NoticeHost::instance()->show(QStringLiteral("图片上传失败：") + PendingResult::messageOf(std::current_exception()));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike; a flag left on would make pickImage refuse from
    // then on. The one signal announces both the new image and the end of the upload.
    m_uploading = false;
    Q_EMIT contentChanged();
}
