#pragma once

#include "core/common/json.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The current member's like or dislike of one resource, with both counts.
class ResourceReactionStatus
{
    Q_GADGET
    QML_VALUE_TYPE(resourceReactionStatus)
    Q_PROPERTY(bool liked READ liked CONSTANT FINAL)
    Q_PROPERTY(bool disliked READ disliked CONSTANT FINAL)
    Q_PROPERTY(qint64 likeCount READ likeCount CONSTANT FINAL)
    Q_PROPERTY(qint64 dislikeCount READ dislikeCount CONSTANT FINAL)

public:
    ResourceReactionStatus() = default;
    ResourceReactionStatus(bool liked, bool disliked, qint64 likeCount, qint64 dislikeCount)
        : m_liked(liked), m_disliked(disliked), m_likeCount(likeCount), m_dislikeCount(dislikeCount)
    {
    }

    // Reads the reaction-status reply's data (its "status"); a reaction is active only for true or the
    // number 1, never for the text "1".
    static ResourceReactionStatus fromJson(const Json &data);

    bool liked() const { return m_liked; }
    bool disliked() const { return m_disliked; }
    qint64 likeCount() const { return m_likeCount; }
    qint64 dislikeCount() const { return m_dislikeCount; }

private:
    bool m_liked = false;
    bool m_disliked = false;
    qint64 m_likeCount = 0;
    qint64 m_dislikeCount = 0;
};
