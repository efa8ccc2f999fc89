#pragma once

#include "app/controller/content_list_model.h"
#include "app/controller/pending_result.h"
#include "shared_ui/list_states.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;

// The tag page's list: the articles and videos of one tag, asked of both streams at first and then of each
// stream only while it has more, merged into one growing list. It keeps its list itself, not in the
// controller, and drops every reply that comes after its page has gone.
class TagArticlesPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QString tag READ tag WRITE setTag NOTIFY tagChanged FINAL)
    // "#" and the tag.
    Q_PROPERTY(QString title READ title NOTIFY tagChanged FINAL)
    Q_PROPERTY(ContentListModel *items READ items CONSTANT FINAL)
    // The streams' cursors for the next request: an identifier or null.
    Q_PROPERTY(QVariant articleLastId READ articleLastIdValue NOTIFY pagingChanged FINAL)
    Q_PROPERTY(QVariant videoLastId READ videoLastIdValue NOTIFY pagingChanged FINAL)
    Q_PROPERTY(bool articleHasMore READ articleHasMore NOTIFY pagingChanged FINAL)
    Q_PROPERTY(bool videoHasMore READ videoHasMore NOTIFY pagingChanged FINAL)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY pagingChanged FINAL)
    // The whole page waits for a first result.
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY stateChanged FINAL)
    // A refresh runs; a next page waits until none does.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged FINAL)
    Q_PROPERTY(ListStates::ListBody body READ body NOTIFY stateChanged FINAL)
    Q_PROPERTY(ListStates::ListFooter footer READ footer NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool loadsOnScroll READ loadsOnScroll NOTIFY stateChanged FINAL)

public:
    // The distance from the end at which scrolling asks for the next page.
    static constexpr qreal loadMoreExtent = 260;

    explicit TagArticlesPageState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    const QString &tag() const { return m_tag; }
    void setTag(const QString &tag);
    QString title() const { return QStringLiteral("#") + m_tag; }
    ContentListModel *items() const { return m_items; }

    std::optional<qint64> articleLastId() const { return m_articleLastId; }
    std::optional<qint64> videoLastId() const { return m_videoLastId; }
    bool articleHasMore() const { return m_articleHasMore; }
    bool videoHasMore() const { return m_videoHasMore; }
    bool hasMore() const { return m_articleHasMore || m_videoHasMore; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool refreshing() const { return m_refreshes > 0; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    ListBody body() const;
    ListFooter footer() const;
    bool loadsOnScroll() const;

    // refresh: the first page of both streams, replacing the list; else the next page of the streams that
    // have more, appended without repeats. Refused while a next page runs, and a next page while a refresh
    // runs, so the cursors after a refresh are the refresh's.
    QCoro::Task<> load(bool refresh);

    // The page's start: the first load, once.
    Q_INVOKABLE void start();
    // The footer and scrolling.
    Q_INVOKABLE void loadNext();
    // The error view's "重试".
    Q_INVOKABLE void retry();
    // Pull-to-refresh.
    Q_INVOKABLE PendingResult *startRefresh();

Q_SIGNALS:
    void controllerChanged();
    void tagChanged();
    void pagingChanged();
    void stateChanged();

private:
    QVariant articleLastIdValue() const;
    QVariant videoLastIdValue() const;

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QString m_tag;
    ContentListModel *m_items;
    std::optional<qint64> m_articleLastId;
    std::optional<qint64> m_videoLastId;
    bool m_articleHasMore = true;
    bool m_videoHasMore = true;
    bool m_loading = true;
    bool m_loadingMore = false;
    int m_refreshes = 0;
    std::optional<QString> m_error;
    bool m_started = false;
};
