#pragma once

#include "core/download/download_request.h"
#include "core/download/download_task.h"
#include "features/home/records/video_quality.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class DownloadManager;

// The download picker "下载视频": one quality and the parts to fetch, the existing task of that quality with
// its parts' live state, an estimate of the size, and the submission that queues, resumes or retries.
class DownloadPickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The engine; the process-wide manager when unset. Set before start().
    Q_PROPERTY(QObject *manager READ managerObject WRITE setManagerObject NOTIFY inputsChanged FINAL)
    // The video as the sheet is handed it (text, see idFromValue); null while it names none.
    Q_PROPERTY(QVariant videoId READ videoIdValue WRITE setVideoId NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString cover READ cover WRITE setCover NOTIFY inputsChanged FINAL)
    // Every quality of every part, VideoQuality values in the service's order.
    Q_PROPERTY(QVariantList qualities READ qualitiesValue WRITE setQualitiesValue NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QVariant initialQuality READ initialQualityValue WRITE setInitialQualityValue NOTIFY inputsChanged
                   FINAL)
    Q_PROPERTY(int taskRefreshInterval READ taskRefreshIntervalMs WRITE setTaskRefreshIntervalMs NOTIFY inputsChanged
                   FINAL)

    // [{key, label, selected}], one per distinct quality key in order of first appearance.
    Q_PROPERTY(QVariantList qualityChips READ qualityChips NOTIFY changed FINAL)
    // [{part, text, selectable, selected, completed}], one per part in ascending order.
    Q_PROPERTY(QVariantList partChips READ partChips NOTIFY changed FINAL)
    Q_PROPERTY(bool showsAllToggle READ showsAllToggle NOTIFY changed FINAL)
    Q_PROPERTY(QString allToggleText READ allToggleText NOTIFY changed FINAL)
    // "预计大小：…"
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed FINAL)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed FINAL)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed FINAL)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed FINAL)
    Q_PROPERTY(bool probing READ probing NOTIFY changed FINAL)

public:
    explicit DownloadPickerState(QObject *parent = nullptr);

    // ---- Inputs ----
    QObject *managerObject() const;
    void setManagerObject(QObject *manager);
    DownloadManager &manager() const;
    // 0 while the sheet was handed no id it can read: it says so, offers nothing to press and asks nothing.
    qint64 videoId() const { return m_videoId; }
    void setVideoId(const QVariant &videoId);
    QVariant videoIdValue() const { return m_videoId > 0 ? QVariant(m_videoId) : QVariant(); }
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    const QString &cover() const { return m_cover; }
    void setCover(const QString &cover);
    const QList<VideoQuality> &qualities() const { return m_qualities; }
    void setQualities(QList<VideoQuality> qualities);
    QVariantList qualitiesValue() const;
    void setQualitiesValue(const QVariantList &qualities);
    void setInitialQuality(const VideoQuality &quality);
    QVariant initialQualityValue() const;
    void setInitialQualityValue(const QVariant &quality);
    int taskRefreshIntervalMs() const { return m_taskRefreshInterval; }
    void setTaskRefreshIntervalMs(int msecs);

    // ---- The rules, pure reads ----
    // "1080p" when name or label carries a resolution, else the name, else the label, else "default".
    static QString labelOf(const VideoQuality &quality);
    static QString keyOf(const VideoQuality &quality);
    QList<int> allParts() const;
    QList<VideoQuality> qualityForPart(int part) const;
    const DownloadPartTask *taskPartOf(int part) const;
    QList<int> selectedParts() const { return m_selected; }
    int newlySelectedCount() const;
    DownloadRequest request() const;
    QString qualityKey() const { return m_qualityKey; }
    const std::optional<DownloadTask> &existingTask() const { return m_task; }
    std::optional<qint64> estimate() const { return m_estimate; }

    QVariantList qualityChips() const;
    QVariantList partChips() const;
    bool showsAllToggle() const;
    QString allToggleText() const;
    QString sizeText() const;
    QString errorText() const;
    QString buttonLabel() const;
    bool buttonEnabled() const;
    bool submitting() const { return m_submitting; }
    bool probing() const { return m_probing; }

    // ---- What the user does ----
    // The sheet opened: follow the task list, look up the task and estimate the size.
    Q_INVOKABLE void start();
    Q_INVOKABLE void selectQuality(const QString &key);
    Q_INVOKABLE void togglePart(int part);
    Q_INVOKABLE void toggleAll();
    Q_INVOKABLE void submit() { startSubmit(false); }
    // "下载管理": the download page above the sheet.
    Q_INVOKABLE void openDownloads();

    QCoro::Task<> submitFlow(bool force = false);
    QCoro::Task<> probe();

Q_SIGNALS:
    void inputsChanged();
    void changed();
    // The submission is done: the sheet closes.
    void closeRequested();

private:
    void startSubmit(bool force);
    void refreshTask();
    void onTasks();
    void selectAll();
    bool allSelected() const;
    bool willEnqueue() const;
    void close(const QString &notice);

    QPointer<DownloadManager> m_manager;
    qint64 m_videoId = 0;
    QString m_title;
    QString m_cover;
    QList<VideoQuality> m_qualities;
    VideoQuality m_chosen;
    QString m_qualityKey = QStringLiteral("default");
    QList<int> m_selected;
    std::optional<DownloadTask> m_task;
    std::optional<qint64> m_estimate;
    bool m_probing = false;
    bool m_submitting = false;
    bool m_started = false;
    std::optional<QString> m_error;
    int m_taskRefreshInterval = 250;
    QTimer m_taskRefresh;
};
