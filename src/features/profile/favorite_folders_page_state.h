#pragma once

#include "app/controller/pending_result.h"
#include "features/home/records/favorite_folder.h"
#include "shared_ui/list_states.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppController;

// The favourite folders page: which state its body shows and its requests. The folders live in the
// controller, beside the error text and busy flag they share with the folder items.
class FavoriteFoldersPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(ListStates::ListBody body READ body NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged FINAL)
    // The error view offers "重试": not to a visitor, whom only signing in helps.
    Q_PROPERTY(bool retryable READ retryable NOTIFY stateChanged FINAL)

public:
    explicit FavoriteFoldersPageState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);

    ListBody body() const;
    QString error() const;
    bool retryable() const;

    // The row's second line: the description, or the count and " 个内容" when there is none.
    Q_INVOKABLE static QString subtitleOf(const FavoriteFolder &folder);

    // The folders, once, after the page's first frame.
    Q_INVOKABLE void start();
    Q_INVOKABLE PendingResult *startRefresh();
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void controllerChanged();
    void stateChanged();

private:
    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QMetaObject::Connection m_changed;
    bool m_started = false;
};
