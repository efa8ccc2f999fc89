#pragma once

#include "features/home/records/video_quality.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class DownloadManager;
class PendingResult;
class QJSEngine;
class QQmlEngine;

// The only way into the download picker: a video page opens it over itself with the video and every
// quality of every part, and hears when it has closed.
//
// From C++:
//     co_await DownloadPickerSheet::show({videoId, title, cover, qualities, watchedQuality});
// From QML:
//     DownloadPickerSheet.show({ videoId: 42, title: "…", cover: "https://…", qualities: [...],
//                                initialQuality: quality })
class DownloadPickerSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static inline const QString sheetName = QStringLiteral("DownloadPickerSheet");

    struct Arguments
    {
        qint64 videoId = 0;
        QString title;
        QString cover;
        QList<VideoQuality> qualities;
        // The quality being watched, else the first entry.
        VideoQuality initialQuality;
        // The engine; the process-wide manager when none is given.
        DownloadManager *manager = nullptr;

        QVariantMap toProperties() const;
    };

    // Not default-constructible, or QML would build an instance of its own.
    explicit DownloadPickerSheet(QObject *parent);
    static DownloadPickerSheet *instance();
    static DownloadPickerSheet *create(QQmlEngine *, QJSEngine *);

    // Completes when the sheet has closed, at once when no navigator is ready.
    static QCoro::Task<> show(Arguments arguments);

    // arguments: {videoId, title, cover, qualities, initialQuality, manager}; completes without a value.
    Q_INVOKABLE PendingResult *show(const QVariantMap &arguments);
};
