/*
 * Runs the user search behind a mention dialog and hands the picked user to an input. typed()
 * restarts a timer and submitted() skips it; both lead to runSearch(), which numbers its queries
 * so that a late answer to an older one is dropped, and reports its state through changed().
 * MentionPicker opens the dialog by name, waits for its result map and writes the mention into the
 * input if that still exists.
 */
#include "shared_ui/mention_user_dialog_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "core/common/detached_task.h"
#include "core/common/value_converters.h"
#include "core/navigation/navigator.h"
#include "features/content/rich_content_normalizer.h"
#include "shared_ui/inline_emoji_input_state.h"

#include <QQmlEngine>

MentionUserDialogState::MentionUserDialogState(QObject *parent) : QObject(parent)
{
    m_debounce.setSingleShot(true);
    connect(&m_debounce, &QTimer::timeout, this, [this] { startDetached(runSearch(m_pendingText)); });
}

MentionUserDialogState::~MentionUserDialogState()
{
    m_debounce.stop();
}

QObject *MentionUserDialogState::controllerObject() const
{
    return m_controller;
}

void MentionUserDialogState::setController(QObject *controller)
{
    m_controller = qobject_cast<AppController *>(controller);
    QPointer<AppController> owner = m_controller;
    // The closure, not the coroutine's frame, owns the QPointer, so it is read before the
    // co_await: a later setController() replaces m_search and the closure with it.
    m_search = [owner](QString text) -> QCoro::Task<QList<UserProfile>> {
        if (!owner)
            co_return QList<UserProfile>();
        co_return co_await owner->searchUsers(std::move(text));
    };
    Q_EMIT controllerChanged();
}

QVariantList MentionUserDialogState::results() const
{
    QVariantList list;
    for (const UserProfile &user : m_results) {
        const std::optional<QUrl> avatar = safeHttpUri(user.avatar());
        list.append(QVariantMap{{QStringLiteral("name"), user.name()},
                                {QStringLiteral("letter"), user.name().isEmpty() ? QStringLiteral("U") : user.name().left(1)},
                                {QStringLiteral("avatar"), avatar ? avatar->toString() : QString()}});
    }
    return list;
}

QString MentionUserDialogState::emptyText() const
{
    return trimmedText(m_fieldText).isEmpty() ? QStringLiteral("输入用户名开始搜索") : QStringLiteral("没有找到相关用户");
}

void MentionUserDialogState::typed(const QString &text)
{
    m_fieldText = text;
    m_pendingText = text;
    // Starting a running timer restarts it: with 400 ms, keys at 0, 100 and 200 ms give one search
    // at 600 ms.
    m_debounce.start(m_timings.debounceMs);
}

void MentionUserDialogState::submitted(const QString &text)
{
    m_fieldText = text;
    startDetached(runSearch(text));
}

QCoro::Task<> MentionUserDialogState::runSearch(QString text)
{
    QPointer<MentionUserDialogState> self(this);
    const QString query = trimmedText(text);
    // Each query supersedes the earlier ones, whose answers may still be on their way.
    const quint64 generation = ++m_generation;
    // A blank query has taken a number too, so the answer to a search still running cannot refill
    // the cleared list.
    if (query.isEmpty()) {
        m_results.clear();
        m_loading = false;
        m_error.clear();
        Q_EMIT changed();
        co_return;
    }
    m_loading = true;
    m_error.clear();
    Q_EMIT changed();
    QList<UserProfile> found;
    QString failure;
    try {
        if (m_search)
            found = co_await m_search(query);
    } catch (...) {
        failure = PendingResult::messageOf(std::current_exception());
    }
    // The self test comes first because m_generation is read through this, which may be gone after
    // the wait. If "a" took number 1 and "ab" number 2, the answer to "a" finds 1 against 2 and
    // leaves the state alone.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    // Null means nothing was thrown; an empty but non-null message still counts as a failure.
    if (failure.isNull()) {
        m_results = found;
    } else {
        m_results.clear();
        m_error = QStringLiteral("搜索失败：") + failure;
    }
    Q_EMIT changed();
}

QVariantMap MentionUserDialogState::pick(int index) const
{
    if (index < 0 || index >= m_results.size())
        return {};
    const UserProfile &user = m_results.at(index);
    return {{QStringLiteral("mentionId"), QString::number(user.id())}, {QStringLiteral("mentionName"), user.name()}};
}

MentionPicker *MentionPicker::create(QQmlEngine *, QJSEngine *)
{
    static MentionPicker *picker = new MentionPicker(nullptr);
    // The engine would otherwise own what create() returns and delete it, leaving the static
    // pointer dangling.
    QQmlEngine::setObjectOwnership(picker, QQmlEngine::CppOwnership);
    return picker;
}

QCoro::Task<std::optional<QVariantMap>> MentionPicker::askMentionUser(AppController *controller)
{
    if (!Navigator::instance())
        co_return std::nullopt;
    // Built before the co_await: gcc cannot hold an initializer list across a suspension.
    QVariantMap arguments;
    arguments.insert(QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller));
    const QVariant result = co_await Navigator::instance()->pushForResult(dialogName, arguments);
    const QVariantMap map = result.toMap();
    if (map.value(QStringLiteral("mentionName")).toString().isEmpty())
        co_return std::nullopt;
    co_return map;
}

void MentionPicker::pick(QObject *controller, QObject *input)
{
    QPointer<InlineEmojiInputState> target = qobject_cast<InlineEmojiInputState *>(input);
    auto *typed = qobject_cast<AppController *>(controller);
    // The lambda captures nothing because its closure dies at the end of this statement while the
    // coroutine waits for the dialog; parameters are copied into the coroutine's frame. target is
    // a QPointer since the input may be destroyed meanwhile.
    startDetached([](AppController *controller, QPointer<InlineEmojiInputState> target) -> QCoro::Task<> {
        const std::optional<QVariantMap> mention = co_await askMentionUser(controller);
        if (mention && target)
            target->addMention(mention->value(QStringLiteral("mentionName")).toString(),
                               mention->value(QStringLiteral("mentionId")).toString());
    }(typed, target));
}
