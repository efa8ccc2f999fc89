#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppController;

// The account page's state: the current member's card and the other saved accounts, all read from the
// controller, and the switch, forget and log-out actions with their dialogs and notices.
class AccountManageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY accountsChanged FINAL)
    Q_PROPERTY(QString currentName READ currentName NOTIFY accountsChanged FINAL)
    Q_PROPERTY(QString currentInitial READ currentInitial NOTIFY accountsChanged FINAL)
    // Filtered; empty when refused or missing.
    Q_PROPERTY(QString currentAvatar READ currentAvatar NOTIFY accountsChanged FINAL)
    Q_PROPERTY(QString currentSubtitle READ currentSubtitle NOTIFY accountsChanged FINAL)
    // The saved accounts but the current one: {key, name, initial, avatar, expired, subtitle}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY accountsChanged FINAL)
    // Shown in place of the rows when there are none.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY accountsChanged FINAL)
    Q_PROPERTY(QString addAccountText READ addAccountText NOTIFY accountsChanged FINAL)
    Q_PROPERTY(bool switching READ switching NOTIFY accountsChanged FINAL)

public:
    explicit AccountManageState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    bool signedIn() const;
    QString currentName() const;
    QString currentInitial() const;
    QString currentAvatar() const;
    QString currentSubtitle() const;
    QVariantList rows() const;
    QString emptyText() const;
    QString addAccountText() const;
    bool switching() const;

    QCoro::Task<> switchTo(QString accountKey);
    QCoro::Task<> confirmDelete(QString accountKey);
    QCoro::Task<> confirmLogout();

    Q_INVOKABLE void startSwitchTo(const QString &accountKey);
    Q_INVOKABLE void startConfirmDelete(const QString &accountKey);
    Q_INVOKABLE void startConfirmLogout();
    // Opens the login sheet without waiting for it.
    Q_INVOKABLE void openLoginSheet();

Q_SIGNALS:
    void controllerChanged();
    void accountsChanged();

private:
    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
};
