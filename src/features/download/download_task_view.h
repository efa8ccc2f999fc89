#pragma once

#include "core/download/download_task.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A download task as the card and the download button read it: the record and everything they show of it.
class DownloadTaskView
{
    Q_GADGET
    QML_VALUE_TYPE(downloadTaskView)
    Q_PROPERTY(QString taskId READ taskId CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    // The cover when it is an http(s) address with a host; empty otherwise.
    Q_PROPERTY(QUrl cover READ cover CONSTANT FINAL)
    // The quality label, or the quality key when the label is empty.
    Q_PROPERTY(QString qualityTag READ qualityTag CONSTANT FINAL)
    // "3 个分P"
    Q_PROPERTY(QString partsTag READ partsTag CONSTANT FINAL)
    Q_PROPERTY(int status READ status CONSTANT FINAL)
    Q_PROPERTY(QString statusLabel READ statusLabel CONSTANT FINAL)
    Q_PROPERTY(int statusTone READ statusTone CONSTANT FINAL)
    // Pending and downloading tasks show their bytes and a progress bar.
    Q_PROPERTY(bool showsProgress READ showsProgress CONSTANT FINAL)
    Q_PROPERTY(QString note READ note CONSTANT FINAL)
    Q_PROPERTY(int noteTone READ noteTone CONSTANT FINAL)
    Q_PROPERTY(qint64 downloadedBytes READ downloadedBytes CONSTANT FINAL)
    Q_PROPERTY(qint64 totalBytes READ totalBytes CONSTANT FINAL)
    // Bytes per second.
    Q_PROPERTY(double speed READ speed CONSTANT FINAL)
    // [{text, tone}], one per part in part order.
    Q_PROPERTY(QVariantList chips READ chips CONSTANT FINAL)
    // [{text, icon, action}], left to right.
    Q_PROPERTY(QVariantList actions READ actions CONSTANT FINAL)

public:
    DownloadTaskView() = default;
    explicit DownloadTaskView(DownloadTask task) : m_task(std::move(task)) {}

    const DownloadTask &task() const { return m_task; }

    QString taskId() const { return m_task.taskId; }
    QString title() const { return m_task.title; }
    QUrl cover() const;
    QString qualityTag() const;
    QString partsTag() const;
    int status() const { return int(m_task.status); }
    QString statusLabel() const;
    int statusTone() const;
    bool showsProgress() const;
    QString note() const;
    int noteTone() const;
    qint64 downloadedBytes() const { return m_task.downloadedBytes; }
    qint64 totalBytes() const { return m_task.totalBytes; }
    double speed() const { return m_task.speedBytesPerSecond; }
    QVariantList chips() const;
    QVariantList actions() const;

    bool operator==(const DownloadTaskView &) const = default;

private:
    DownloadTask m_task;
};
