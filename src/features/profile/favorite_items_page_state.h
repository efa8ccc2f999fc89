#pragma once

#include "app/controller/content_list_model.h"
#include "app/controller/pending_result.h"
#include "core/network/content_preview.h"
#include "features/home/records/favorite_folder.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class AppController;

// The page of one favourite folder: its requests and the removal of a card. The items live in the
// controller, which holds one folder's items at a time; until this folder's first page has arrived the page
// shows none of another folder's.
class FavoriteItemsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(FavoriteFolder folder READ folder WRITE setFolder NOTIFY folderChanged FINAL)
    // The controller's items once they are this folder's, else null.
    Q_PROPERTY(ContentListModel *items READ items NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged FINAL)

public:
    explicit FavoriteItemsPageState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    const FavoriteFolder &folder() const { return m_folder; }
    void setFolder(const FavoriteFolder &folder);

    ContentListModel *items() const;
    // Also while another folder's items are all the controller holds and no failure came.
    bool loading() const;
    QString error() const;
    bool loadingMore() const;
    bool hasMore() const;

    // The folder's first page, once, after the page's first frame.
    Q_INVOKABLE void start();
    Q_INVOKABLE PendingResult *startRefresh();
    Q_INVOKABLE void loadMore();

    // Asks to take the card out of the folder; confirmed, removes it and reloads the folder's first page and
    // the folder list, then tells how it went. The requests go on when the page closes meanwhile, silently.
    // Completes when the flow has ended; it never fails.
    Q_INVOKABLE PendingResult *removeItem(const QVariant &preview);

Q_SIGNALS:
    void controllerChanged();
    void folderChanged();
    void stateChanged();

private:
    bool showsFolder() const;

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QMetaObject::Connection m_changed;
    FavoriteFolder m_folder;
    bool m_started = false;
};
