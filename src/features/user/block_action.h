#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppController;
class PendingResult;
class QJSEngine;
class QQmlEngine;

// The one confirmed action that puts a member on the blacklist or takes one off. context is the caller's
// state object: once it is gone, nothing is sent after the dialog and no notice shows. True exactly when the
// service took the change and its re-read agrees.
QCoro::Task<bool> confirmSetUserBlocked(QObject *context, bool blocked, AppController *controller, qint64 userId,
                                        QString userName);

// The same for QML views.
class BlockAction : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit BlockAction(QObject *parent = nullptr);
    static BlockAction *create(QQmlEngine *, QJSEngine *);

    // result: true or false.
    Q_INVOKABLE PendingResult *startConfirmSetUserBlocked(QObject *context, bool blocked, QObject *controller,
                                                          qint64 userId, const QString &userName);
};
