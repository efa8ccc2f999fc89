#pragma once

#include "app/shell/reloadable_page.h"
#include "features/home/records/message_conversation.h"
#include "features/message/occurrence_keyed_list.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;
class PendingResult;

// The conversations, in the service's order; a member listed twice on the first page shows twice.
class ConversationListModel : public OccurrenceKeyedList<MessageConversation>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The conversation list owns it.")

public:
    explicit ConversationListModel(QObject *parent = nullptr)
        : OccurrenceKeyedList(&keyOf, "userId", "conversation", parent)
    {
    }
    static QString keyOf(const MessageConversation &item) { return QString::number(item.userId()); }
};

// The private-message conversations that the message center hosts: page by page, removed after a
// confirmation, opened in the conversation page. Page 1 is read again when the unread private-message count
// changes and after returning from a conversation. A reply that comes after the page has gone is dropped,
// and so is a next page asked for before the newest first page.
class MessageListPageState : public QObject, public ReloadablePage
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(ReloadablePage)
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(ConversationListModel *conversations READ conversations CONSTANT FINAL)
    // A list arrived (it may be empty).
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed FINAL)
    // Shown only while no list is held.
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)
    Q_PROPERTY(int page READ page NOTIFY changed FINAL)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed FINAL)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed FINAL)
    // The members whose conversation is being removed, as text like the cards' ids.
    Q_PROPERTY(QVariantList removingIds READ removingIds NOTIFY changed FINAL)

public:
    // How near the end of the list a scroll asks for the next page.
    static constexpr qreal loadMoreExtent = 200;

    explicit MessageListPageState(QObject *parent = nullptr);
    ~MessageListPageState() override;

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    ConversationListModel *conversations() { return &m_conversations; }
    bool loaded() const { return m_loaded; }
    const QString &error() const { return m_error; }
    int page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }
    bool loadingMore() const { return m_loadingMore; }
    QVariantList removingIds() const;
    int lastSeenUnread() const { return m_lastSeenUnread; }

    // Page 1 again, replacing the list. A failure before any list arrived becomes the error "加载会话失败："
    // and its text; a later one changes nothing. Never fails.
    QCoro::Task<> reload() override;
    QCoro::Task<> loadMore();
    // Pushes the conversation and, once it is closed, re-reads the counts and page 1.
    QCoro::Task<> openConversation(qint64 userId, QString name);
    // After the confirmation: the conversation leaves the list, or the failure shows.
    QCoro::Task<> confirmRemove(qint64 userId, QString name);

    // Listens to the controller and loads page 1, once.
    Q_INVOKABLE void start();
    Q_INVOKABLE PendingResult *startReload();
    Q_INVOKABLE void retry();
    // The distance still to scroll to the list's end.
    Q_INVOKABLE void scrolled(qreal remaining);
    // A row's member as its card holds it (text, see idFromValue); one that names nobody opens a page that says
    // so and cannot be removed.
    Q_INVOKABLE void open(const QVariant &userId, const QString &name);
    Q_INVOKABLE void remove(const QVariant &userId, const QString &name);
    Q_INVOKABLE QString timeLabel(const QVariant &time) const;

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    void onControllerChanged();

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QMetaObject::Connection m_watch;
    ConversationListModel m_conversations;
    bool m_loaded = false;
    QString m_error;
    int m_page = 1;
    bool m_hasMore = true;
    bool m_loadingMore = false;
    QSet<qint64> m_removing;
    int m_lastSeenUnread = -1;
    // Raised by every first-page load; a next page of an older one is dropped.
    int m_generation = 0;
    bool m_started = false;
};
