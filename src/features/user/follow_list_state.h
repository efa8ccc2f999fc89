#pragma once

#include "app/controller/user_list_model.h"
#include "features/user/profile_list_state.h"

// The members one member follows ("follow") or who follow them ("fans"), by the last row's id.
class FollowListState : public ProfileListState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(UserListModel *items READ items CONSTANT FINAL)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY typeChanged FINAL)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY typeChanged FINAL)
    // "person" or "heart_outline".
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY typeChanged FINAL)

public:
    explicit FollowListState(QObject *parent = nullptr);
    UserListModel *items() const { return m_items; }
    QString type() const { return m_type; }
    void setType(const QString &type);

    static QString titleOf(const QString &type);
    QString title() const { return titleOf(m_type); }
    QString emptyText() const { return QStringLiteral("还没有") + title(); }
    QString emptyIcon() const;

    QCoro::Task<> load() override;
    QCoro::Task<> loadMore() override;

    // A row's tap: that member's profile. The member itself: its id read in QML would be a JS number, which
    // rounds an id past 2^53.
    Q_INVOKABLE void openUser(const UserProfile &user) const;

Q_SIGNALS:
    void typeChanged();

private:
    FollowListState(UserListModel *items, QObject *parent);

    UserListModel *m_items;
    QString m_type = QStringLiteral("follow");
};
