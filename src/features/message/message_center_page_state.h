#pragma once

#include "app/shell/refreshable_tab.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;

// The message center tab: which sub-tab is current ("私信" 0, "通知" 1), the dot on "通知", the sub-tab
// requests of the controller, and the shell's refresh handed to the hosted page in view. The state lives as
// long as the shell; the hosted pages and their swipe exist only while a member is signed in.
class MessageCenterPageState : public QObject, public RefreshableTab
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(RefreshableTab)
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY memberChanged FINAL)
    // The saved accounts are still being checked: no member yet is not a visitor, so the tab waits.
    Q_PROPERTY(bool restoring READ restoring NOTIFY memberChanged FINAL)
    // Unread likes, comments, mentions or system notices; unread private messages alone give none.
    Q_PROPERTY(bool notificationsDot READ notificationsDot NOTIFY memberChanged FINAL)
    Q_PROPERTY(int currentSubTab READ currentSubTab NOTIFY currentSubTabChanged FINAL)
    // The swipe of the two pages, as far as it is built: its offset and page width, whether a hand moves it,
    // and the index it heads for.
    Q_PROPERTY(bool viewAttached READ viewAttached WRITE setViewAttached NOTIFY viewChanged FINAL)
    Q_PROPERTY(qreal swipeOffset READ swipeOffset WRITE setSwipeOffset NOTIFY positionChanged FINAL)
    Q_PROPERTY(qreal swipeWidth READ swipeWidth WRITE setSwipeWidth NOTIFY positionChanged FINAL)
    Q_PROPERTY(bool moving READ moving WRITE setMoving NOTIFY viewChanged FINAL)
    Q_PROPERTY(int swipeIndex READ swipeIndex WRITE setSwipeIndex NOTIFY viewChanged FINAL)
    // In sub-tabs: 0.5 is halfway.
    Q_PROPERTY(qreal position READ position NOTIFY positionChanged FINAL)
    // The hosted pages' states, each a ReloadablePage, while they exist.
    Q_PROPERTY(QObject *messageListState READ messageListState WRITE setMessageListState NOTIFY pagesChanged FINAL)
    Q_PROPERTY(QObject *notificationsState READ notificationsState WRITE setNotificationsState NOTIFY pagesChanged
                   FINAL)

public:
    enum SubTab { Messages = 0, Notifications = 1 };
    Q_ENUM(SubTab)
    static constexpr int subTabCount = 2;
    // How near a whole sub-tab the swipe must rest to count as there.
    static constexpr qreal settledWithin = 0.001;

    explicit MessageCenterPageState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    bool signedIn() const;
    bool restoring() const;
    bool notificationsDot() const;
    int currentSubTab() const { return m_currentSubTab; }

    bool viewAttached() const { return m_viewAttached; }
    void setViewAttached(bool attached);
    qreal swipeOffset() const { return m_swipeOffset; }
    void setSwipeOffset(qreal offset);
    qreal swipeWidth() const { return m_swipeWidth; }
    void setSwipeWidth(qreal width);
    bool moving() const { return m_moving; }
    void setMoving(bool moving);
    int swipeIndex() const { return m_swipeIndex; }
    void setSwipeIndex(int index);
    qreal position() const { return m_position; }

    QObject *messageListState() const { return m_messageListState; }
    void setMessageListState(QObject *state);
    QObject *notificationsState() const { return m_notificationsState; }
    void setNotificationsState(QObject *state);

    // A tap on a label of the strip: the swipe animates there.
    Q_INVOKABLE void selectSubTab(int subTab);
    // After the page's first frame: a sub-tab asked for before it.
    Q_INVOKABLE void firstFrameShown();

    // "通知" reloads the notifications page (the unread counts), "私信" the first page of conversations;
    // done at once while the addressed page does not exist.
    QCoro::Task<> reloadActiveTab();
    QCoro::Task<> refreshActiveTab() override { return reloadActiveTab(); }

Q_SIGNALS:
    void controllerChanged();
    void memberChanged();
    void currentSubTabChanged();
    void viewChanged();
    void positionChanged();
    void pagesChanged();
    // The swipe moves to the sub-tab.
    void subTabRequested(int subTab);

private:
    void onSubTabRequest();
    void moveTo(int subTab);
    void setPosition(qreal position);
    // The swipe came to rest: follow it.
    void syncTab();
    void setCurrentSubTab(int subTab);

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QMetaObject::Connection m_changed;
    QMetaObject::Connection m_subTabChanged;
    int m_currentSubTab = Messages;
    bool m_viewAttached = false;
    qreal m_swipeOffset = 0;
    qreal m_swipeWidth = 0;
    qreal m_position = 0;
    bool m_moving = false;
    int m_swipeIndex = 0;
    // Where a tap or a request sends the swipe; the rests on the way do not count.
    std::optional<int> m_target;
    bool m_firstFrameSeen = false;
    QPointer<QObject> m_messageListState;
    QPointer<QObject> m_notificationsState;
};
