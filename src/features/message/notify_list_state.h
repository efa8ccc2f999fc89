#pragma once

#include "features/home/records/notify_item.h"
#include "features/message/occurrence_keyed_list.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppController;
class PendingResult;

// The notifications of one sub-tab, in the service's order; two identical ones on a first page show twice.
class NotifyItemListModel : public OccurrenceKeyedList<NotifyItem>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A notification list owns it.")

public:
    explicit NotifyItemListModel(QObject *parent = nullptr);
    // Sender, comment, resource and time in milliseconds, joined by "|"; "null" for what is absent.
    static QString keyOf(const NotifyItem &item);
};

// One sub-tab's list: the first page when it is shown, the next ones as it is scrolled near its end. A
// first page of fewer than 20 ends it; a later page that adds nothing ends it too. A reply that comes after
// the list has gone is dropped, and so is a next page asked for before the newest first page.
class NotifyListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    // 1 likes, 2 comments, 3 mentions (the service's notification types); 4 the site's notices.
    Q_PROPERTY(int kind READ kind WRITE setKind NOTIFY controllerChanged FINAL)
    Q_PROPERTY(NotifyItemListModel *items READ items CONSTANT FINAL)
    Q_PROPERTY(bool firstLoading READ firstLoading NOTIFY changed FINAL)
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed FINAL)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed FINAL)
    Q_PROPERTY(int page READ page NOTIFY changed FINAL)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY controllerChanged FINAL)

public:
    static constexpr int siteKind = 4;
    static constexpr int fullPage = 20;
    static constexpr qreal loadMoreExtent = 200;

    explicit NotifyListState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    int kind() const { return m_kind; }
    void setKind(int kind);
    NotifyItemListModel *items() { return &m_items; }
    bool firstLoading() const { return m_firstLoading; }
    const QString &error() const { return m_error; }
    bool hasMore() const { return m_hasMore; }
    bool loadingMore() const { return m_loadingMore; }
    int page() const { return m_page; }
    QString emptyText() const;

    // Empties the list at once and reads page 1; then the unread counts are read again.
    QCoro::Task<> loadFirst();
    QCoro::Task<> loadMore();

    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    Q_INVOKABLE PendingResult *startReload();
    // The distance still to scroll to the list's end.
    Q_INVOKABLE void scrolled(qreal remaining);

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    QCoro::Task<QList<NotifyItem>> fetch(int page);

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    int m_kind = 1;
    NotifyItemListModel m_items;
    bool m_firstLoading = true;
    QString m_error;
    bool m_hasMore = true;
    bool m_loadingMore = false;
    int m_page = 1;
    int m_generation = 0;
    bool m_started = false;
};
