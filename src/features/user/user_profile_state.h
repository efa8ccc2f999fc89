#pragma once

#include "features/home/records/user_profile.h"
#include "features/user/profile_header_state.h"
#include "features/user/profile_tab_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;
class PendingResult;

// Tells the actions waiting for a profile that it answered or that the page closed. It outlives the page
// state by a turn of the event loop, so a waiter woken by the close still resumes.
class ProfileSettledNotifier : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void settled();
};

// The profile page of one member: the profile request (the last refresh to start decides), the blacklist
// state beside it, the more menu, sharing and the private-message entry. Each completed profile request gets a
// header of its own; the live tab registers itself so a refresh can load its first page again.
class UserProfileState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    // The member as the page is handed it (text, see idFromValue); null while it names nobody.
    Q_PROPERTY(QVariant uid READ uidValue WRITE setUid NOTIFY uidChanged FINAL)
    Q_PROPERTY(Status status READ status NOTIFY profileChanged FINAL)
    // "加载用户资料失败：" and the message, for a failed request.
    Q_PROPERTY(QString error READ error NOTIFY profileChanged FINAL)
    Q_PROPERTY(ProfileHeaderState *header READ header NOTIFY profileChanged FINAL)
    // Raised by each completed profile request: the view builds its tab anew.
    Q_PROPERTY(int loadedGeneration READ loadedGeneration NOTIFY profileChanged FINAL)
    Q_PROPERTY(bool ownProfile READ isOwnProfile NOTIFY blockChanged FINAL)
    Q_PROPERTY(QVariant blocked READ blockedValue NOTIFY blockChanged FINAL)
    Q_PROPERTY(bool checkingBlocked READ checkingBlocked NOTIFY blockChanged FINAL)
    Q_PROPERTY(bool blockCheckFailed READ blockCheckFailed NOTIFY blockChanged FINAL)
    Q_PROPERTY(bool blockBusy READ blockBusy NOTIFY blockChanged FINAL)
    // The live tabs, set by the tabs themselves; null while a tab is not built.
    Q_PROPERTY(ProfileTabState *feedTab READ feedTab WRITE setFeedTab NOTIFY tabsChanged FINAL)
    Q_PROPERTY(ProfileTabState *articleTab READ articleTab WRITE setArticleTab NOTIFY tabsChanged FINAL)
    Q_PROPERTY(ProfileTabState *videoTab READ videoTab WRITE setVideoTab NOTIFY tabsChanged FINAL)

public:
    enum class Status { Pending, Loaded, Failed };
    Q_ENUM(Status)

    explicit UserProfileState(QObject *parent = nullptr);
    ~UserProfileState() override;

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    // 0 while the page was handed no id it can read: the profile fails with the refusal of its request.
    qint64 uid() const { return m_uid; }
    void setUid(const QVariant &uid);
    Status status() const { return m_status; }
    QString error() const { return m_error; }
    const std::optional<UserProfile> &profile() const { return m_profile; }
    ProfileHeaderState *header() const { return m_header; }
    int loadedGeneration() const { return m_loadedGeneration; }
    // A member is signed in and is the member shown.
    bool isOwnProfile() const;
    std::optional<bool> blocked() const { return m_blocked; }
    bool checkingBlocked() const { return m_checkingBlocked; }
    bool blockCheckFailed() const { return m_blockCheckFailed; }
    bool blockBusy() const { return m_blockBusy; }
    ProfileTabState *feedTab() const { return m_feedTab; }
    void setFeedTab(ProfileTabState *tab);
    ProfileTabState *articleTab() const { return m_articleTab; }
    void setArticleTab(ProfileTabState *tab);
    ProfileTabState *videoTab() const { return m_videoTab; }
    void setVideoTab(ProfileTabState *tab);

    // The more menu as it reads now: {text, value, icon, enabled, busy}, value "" for an entry without action.
    Q_INVOKABLE QVariantList moreEntries() const;

    // The profile again and the first page of each live tab; completes when all have answered.
    QCoro::Task<> refresh();
    QCoro::Task<> loadBlockStatus();
    QCoro::Task<> toggleBlocked();
    QCoro::Task<> shareProfile(QRectF anchor);

    // Once, when the page starts: the profile and the blacklist check.
    Q_INVOKABLE void start();
    // A menu entry's value; anchor is the page's area on screen, where the share sheet points.
    Q_INVOKABLE void handleMore(const QString &value, const QRectF &anchor = {});
    Q_INVOKABLE PendingResult *startRefresh();
    Q_INVOKABLE void openMessage() const;

Q_SIGNALS:
    void controllerChanged();
    void uidChanged();
    void profileChanged();
    void blockChanged();
    void tabsChanged();

private:
    QCoro::Task<> requestProfile(quint64 generation);
    struct Settled
    {
        bool gone = false;                  // the page closed meanwhile: touch nothing
        std::optional<UserProfile> profile; // none when the request failed
    };
    // Waits for the pending request, if one is pending.
    QCoro::Task<Settled> settledProfile();
    QVariant blockedValue() const { return m_blocked ? QVariant(*m_blocked) : QVariant(); }
    QVariant uidValue() const { return m_uid > 0 ? QVariant(m_uid) : QVariant(); }
    bool signedIn() const;

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    qint64 m_uid = 0;
    quint64 m_generation = 0;
    Status m_status = Status::Pending;
    std::optional<UserProfile> m_profile;
    QString m_error;
    QPointer<ProfileHeaderState> m_header;
    int m_loadedGeneration = 0;
    std::optional<bool> m_blocked;
    bool m_checkingBlocked = true;
    bool m_blockCheckFailed = false;
    bool m_blockBusy = false;
    QPointer<ProfileTabState> m_feedTab;
    QPointer<ProfileTabState> m_articleTab;
    QPointer<ProfileTabState> m_videoTab;
    bool m_started = false;
    bool m_closing = false;
    ProfileSettledNotifier *m_settled;
};
