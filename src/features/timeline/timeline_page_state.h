#pragma once

#include "app/controller/pending_result.h"
#include "app/shell/refreshable_tab.h"
#include "core/network/content_preview.h"
#include "features/home/records/timeline_feed.h"
#include "features/latest/latest_kelvu_item.h"
#include "shared_ui/swipe_sections.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;

// The timeline tab: which of its three sub-tabs (时间线, 最新, 关注) has settled, the loads a change or a
// refresh starts, what the cards open, the composer and the marks of the latest list. The lists are the
// controller's.
class TimelinePageState : public QObject, public RefreshableTab
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(RefreshableTab)
    // The app controller; any other object leaves the tab without lists.
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    // The swipe's offset and page width, and whether a hand moves it; a sub-tab counts once the swipe rests.
    Q_PROPERTY(qreal swipeOffset READ swipeOffset WRITE setSwipeOffset NOTIFY positionChanged FINAL)
    Q_PROPERTY(qreal swipeWidth READ swipeWidth WRITE setSwipeWidth NOTIFY positionChanged FINAL)
    Q_PROPERTY(bool moving READ moving WRITE setMoving NOTIFY positionChanged FINAL)
    // The swipe position in sub-tabs.
    Q_PROPERTY(qreal position READ position NOTIFY positionChanged FINAL)
    // The kind of the settled sub-tab (Kind).
    Q_PROPERTY(int activeKind READ activeKind NOTIFY activeKindChanged FINAL)
    // The sub-tabs' kinds in screen order, for the segmented control's values.
    Q_PROPERTY(QList<int> kinds READ kinds CONSTANT FINAL)
    // The saved accounts are still being checked: 关注 waits for the member instead of calling for a login.
    Q_PROPERTY(bool restoring READ restoring NOTIFY restoringChanged FINAL)

public:
    // What each sub-tab shows; the screen order is kinds().
    enum Kind { Following = 0, Latest = 1, All = 2 };
    Q_ENUM(Kind)
    static QList<int> kinds() { return {All, Latest, Following}; }
    static int positionOf(int kind);

    explicit TimelinePageState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    qreal swipeOffset() const { return m_swipe.offset(); }
    void setSwipeOffset(qreal offset);
    qreal swipeWidth() const { return m_swipe.width(); }
    void setSwipeWidth(qreal width);
    bool moving() const { return m_swipe.moving(); }
    void setMoving(bool moving);
    qreal position() const { return m_swipe.position(); }
    int activeKind() const { return m_activeKind; }
    bool restoring() const { return m_restoring; }

    // The first page of the kind's list.
    QCoro::Task<> loadForTab(int kind);
    // The active list's first page, then the list back to its top.
    QCoro::Task<> refreshActiveTab() override;
    // The following sub-tab's prompt: the login sheet, then the following list when somebody signed in.
    QCoro::Task<> loginForFollowing();
    // Asks before marking the item as unfriendly, or before withdrawing the member's mark, and says how it
    // went. Signed out, it only opens the login sheet.
    QCoro::Task<> markLatestItem(LatestKelvuItem item);
    // The compose button: the login sheet while signed out, else the composer; a published post refreshes.
    QCoro::Task<> compose();
    // The mark menu of a card, built for the item as it is now; its entry starts the mark flow.
    QCoro::Task<> openMarkMenu(LatestKelvuItem item);

    // After the page's first frame: the whole timeline, once.
    Q_INVOKABLE void start();
    // A tap on a segment: the swipe moves there, and the sub-tab counts once it arrives.
    Q_INVOKABLE void selectKind(int kind);
    Q_INVOKABLE PendingResult *startRefreshActiveTab();
    // The 重试 of a list that failed with nothing held: its first page again.
    Q_INVOKABLE void reload(int kind);
    Q_INVOKABLE void loadMore(int kind);
    Q_INVOKABLE void startLoginForFollowing();
    Q_INVOKABLE void startCompose();

    // The relative time of a card, by the controller's clock.
    Q_INVOKABLE QString timeText(const QVariant &time) const;

    Q_INVOKABLE void openFeedDetail(qint64 feedId);
    // A feed's card opens the feed page; any other the content page.
    Q_INVOKABLE void openContentDetail(const ContentPreview &preview);
    // An author's id as the card hands it (text, see idFromValue); the profile reads it, and refuses one that
    // names nobody.
    Q_INVOKABLE void openUserProfile(const QVariant &userId);
    // A post's card: an auto-synced post with a resource opens the resource, any other the post.
    Q_INVOKABLE void openFeed(const TimelineFeed &feed);
    // A thumbnail: the image viewer over the post's images that are sound addresses. Nothing for a refused
    // address.
    Q_INVOKABLE void openFeedImage(const TimelineFeed &feed, int index);
    // Articles and videos open the content page, everything else the feed page.
    Q_INVOKABLE void openLatestItem(const LatestKelvuItem &item);
    Q_INVOKABLE void startOpenMarkMenu(const LatestKelvuItem &item);

Q_SIGNALS:
    void controllerChanged();
    void positionChanged();
    void activeKindChanged();
    void restoringChanged();
    // The swipe view moves to the position.
    void positionRequested(int position);
    // The list of the kind scrolls back to its top over 250 ms.
    void scrollToTopRequested(int kind);

private:
    void settle();
    // Follows the end of the accounts' check: a 关注 that waited for it loads as the member.
    void controllerNotified();
    // The arguments of a page or sheet this tab opens: the controller and the given ones.
    QVariantMap withController(QVariantMap arguments = {}) const;
    // Starts the work; a failure of the latest-content service's status shows its message as a notice.
    void run(QCoro::Task<> task);
    QCoro::Task<> loadLatest(bool more);

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QMetaObject::Connection m_changed;
    SwipeSections m_swipe{3};
    int m_activeKind = All;
    bool m_started = false;
    bool m_restoring = false;
};
