#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>

// The home shell's decisions: the current tab, the unread dot, the navigation strip's placement and where
// the refresh button goes. Its inputs are bound from outside: the controller with its unread total and
// requested tab, and the tab pages' states from the pages themselves. What the shell asks of the controller
// leaves as signals, so the shell does not depend on the controller's type.
class HomeShellState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Handed to every page the shell opens.
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(int currentTab READ currentTab NOTIFY currentTabChanged)
    // The controller's requested tab; every change moves the shell there.
    Q_PROPERTY(int requestedTab READ requestedTab WRITE setRequestedTab NOTIFY requestedTabChanged)
    Q_PROPERTY(int unreadTotal READ unreadTotal WRITE setUnreadTotal NOTIFY unreadTotalChanged)
    Q_PROPERTY(bool hasUnread READ hasUnread NOTIFY hasUnreadChanged)
    Q_PROPERTY(qreal viewWidth READ viewWidth WRITE setViewWidth NOTIFY viewSizeChanged)
    Q_PROPERTY(qreal viewHeight READ viewHeight WRITE setViewHeight NOTIFY viewSizeChanged)
    Q_PROPERTY(bool landscape READ landscape NOTIFY landscapeChanged)
    // The tab pages' states, each a RefreshableTab once its page exists.
    Q_PROPERTY(QObject *discoverState READ discoverState WRITE setDiscoverState NOTIFY tabStatesChanged)
    Q_PROPERTY(QObject *timelineState READ timelineState WRITE setTimelineState NOTIFY tabStatesChanged)
    Q_PROPERTY(QObject *messageCenterState READ messageCenterState WRITE setMessageCenterState NOTIFY
                   tabStatesChanged)
    // The recommendations have had their first answer, items or an error.
    Q_PROPERTY(bool homeAnswered READ homeAnswered WRITE setHomeAnswered NOTIFY homeAnsweredChanged)
    // The first frame shows the home tab alone; the other three are built once the recommendations that the
    // home shows have had their answer, or the user leaves the home tab, or some time after the first frame
    // at the latest. Then they stay.
    Q_PROPERTY(bool otherTabsWanted READ otherTabsWanted NOTIFY otherTabsWantedChanged)
    // False until the first frame: the home's cards, should its answer come before that frame, come in the
    // frames after it, so that the first one shows the shell without waiting for them.
    Q_PROPERTY(bool homeCardsWanted READ homeCardsWanted NOTIFY homeCardsWantedChanged)

public:
    enum Tab { HomeTab = 0, TimelineTab = 1, MessagesTab = 2, ProfileTab = 3 };
    Q_ENUM(Tab)
    static constexpr int tabCount = 4;

    using Refresh = std::function<QCoro::Task<>()>;

    explicit HomeShellState(QObject *parent = nullptr);

    // How long after the first frame the other tabs wait at most for the recommendations' answer.
    static constexpr std::chrono::milliseconds otherTabsDeadline{2000};
    void setOtherTabsDeadline(std::chrono::milliseconds deadline) { m_otherTabsTimer.setInterval(deadline); }

    QObject *controller() const { return m_controller; }
    void setController(QObject *controller);

    int currentTab() const { return m_currentTab; }
    int requestedTab() const { return m_requestedTab; }
    void setRequestedTab(int tab);
    int unreadTotal() const { return m_unreadTotal; }
    void setUnreadTotal(int total);
    bool hasUnread() const { return m_unreadTotal > 0; }

    qreal viewWidth() const { return m_viewWidth; }
    void setViewWidth(qreal width);
    qreal viewHeight() const { return m_viewHeight; }
    void setViewHeight(qreal height);
    // Wider than high; a square view is portrait.
    static bool isLandscape(qreal width, qreal height) { return width > height; }
    bool landscape() const { return isLandscape(m_viewWidth, m_viewHeight); }

    QObject *discoverState() const { return m_discoverState; }
    void setDiscoverState(QObject *state);
    QObject *timelineState() const { return m_timelineState; }
    void setTimelineState(QObject *state);
    QObject *messageCenterState() const { return m_messageCenterState; }
    void setMessageCenterState(QObject *state);

    // What the home and profile tabs refresh while the discover page has no state; awaited. Without one the
    // shell only signals homeRefreshRequested and completes at once.
    void setHomeRefresh(Refresh refresh) { m_homeRefresh = std::move(refresh); }

    bool homeAnswered() const { return m_homeAnswered; }
    void setHomeAnswered(bool answered);
    bool otherTabsWanted() const { return m_otherTabsWanted; }
    bool homeCardsWanted() const { return m_firstFrameShown; }

    // A tap on the navigation strip; the messages tab also asks for fresh unread counts, every time.
    Q_INVOKABLE void switchTab(int index);
    // After the first frame: a request made before the shell existed (0 means none).
    Q_INVOKABLE void firstFrameShown();

    // Fresh unread counts, then the current tab's own refresh; completes when that completes.
    QCoro::Task<> refreshActiveTab();
    // The masthead's button.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void controllerChanged();
    void currentTabChanged();
    void requestedTabChanged();
    void unreadTotalChanged();
    void hasUnreadChanged();
    void viewSizeChanged();
    void landscapeChanged();
    void tabStatesChanged();
    void homeAnsweredChanged();
    void otherTabsWantedChanged();
    void homeCardsWantedChanged();
    // Connected to the controller's unread-count refresh, which is started and not awaited.
    void unreadCountsRefreshRequested();
    // The recommendations' refresh, when no awaitable one is set.
    void homeRefreshRequested();

private:
    void setCurrentTab(int tab);
    // A tab request does not refresh the unread counts itself: the controller's request does that.
    void onTabRequest();
    void setViewSize(qreal width, qreal height);
    void wantOtherTabs();

    QPointer<QObject> m_controller;
    int m_currentTab = HomeTab;
    int m_requestedTab = HomeTab;
    int m_unreadTotal = 0;
    qreal m_viewWidth = 0;
    qreal m_viewHeight = 0;
    QPointer<QObject> m_discoverState;
    QPointer<QObject> m_timelineState;
    QPointer<QObject> m_messageCenterState;
    Refresh m_homeRefresh;
    bool m_firstFrameShown = false;
    bool m_homeAnswered = false;
    bool m_otherTabsWanted = false;
    QTimer m_otherTabsTimer;
};
