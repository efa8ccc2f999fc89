#pragma once

#include "features/home/records/user_profile.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;

// The header of one loaded profile: whether the viewer follows the member and the follow button's busy flag.
// It reads the follow status once when it is made; a view that rebuilds the header keeps this object.
class ProfileHeaderState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The profile page makes one for each loaded profile.")
    Q_PROPERTY(UserProfile profile READ profile CONSTANT FINAL)
    // true, false, or null until known.
    Q_PROPERTY(QVariant following READ followingValue NOTIFY changed FINAL)
    Q_PROPERTY(bool followBusy READ followBusy NOTIFY changed FINAL)
    Q_PROPERTY(bool ownProfile READ isOwnProfile CONSTANT FINAL)
    // "KV " and the member's number: the record's id, read in QML, is a JS number, which rounds one past 2^53.
    Q_PROPERTY(QString numberLine READ numberLine CONSTANT FINAL)

public:
    ProfileHeaderState(AppController *controller, UserProfile profile, QObject *parent = nullptr);

    const UserProfile &profile() const { return m_profile; }
    std::optional<bool> following() const { return m_following; }
    bool followBusy() const { return m_followBusy; }
    QString numberLine() const { return QStringLiteral("KV ") + QString::number(m_profile.id()); }
    // A loaded member (id not 0) who is the signed-in member.
    bool isOwnProfile() const;

    QCoro::Task<> loadFollowStatus();
    QCoro::Task<> toggleFollow();
    Q_INVOKABLE void startToggleFollow();
    // "关注" and "粉丝": the member's follow lists.
    Q_INVOKABLE void openFollowList(const QString &type) const;

Q_SIGNALS:
    void changed();

private:
    QVariant followingValue() const { return m_following ? QVariant(*m_following) : QVariant(); }

    QPointer<AppController> m_controller;
    UserProfile m_profile;
    std::optional<bool> m_following;
    bool m_followBusy = false;
};
