#pragma once

#include "app/reloadable_page.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppController;

// The private-message list that the message center hosts: the first page of conversations, reloaded at
// start and by the host. A reply that comes after its page has gone is dropped.
class MessageListPageState : public QObject, public ReloadablePage
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(ReloadablePage)
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    // MessageConversation values, newest first.
    Q_PROPERTY(QVariantList conversations READ conversations NOTIFY changed FINAL)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(int page READ page NOTIFY changed FINAL)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed FINAL)
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)

public:
    explicit MessageListPageState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    const QVariantList &conversations() const { return m_conversations; }
    bool loaded() const { return m_loaded; }
    bool loading() const { return m_loading; }
    int page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }
    const QString &error() const { return m_error; }

    // Page 1 of the conversations. On a failure before any list arrived the error becomes "加载会话失败："
    // and the failure's text; a failure later keeps the list. Never fails.
    QCoro::Task<> reload() override;
    Q_INVOKABLE void start();

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QVariantList m_conversations;
    bool m_loaded = false;
    bool m_loading = false;
    int m_page = 0;
    bool m_hasMore = false;
    QString m_error;
    bool m_started = false;
};
