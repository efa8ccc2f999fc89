#pragma once

#include "core/common/json.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One playable quality of one part of a video.
class VideoQuality
{
    Q_GADGET
    QML_VALUE_TYPE(videoQuality)
    Q_PROPERTY(int part READ part CONSTANT FINAL)
    Q_PROPERTY(QString name READ name CONSTANT FINAL)
    Q_PROPERTY(QString label READ label CONSTANT FINAL)
    Q_PROPERTY(QString url READ url CONSTANT FINAL)

public:
    VideoQuality() = default;
    VideoQuality(int part, QString name, QString label, QString url)
        : m_part(part), m_name(std::move(name)), m_label(std::move(label)), m_url(std::move(url))
    {
    }

    // One "video_url" entry of the given part; the address may be empty here.
    static VideoQuality fromJson(const Json &entry, int part);
    // Every quality of a play-address reply's data: parts in order (numbered from 1), within a part its
    // entries in order; entries without an address are skipped, so a quality always has one.
    static QList<VideoQuality> listFromData(const Json &data);

    int part() const { return m_part; } // 1-based
    const QString &name() const { return m_name; }
    const QString &label() const { return m_label; }
    const QString &url() const { return m_url; }

private:
    int m_part = 1;
    QString m_name;
    QString m_label;
    QString m_url;
};
