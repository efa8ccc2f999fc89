#pragma once

#include "features/home/records/message_record.h"
#include "features/message/occurrence_keyed_list.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;
class InlineEmojiInputState;

// A conversation's messages, newest first: row 0 stands at the bottom of the bottom-to-top list, so an older
// page goes in after the last row, at the top, and nothing on screen moves. Messages without an identifier
// are kept, each a row of its own.
class MessageRecordListModel : public OccurrenceKeyedList<MessageRecord>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The conversation page owns it.")

public:
    explicit MessageRecordListModel(QObject *parent = nullptr)
        : OccurrenceKeyedList(&keyOf, "messageId", "record", parent)
    {
    }
    static QString keyOf(const MessageRecord &item) { return item.id(); }
};

// One private conversation: the messages page by page with the service's cursor, the composer's send, the
// blacklist state of the other member and its change. The unread private-message count is watched: every
// change of it reads the newest page again. A reply that comes after the page has gone is dropped, and so
// is an older page asked for before the newest page was read again.
class MessageDetailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    // The other member as the page is handed it (text, see idFromValue); null while it names nobody.
    Q_PROPERTY(QVariant userId READ userIdValue WRITE setUserId NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY controllerChanged FINAL)
    // The composer's InlineEmojiInputState.
    Q_PROPERTY(QObject *input READ input WRITE setInput NOTIFY controllerChanged FINAL)
    Q_PROPERTY(MessageRecordListModel *records READ records CONSTANT FINAL)
    // Messages arrived (there may be none).
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed FINAL)
    // Shown only while no messages are held.
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)
    Q_PROPERTY(bool sending READ sending NOTIFY changed FINAL)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed FINAL)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed FINAL)
    // 0 while nobody is signed in.
    Q_PROPERTY(qint64 myUserId READ myUserId NOTIFY changed FINAL)
    Q_PROPERTY(QString myAvatar READ myAvatar NOTIFY changed FINAL)
    Q_PROPERTY(QString myName READ myName NOTIFY changed FINAL)
    Q_PROPERTY(QString peerAvatar READ peerAvatar NOTIFY changed FINAL)
    // The title bar's menu: not in one's own conversation, nor without another member.
    Q_PROPERTY(bool hasMenu READ hasMenu NOTIFY changed FINAL)
    // The menu's entry: "checking", "failed" or "block".
    Q_PROPERTY(QString blockEntry READ blockEntry NOTIFY changed FINAL)
    Q_PROPERTY(bool blocked READ blocked NOTIFY changed FINAL)
    Q_PROPERTY(bool blockChangeRunning READ blockChangeRunning NOTIFY changed FINAL)

public:
    static constexpr qreal loadMoreExtent = 200;

    explicit MessageDetailState(QObject *parent = nullptr);
    ~MessageDetailState() override;

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    // 0 while the page was handed no id it can read: every request for it is refused before it is sent.
    qint64 userId() const { return m_userId; }
    void setUserId(const QVariant &userId);
    const QString &userName() const { return m_userName; }
    void setUserName(const QString &name);
    QObject *input() const;
    void setInput(QObject *input);
    MessageRecordListModel *records() { return &m_records; }
    bool loaded() const { return m_loaded; }
    const QString &error() const { return m_error; }
    bool sending() const { return m_sending; }
    bool hasMore() const { return m_hasMore; }
    bool loadingMore() const { return m_loadingMore; }
    const std::optional<QString> &cursor() const { return m_cursor; }
    qint64 myUserId() const;
    QString myAvatar() const;
    QString myName() const;
    QString peerAvatar() const { return m_peerAvatar; }
    bool hasMenu() const { return m_userId > 0 && m_userId != myUserId(); }
    QString blockEntry() const;
    bool blocked() const { return m_blocked.value_or(false); }
    const std::optional<bool> &blockedState() const { return m_blocked; }
    bool blockChangeRunning() const { return m_blockChangeRunning; }

    // The newest page, replacing the messages; a failure before any arrived becomes the error. Never fails.
    QCoro::Task<> reload();
    QCoro::Task<> loadMore();
    QCoro::Task<> send();
    QCoro::Task<> toggleBlocked();
    QCoro::Task<> loadBlockStatus();
    // The message's text on the clipboard, then "消息已复制"; nothing for a message without text.
    QCoro::Task<> copy(int row);

    // Listens to the controller and starts the loads, once.
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void startSend();
    Q_INVOKABLE void startToggleBlocked();
    Q_INVOKABLE void retryBlockStatus();
    Q_INVOKABLE void startCopy(int row);
    // The distance still to scroll to the oldest message.
    Q_INVOKABLE void scrolled(qreal remaining);
    Q_INVOKABLE void openProfile(const QVariant &userId) const;
    Q_INVOKABLE void openImage(const QString &address, const QString &heroTag) const;
    Q_INVOKABLE QString timeLabel(const QVariant &time) const;

    // What a bubble shows of its text: "spans", "text", "empty" ("（空消息）") or "none" (images alone).
    static QString bodyKind(const MessageRecord &record);
    Q_INVOKABLE static QString bodyKindOf(const QVariant &record);
    // The width of an image strip of count images.
    Q_INVOKABLE static int stripWidth(int count);
    Q_INVOKABLE static QUrl imageSource(const QString &address);

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    void onControllerChanged();
    QCoro::Task<> loadPeer();
    QVariant userIdValue() const { return m_userId > 0 ? QVariant(m_userId) : QVariant(); }

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QPointer<InlineEmojiInputState> m_input;
    QMetaObject::Connection m_watch;
    qint64 m_userId = 0;
    QString m_userName;
    MessageRecordListModel m_records;
    bool m_loaded = false;
    QString m_error;
    bool m_sending = false;
    bool m_hasMore = true;
    bool m_loadingMore = false;
    std::optional<QString> m_cursor;
    int m_lastSeenUnread = -1;
    QString m_peerAvatar;
    std::optional<bool> m_blocked;
    bool m_blockCheckRunning = true;
    bool m_blockCheckFailed = false;
    bool m_blockChangeRunning = false;
    int m_generation = 0;
    bool m_started = false;
};
