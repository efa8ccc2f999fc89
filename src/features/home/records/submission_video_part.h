#pragma once

#include "core/common/json.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One part (episode) of a video submission. Keys the client does not know are kept, so a part read from the
// service is written back with nothing lost.
class SubmissionVideoPart
{
    Q_GADGET
    QML_VALUE_TYPE(submissionVideoPart)
    Q_PROPERTY(QString type READ type CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)

public:
    SubmissionVideoPart();

    static SubmissionVideoPart fromJson(const Json &part);
    // An uploaded file: the media identifier the upload confirmation gave, as a JSON number.
    static SubmissionVideoPart direct(qint64 mediaId, QString title);

    // The same part under another title; everything else stays.
    SubmissionVideoPart withTitle(QString title) const
    {
        SubmissionVideoPart renamed = *this;
        renamed.m_title = std::move(title);
        return renamed;
    }

    // The unknown keys first, in their order, then "type", "content", "title", and "meta" only when set.
    Json toJson() const;

    const QString &type() const { return m_type; }
    // For a "direct" part the media identifier; any JSON value otherwise, null when missing.
    const Json &content() const { return m_content; }
    const QString &title() const { return m_title; }
    // Always an object, possibly empty.
    const Json &meta() const { return m_meta; }
    const Json &extra() const { return m_extra; }

private:
    QString m_type;
    Json m_content;
    QString m_title;
    Json m_meta;
    Json m_extra;
};
