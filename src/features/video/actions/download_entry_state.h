#pragma once

#include "core/download/download_task.h"
#include "features/download/download_picker_sheet.h"
#include "features/home/records/video_quality.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// Where the download entry finds the task of a video at a quality, and hears that any task changed.
class DownloadTaskSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~DownloadTaskSource() override = default;

    virtual std::optional<DownloadTask> findTask(const QString &qualityKey, qint64 videoId) const = 0;

    // The download manager of the process.
    static DownloadTaskSource *manager();

Q_SIGNALS:
    void tasksChanged();
};

// The row's download button: the offline state of the video at the quality playing (the first quality
// while none plays), followed on every change of any task and on a switch to another quality.
class DownloadEntryState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The video as the row is handed it (text, see idFromValue); null while it names none.
    Q_PROPERTY(QVariant videoId READ videoIdValue WRITE setVideoId NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString cover READ cover WRITE setCover NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QVariantList qualities READ qualitiesValue WRITE setQualities NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QVariant selectedQuality READ selectedQualityValue WRITE setSelectedQuality NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString qualityKey READ qualityKey NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool hasTask READ hasTask NOTIFY taskChanged FINAL)
    // What the button says: "下载", "排队中", "下载中 37%", "已暂停", "已下载", "下载失败", "已取消".
    Q_PROPERTY(QString label READ label NOTIFY taskChanged FINAL)
    // What the download button draws: a DownloadTaskView, or nothing while there is no task.
    Q_PROPERTY(QVariant taskView READ taskView NOTIFY taskChanged FINAL)

public:
    explicit DownloadEntryState(QObject *parent = nullptr);

    // Before the first input; the download manager by default.
    void setSource(DownloadTaskSource *source);

    // 0 while the row was handed no id it can read: no task is looked up, and the picker refuses it.
    qint64 videoId() const { return m_videoId; }
    void setVideoId(const QVariant &id);
    QVariant videoIdValue() const { return m_videoId > 0 ? QVariant(m_videoId) : QVariant(); }
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    const QString &cover() const { return m_cover; }
    void setCover(const QString &cover);
    const QList<VideoQuality> &qualities() const { return m_qualities; }
    void setQualities(const QVariantList &qualities);
    void setSelectedQuality(const QVariant &quality);

    // The playing quality (else the first) as the downloads name it.
    QString qualityKey() const;
    const std::optional<DownloadTask> &task() const { return m_task; }
    bool hasTask() const { return m_task.has_value(); }
    QString label() const;
    QVariant taskView() const;

    // The button's tap: the picker with every quality, the playing one (else the first) chosen.
    Q_INVOKABLE void openPicker();
    // The picker's properties, as openPicker hands them over.
    DownloadPickerSheet::Arguments pickerArguments() const;

    // What the button shows for a task or none.
    static QString labelFor(const std::optional<DownloadTask> &task);

Q_SIGNALS:
    void inputsChanged();
    void taskChanged();

private:
    QVariantList qualitiesValue() const;
    QVariant selectedQualityValue() const;
    std::optional<VideoQuality> shownQuality() const;
    void refresh();

    QPointer<DownloadTaskSource> m_source;
    qint64 m_videoId = 0;
    QString m_title;
    QString m_cover;
    QList<VideoQuality> m_qualities;
    std::optional<VideoQuality> m_selected;
    std::optional<DownloadTask> m_task;
};
