#pragma once

#include "app/reloadable_page.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppController;

// The notifications that the message center hosts. Its reload refreshes the unread counts; the lists of
// the kinds are not reloaded by it.
class NotificationsPageState : public QObject, public ReloadablePage
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(ReloadablePage)
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)

public:
    explicit NotificationsPageState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);

    QCoro::Task<> reload() override;

Q_SIGNALS:
    void controllerChanged();

private:
    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
};
