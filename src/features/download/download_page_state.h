#pragma once

#include "core/download/download_task.h"
#include "features/download/download_controller.h"
#include "features/download/video_exporter.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The download page "下载管理": its own controller over the engine, the selection for batch deletion, and
// what the cards' buttons do (confirmed deletes, playing finished parts, exporting them).
class DownloadPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/download/download_controller.h")
    // The engine; the process-wide manager when unset. Set before start().
    Q_PROPERTY(QObject *manager READ managerObject WRITE setManagerObject NOTIFY managerChanged FINAL)
    Q_PROPERTY(DownloadController *controller READ controller CONSTANT FINAL)
    Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY selectionChanged FINAL)
    // In the order they were selected, across both tabs.
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY selectionChanged FINAL)
    // "删除所选（N）"
    Q_PROPERTY(QString deleteSelectedText READ deleteSelectedText NOTIFY selectionChanged FINAL)
    // "已下载 N 个视频"
    Q_PROPERTY(QString completedText READ completedText NOTIFY countsChanged FINAL)
    // "占用 <bytes>"
    Q_PROPERTY(QString usedText READ usedText NOTIFY countsChanged FINAL)
    // "下载中（A）" and "已下载（C）"
    Q_PROPERTY(QString activeTabText READ activeTabText NOTIFY countsChanged FINAL)
    Q_PROPERTY(QString completedTabText READ completedTabText NOTIFY countsChanged FINAL)
    Q_PROPERTY(QString activeEmptyText READ activeEmpty CONSTANT FINAL)
    Q_PROPERTY(QString completedEmptyText READ completedEmpty CONSTANT FINAL)
    // A delete is being asked or carried out.
    Q_PROPERTY(bool deleting READ deleting NOTIFY selectionChanged FINAL)

public:
    static inline const QString activeEmptyText =
        QStringLiteral("暂无下载任务\n从视频详情页点击“下载”开始缓存视频");
    static inline const QString completedEmptyText = QStringLiteral("暂无已下载视频");

    explicit DownloadPageState(QObject *parent = nullptr);
    ~DownloadPageState() override;

    QObject *managerObject() const { return m_controller->managerObject(); }
    void setManagerObject(QObject *manager);
    DownloadController *controller() const { return m_controller; }
    bool selectionMode() const { return m_selectionMode; }
    QStringList selectedIds() const { return m_selected; }
    QString deleteSelectedText() const;
    QString completedText() const;
    QString usedText() const;
    QString activeTabText() const;
    QString completedTabText() const;
    bool deleting() const { return m_deleting; }
    static QString activeEmpty() { return activeEmptyText; }
    static QString completedEmpty() { return completedEmptyText; }

    Q_INVOKABLE void start();

    // A card's button: "pause", "resume", "retry", "cancel", "delete", "play" or "export".
    Q_INVOKABLE void act(const QString &action, const QString &taskId);
    // A long press on a card: outside selection mode, selection mode with that task alone.
    Q_INVOKABLE void pressAndHold(const QString &taskId);
    // The round toggle of a card in selection mode.
    Q_INVOKABLE void toggleSelected(const QString &taskId);
    // "批量清理"
    Q_INVOKABLE void toggleSelectionMode();
    // "删除所选（N）"
    Q_INVOKABLE void deleteSelected();

    // The flows behind the buttons, awaitable for tests. Resume and retry ask first where the Wi-Fi-only rule
    // would hold the task on the mobile network of now.
    QCoro::Task<> resume(QString taskId);
    QCoro::Task<> retry(QString taskId);
    QCoro::Task<> deleteOne(QString taskId);
    QCoro::Task<> deleteSelection();
    // True for "删除"; "取消" and a dismissed dialog give false.
    static QCoro::Task<bool> confirmDelete(int count = 1);
    void play(const DownloadTask &task);
    QCoro::Task<> exportTask(DownloadTask task);
    QCoro::Task<> runVideoExport(QList<VideoExportItem> items);

    // The finished parts of a task that can be played or exported: part number and file, in part order.
    static QList<DownloadPartTask> finishedParts(const DownloadTask &task);

Q_SIGNALS:
    void managerChanged();
    void selectionChanged();
    void countsChanged();

private:
    void runAction(QCoro::Task<> action);

    DownloadController *m_controller;
    bool m_selectionMode = false;
    QStringList m_selected;
    bool m_deleting = false;
};
