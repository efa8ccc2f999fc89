#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class PendingResult;
class QJSEngine;
class QQmlEngine;

// A question with two answers, asked in a modal dialog over the top page.
struct ConfirmRequest
{
    QString title;
    QString message;
    // Small muted lines under the message (at most three, cut with an ellipsis), such as saved paths.
    QString detail;
    QString confirmText = QStringLiteral("确定");
    QString cancelText = QStringLiteral("取消");
    // The verb filled in red, for what cannot be undone (deleting, logging out, blocking).
    bool destructive = false;

    QVariantMap toMap() const;
    static ConfirmRequest fromMap(const QVariantMap &map);
};

// One line of a choice sheet and what choosing it gives.
struct Choice
{
    QString text;
    QVariant value;
};

// The confirmation dialog and the choice sheet, opened through the navigator as the sheets "ConfirmDialog"
// and "ChoiceSheet" and awaited until they close. Nothing opens while no navigator is ready: a confirmation
// is then refused, a choice dismissed.
class Dialogs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static inline const QString confirmName = QStringLiteral("ConfirmDialog");
    static inline const QString choiceName = QStringLiteral("ChoiceSheet");

    // Not default-constructible, or QML would build an instance of its own.
    explicit Dialogs(QObject *parent);
    static Dialogs *instance();
    static Dialogs *create(QQmlEngine *, QJSEngine *);

    // True for the verb only; "取消", Esc and a tap outside all give false.
    static QCoro::Task<bool> confirm(ConfirmRequest request);
    // The value of the choice tapped, exactly as given; none when dismissed (Esc, a tap outside).
    static QCoro::Task<std::optional<QVariant>> choose(QString title, QList<Choice> choices);

    // For QML. request: {title, message, confirmText, cancelText, destructive}; result: true or false.
    Q_INVOKABLE PendingResult *startConfirm(const QVariantMap &request);
    // choices: [{text, value}]; result: the chosen value, or null when dismissed.
    Q_INVOKABLE PendingResult *startChoose(const QString &title, const QVariantList &choices);
};
