/*
 * Opens the confirmation dialog and the choice sheet by name through the navigator, and turns the
 * variant each closes with into a typed answer. C++ callers await confirm() or choose(), while
 * startConfirm() and startChoose() wrap the same coroutines in a PendingResult for QML.
 */
#include "app/shell/dialogs.h"

#include "app/controller/pending_result.h"
#include "core/navigation/navigator.h"

#include <QJSEngine>

QVariantMap ConfirmRequest::toMap() const
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("message"), message},
            {QStringLiteral("detail"), detail},
            {QStringLiteral("confirmText"), confirmText},
            {QStringLiteral("cancelText"), cancelText},
            {QStringLiteral("destructive"), destructive}};
}

ConfirmRequest ConfirmRequest::fromMap(const QVariantMap &map)
{
    ConfirmRequest request;
    request.title = map.value(QStringLiteral("title")).toString();
    request.message = map.value(QStringLiteral("message")).toString();
    request.detail = map.value(QStringLiteral("detail")).toString();
    // The struct's own default is the fallback: a missing key keeps the standard label, while a
    // key holding an empty string yields an empty one.
    request.confirmText = map.value(QStringLiteral("confirmText"), request.confirmText).toString();
    request.cancelText = map.value(QStringLiteral("cancelText"), request.cancelText).toString();
    request.destructive = map.value(QStringLiteral("destructive")).toBool();
    return request;
}

Dialogs::Dialogs(QObject *parent) : QObject(parent) {}

Dialogs *Dialogs::instance()
{
    // Created on first use without a parent and not deleted here, so the pointer stays usable for
    // the whole process.
    static Dialogs *dialogs = new Dialogs(nullptr);
    return dialogs;
}

Dialogs *Dialogs::create(QQmlEngine *, QJSEngine *)
{
    Dialogs *dialogs = instance();
    // Otherwise the QML engine would take ownership of the singleton and delete an object that
    // instance() still hands out.
    QJSEngine::setObjectOwnership(dialogs, QJSEngine::CppOwnership);
    return dialogs;
}

QCoro::Task<bool> Dialogs::confirm(ConfirmRequest request)
{
    auto answer = Navigator::instance()->pushForResult(confirmName, request.toMap());
    const QVariant result = co_await std::move(answer);
    // Only the verb closes the dialog with true; a dismissed one has no result at all.
    co_return result.typeId() == QMetaType::Bool && result.toBool();
}

// The parameters are taken by value because choices is read again after the suspension, when a
// caller's reference could already be gone.
QCoro::Task<std::optional<QVariant>> Dialogs::choose(QString title, QList<Choice> choices)
{
    QVariantList lines;
    // Only the texts travel to the sheet; the values wait in this coroutine until an index comes
    // back.
    for (const Choice &choice : std::as_const(choices))
        lines.append(QVariantMap{{QStringLiteral("text"), choice.text}});
    auto answer = Navigator::instance()->pushForResult(
        choiceName, {{QStringLiteral("title"), title}, {QStringLiteral("choices"), lines}});
    const QVariant result = co_await std::move(answer);
    // The sheet answers with the line's index, so the value comes back exactly as it was given.
    bool isIndex = false;
    const int index = result.toInt(&isIndex);
    // With three choices only 0 to 2 pass; no result, a non-number, -1 or 3 all count as
    // dismissed.
    if (!result.isValid() || !isIndex || index < 0 || index >= choices.size())
        co_return std::nullopt;
    co_return choices.at(index).value;
}

PendingResult *Dialogs::startConfirm(const QVariantMap &request)
{
    return PendingResult::track(confirm(ConfirmRequest::fromMap(request)), [](bool yes) { return QVariant(yes); });
}

PendingResult *Dialogs::startChoose(const QString &title, const QVariantList &choices)
{
    QList<Choice> lines;
    for (const QVariant &choice : choices) {
        const QVariantMap map = choice.toMap();
        lines.append({map.value(QStringLiteral("text")).toString(), map.value(QStringLiteral("value"))});
    }
    return PendingResult::track(choose(title, std::move(lines)), [](const std::optional<QVariant> &chosen) {
        // A variant holding nullptr reaches QML as null, whereas an empty QVariant would arrive as
        // undefined.
        return chosen.value_or(QVariant::fromValue(nullptr));
    });
}
