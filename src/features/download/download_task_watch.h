#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class DownloadManager;

// The download of one video in one quality, followed through the engine's task list, for a video page's
// download button:
//     DownloadTaskWatch { id: taskWatch; videoId: 42; qualityKey: "1080p" }
//     DownloadButton { task: taskWatch.task; onTap: ... }
class DownloadTaskWatch : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The engine; the process-wide manager when unset.
    Q_PROPERTY(QObject *manager READ managerObject WRITE setManagerObject NOTIFY inputsChanged FINAL)
    Q_PROPERTY(qint64 videoId READ videoId WRITE setVideoId NOTIFY inputsChanged FINAL)
    // A key made by DownloadTask.normalizeQualityKey, or any quality text, which is normalised.
    Q_PROPERTY(QString qualityKey READ qualityKey WRITE setQualityKey NOTIFY inputsChanged FINAL)
    // How often at most a running download renews the task.
    Q_PROPERTY(int refreshInterval READ refreshInterval WRITE setRefreshInterval NOTIFY inputsChanged FINAL)
    // A DownloadTaskView, or null while there is no such download.
    Q_PROPERTY(QVariant task READ task NOTIFY taskChanged FINAL)

public:
    explicit DownloadTaskWatch(QObject *parent = nullptr);

    QObject *managerObject() const;
    void setManagerObject(QObject *manager);
    qint64 videoId() const { return m_videoId; }
    void setVideoId(qint64 videoId);
    QString qualityKey() const { return m_qualityKey; }
    void setQualityKey(const QString &key);
    int refreshInterval() const { return m_refresh.interval(); }
    void setRefreshInterval(int msecs);
    QVariant task() const { return m_task; }

    void classBegin() override { m_building = true; }
    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();
    void taskChanged();

private:
    DownloadManager &manager() const;
    void follow();
    void refresh();

    QPointer<DownloadManager> m_manager;
    QMetaObject::Connection m_subscription;
    qint64 m_videoId = 0;
    QString m_qualityKey;
    QVariant m_task;
    QTimer m_refresh;
    // While QML sets the properties, in any order, nothing is looked up.
    bool m_building = false;
};
