#pragma once

#include "app/controller/pending_result.h"

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppController;

// The lists of one member (feeds, articles, videos, follows, fans): a first page that replaces the rows, later
// pages by the last row's id that add only ids not yet shown. A first-page load never waits for a next page
// running, so whichever answer arrives later acts last. Replies after the state is gone are dropped.
class ProfileListState : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    // The member as the page is handed it (text, see idFromValue); null while it names nobody.
    Q_PROPERTY(QVariant uid READ uidValue WRITE setUid NOTIFY uidChanged FINAL)
    // A first answer (or failure) arrived.
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed FINAL)
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed FINAL)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed FINAL)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed FINAL)
    Q_PROPERTY(int count READ count NOTIFY changed FINAL)
    // "loading", "error" (the first page failed and nothing shows), "empty" or "list".
    Q_PROPERTY(QString body READ body NOTIFY changed FINAL)

public:
    // The remaining scroll below which the next page is asked for.
    static constexpr qreal loadMoreExtent = 300;

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    // 0 while the list was handed no id it can read: its first page fails with the refusal of its request.
    qint64 uid() const { return m_uid; }
    void setUid(const QVariant &uid);
    QVariant uidValue() const { return m_uid > 0 ? QVariant(m_uid) : QVariant(); }
    bool loaded() const { return m_loaded; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    int count() const { return m_model ? m_model->rowCount() : 0; }
    QString body() const;

    virtual QCoro::Task<> load() = 0;
    virtual QCoro::Task<> loadMore() = 0;

    Q_INVOKABLE void startLoad();
    // The first page again, for pull-to-refresh; completes with it.
    Q_INVOKABLE PendingResult *startRefresh();
    // Scrolling and the footer's button; nothing unless a next page may start.
    Q_INVOKABLE void startLoadMore();
    // Whether a scroll with this much left below the view asks for the next page.
    Q_INVOKABLE bool wantsMore(qreal remaining) const;

Q_SIGNALS:
    void controllerChanged();
    void uidChanged();
    void changed();

protected:
    ProfileListState(QAbstractItemModel *model, QObject *parent);

    AppController *app() const { return m_controller; }

    // Callers name the fetch before they await these: GCC 12 destroys the captures of a lambda written in the
    // co_await's own expression twice, which drops a reference its QPointer or QString never took.
    // The first page: rows replaced on success; on failure the rows stay and the error is prefix + message.
    template<typename T, typename Model>
    QCoro::Task<> loadFirst(Model *model, std::function<QCoro::Task<QList<T>>()> fetch, QString prefix)
    {
        QPointer<ProfileListState> self(this);
        std::optional<QList<T>> answer;
        QString failure;
        try {
            answer = co_await fetch();
        } catch (...) {
            failure = PendingResult::messageOf(std::current_exception());
        }
        if (!self)
            co_return;
        m_loaded = true;
        if (answer) {
            m_hasMore = !answer->isEmpty();
            m_error.reset();
            model->setItems(std::move(*answer));
        } else {
            m_error = prefix + failure;
        }
        Q_EMIT changed();
    }

    // The next page after the last row; a failure is silent, so the next scroll asks for the same cursor.
    template<typename T, typename Model>
    QCoro::Task<> loadNext(Model *model, std::function<QCoro::Task<QList<T>>(qint64)> fetch)
    {
        if (!m_loaded || model->items().isEmpty() || m_loadingMore || !m_hasMore)
            co_return;
        QPointer<ProfileListState> self(this);
        m_loadingMore = true;
        Q_EMIT changed();
        std::optional<QList<T>> answer;
        try {
            answer = co_await fetch(model->items().constLast().id());
        } catch (...) {
        }
        if (!self)
            co_return;
        if (answer) {
            m_hasMore = !answer->isEmpty();
            QList<T> merged = model->items();
            QSet<qint64> shown;
            for (const T &item : merged)
                shown.insert(item.id());
            for (T &item : *answer) {
                if (!shown.contains(item.id()))
                    merged.append(std::move(item));
            }
            model->setItems(std::move(merged));
        }
        m_loadingMore = false;
        Q_EMIT changed();
    }

private:
    QAbstractItemModel *m_model;
    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    qint64 m_uid = 0;
    bool m_loaded = false;
    std::optional<QString> m_error;
    bool m_loadingMore = false;
    bool m_hasMore = true;
};
