#pragma once

#include "core/common/json.h"
#include "features/home/records/submission_video_part.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One submission in full, as the detail page and the editor read it.
class SubmissionDetail
{
    Q_GADGET
    QML_VALUE_TYPE(submissionDetail)
    // QML sees a missing identifier as undefined.
    Q_PROPERTY(QVariant resourceId READ resourceIdValue CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString summary READ summary CONSTANT FINAL)
    Q_PROPERTY(qint64 status READ status CONSTANT FINAL)
    Q_PROPERTY(QString statusLabel READ statusLabel CONSTANT FINAL)
    Q_PROPERTY(QVariant categoryId READ categoryIdValue CONSTANT FINAL)
    Q_PROPERTY(QStringList tags READ tags CONSTANT FINAL)
    Q_PROPERTY(QString cover READ cover CONSTANT FINAL)
    Q_PROPERTY(QString content READ content CONSTANT FINAL)
    Q_PROPERTY(QList<SubmissionVideoPart> videos READ videos CONSTANT FINAL)
    Q_PROPERTY(QVariant copyright READ copyrightValue CONSTANT FINAL)
    Q_PROPERTY(QVariant draft READ draftValue CONSTANT FINAL)

public:
    SubmissionDetail() = default;

    // The reply's data, or its "contribute" object when that is not empty. Never fails.
    static SubmissionDetail fromData(const Json &data);

    // The published content's identifier.
    std::optional<qint64> resourceId() const { return m_resourceId; }
    const QString &title() const { return m_title; }
    // Plain text of the body; "暂无简介" for an empty one.
    const QString &summary() const { return m_summary; }
    qint64 status() const { return m_status; }
    QString statusLabel() const;
    std::optional<qint64> categoryId() const { return m_categoryId; }
    const QStringList &tags() const { return m_tags; }
    const QString &cover() const { return m_cover; }
    // The body as delivered: Markdown, HTML or Quill-delta JSON.
    const QString &content() const { return m_content; }
    // Only parts with content.
    const QList<SubmissionVideoPart> &videos() const { return m_videos; }
    // The copyright kind and the draft flag as stored, when the reply names them: the editor keeps them
    // instead of declaring or publishing anything the member did not choose.
    std::optional<int> copyright() const { return m_copyright; }
    std::optional<bool> draft() const { return m_draft; }

private:
    QVariant resourceIdValue() const;
    QVariant categoryIdValue() const;
    QVariant copyrightValue() const;
    QVariant draftValue() const;

    std::optional<qint64> m_resourceId;
    QString m_title;
    QString m_summary;
    qint64 m_status = 0;
    std::optional<qint64> m_categoryId;
    QStringList m_tags;
    QString m_cover;
    QString m_content;
    QList<SubmissionVideoPart> m_videos;
    std::optional<int> m_copyright;
    std::optional<bool> m_draft;
};
