#pragma once

#include "app/shell/reloadable_page.h"
#include "features/home/records/user_profile.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppController;

// The notifications that the message center hosts: the summary of the unread counts, the selected one of the
// four sub-tabs ("赞", "评论", "提及", "系统") and the sub-tab requests of the controller. A request made
// before the page was drawn applies after its first frame. Its reload re-reads the counts alone.
class NotificationsPageState : public QObject, public ReloadablePage
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(ReloadablePage)
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    // "赞 1 · 评论 2 · 提及 0 · 系统 3", 0 while no counts were read.
    Q_PROPERTY(QString summary READ summary NOTIFY summaryChanged FINAL)
    Q_PROPERTY(int currentTab READ currentTab NOTIFY currentTabChanged FINAL)

public:
    static constexpr int tabCount = 4;

    explicit NotificationsPageState(QObject *parent = nullptr);
    ~NotificationsPageState() override;

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    QString summary() const;
    int currentTab() const { return m_currentTab; }

    QCoro::Task<> reload() override;

    // Listens to the controller's requests; one that came before applies after firstFrameShown().
    Q_INVOKABLE void start();
    Q_INVOKABLE void firstFrameShown();
    Q_INVOKABLE void selectTab(int tab);

    // The profiles of senders whose name a notification leaves out, for the whole run. No failure is kept.
    static QHash<qint64, UserProfile> &senderCache();

Q_SIGNALS:
    void controllerChanged();
    void summaryChanged();
    void currentTabChanged();
    // The sub-tab view animates to the tab.
    void tabRequested(int tab);

private:
    void applyRequest();

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QMetaObject::Connection m_changed;
    QMetaObject::Connection m_request;
    int m_currentTab = 0;
    bool m_started = false;
    bool m_requestAfterFirstFrame = false;
    bool m_firstFrameSeen = false;
};
