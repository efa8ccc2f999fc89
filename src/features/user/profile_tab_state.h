#pragma once

#include "app/controller/content_list_model.h"
#include "app/controller/timeline_feed_list_model.h"
#include "features/user/profile_list_state.h"

#include <QPointer>

class UserProfileState;

// A content tab of the profile page. reload() is the first page and then the page's refresh; the page's
// refresh calls load() only, since the other way round would never end.
class ProfileTabState : public ProfileListState
{
    Q_OBJECT
    QML_ANONYMOUS
    // The UserProfileState whose refresh a reload runs.
    Q_PROPERTY(QObject *page READ pageObject WRITE setPage NOTIFY pageChanged FINAL)

public:
    UserProfileState *page() const;
    QObject *pageObject() const;
    void setPage(QObject *page);

    QCoro::Task<> reload();
    // Pull-to-refresh; "重试".
    Q_INVOKABLE PendingResult *startReload();

Q_SIGNALS:
    void pageChanged();

protected:
    using ProfileListState::ProfileListState;

private:
    QPointer<UserProfileState> m_page;
};

// The feeds tab: the member's posts by the last post's id, -1 for the first page.
class ProfileFeedTabState : public ProfileTabState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TimelineFeedListModel *items READ items CONSTANT FINAL)

public:
    explicit ProfileFeedTabState(QObject *parent = nullptr);
    TimelineFeedListModel *items() const { return m_items; }

    QCoro::Task<> load() override;
    QCoro::Task<> loadMore() override;

private:
    ProfileFeedTabState(TimelineFeedListModel *items, QObject *parent);

    TimelineFeedListModel *m_items;
};

// The articles or the videos tab: the member's works by the last work's id, 0 for the first page.
class ProfileContentTabState : public ProfileTabState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentListModel *items READ items CONSTANT FINAL)
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString emptyText READ emptyText WRITE setEmptyText NOTIFY emptyTextChanged FINAL)

public:
    enum class Kind { Articles, Videos };
    Q_ENUM(Kind)

    explicit ProfileContentTabState(QObject *parent = nullptr);
    ContentListModel *items() const { return m_items; }
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QString emptyText() const { return m_emptyText; }
    void setEmptyText(const QString &text);

    QCoro::Task<> load() override;
    QCoro::Task<> loadMore() override;

Q_SIGNALS:
    void kindChanged();
    void emptyTextChanged();

private:
    ProfileContentTabState(ContentListModel *items, QObject *parent);
    std::function<QCoro::Task<QList<ContentPreview>>(qint64)> loader() const;

    ContentListModel *m_items;
    Kind m_kind = Kind::Articles;
    QString m_emptyText;
};
