#pragma once

#include "features/contribute/submission_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;
class PendingResult;

// The member's submissions of one kind, page by page: the first page replaces what is shown, further pages
// append what is new. A reply for an older load, another kind or a closed page changes nothing.
class SubmissionsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    // 0 articles, 1 videos: the tab, and the type every page opened from here gets.
    Q_PROPERTY(int selectedType READ selectedType NOTIFY changed FINAL)
    Q_PROPERTY(SubmissionListModel *items READ items CONSTANT FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed FINAL)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed FINAL)
    // "加载失败：…" while nothing is shown; "" otherwise.
    Q_PROPERTY(QString firstPageError READ firstPageError NOTIFY changed FINAL)
    Q_PROPERTY(bool loadMoreFailed READ loadMoreFailed NOTIFY changed FINAL)

public:
    // Closer than this to the list's end, the next page is asked for.
    static constexpr double loadMoreExtent = 320;

    explicit SubmissionsPageState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    int selectedType() const { return m_selectedType; }
    SubmissionListModel *items() { return &m_items; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    int nextPage() const { return m_nextPage; }
    QString firstPageError() const;
    bool loadMoreFailed() const { return m_loadMoreError.has_value(); }

    QCoro::Task<> loadFirstPage();
    QCoro::Task<> loadMore();
    QCoro::Task<> openEditor();
    QCoro::Task<> openDetail(qint64 submissionId);
    QCoro::Task<> edit(qint64 submissionId);
    QCoro::Task<> confirmDelete(qint64 submissionId);

    Q_INVOKABLE void start();
    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void retry();
    Q_INVOKABLE PendingResult *startRefresh();
    Q_INVOKABLE void startLoadMore();
    // The view's distance from the list's end, after every scroll and every change of its content's height.
    Q_INVOKABLE void reportRemainingExtent(double remaining);
    Q_INVOKABLE void startOpenEditor();
    Q_INVOKABLE void startOpenDetail(qint64 submissionId);
    Q_INVOKABLE void startEdit(qint64 submissionId);
    Q_INVOKABLE void startConfirmDelete(qint64 submissionId);

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    bool shows(qint64 submissionId) const;
    // After a page that added no row, the view reports nothing new: the last distance still holds.
    void checkRemaining();
    QCoro::Task<bool> pushForResult(QString name, std::optional<qint64> submissionId);

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    SubmissionListModel m_items;
    int m_selectedType = 0;
    int m_nextPage = 1;
    bool m_hasMore = true;
    bool m_loading = true;
    bool m_loadingMore = false;
    std::optional<QString> m_firstPageError;
    std::optional<QString> m_loadMoreError;
    int m_generation = 0;
    std::optional<double> m_remaining;
    bool m_started = false;
};
