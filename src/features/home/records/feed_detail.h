#pragma once

#include "core/common/json.h"
#include "features/home/records/timeline_feed.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// What the feed page shows: the post, its body as delivered, its tags and its comment area. A value.
class FeedDetail
{
    Q_GADGET
    QML_VALUE_TYPE(feedDetail)
    Q_PROPERTY(TimelineFeed feed READ feed CONSTANT FINAL)
    Q_PROPERTY(QString content READ content CONSTANT FINAL)
    Q_PROPERTY(QStringList tags READ tags CONSTANT FINAL)
    Q_PROPERTY(QVariant commentAreaId READ commentAreaIdValue CONSTANT FINAL)

public:
    FeedDetail() = default;
    FeedDetail(TimelineFeed feed, QString content, QStringList tags, std::optional<qint64> commentAreaId)
        : m_feed(std::move(feed)), m_content(std::move(content)), m_tags(std::move(tags)),
          m_commentAreaId(commentAreaId)
    {
    }

    // Reads the detail reply's data; anything but an object gives a detail of defaults.
    static FeedDetail fromJson(const Json &data);

    const TimelineFeed &feed() const { return m_feed; }
    // Quill-delta JSON or HTML, as delivered.
    const QString &content() const { return m_content; }
    const QStringList &tags() const { return m_tags; }
    std::optional<qint64> commentAreaId() const { return m_commentAreaId; }

private:
    QVariant commentAreaIdValue() const;

    TimelineFeed m_feed;
    QString m_content;
    QStringList m_tags;
    std::optional<qint64> m_commentAreaId;
};
