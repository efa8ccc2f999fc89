#pragma once

#include "core/common/json.h"
#include "core/network/content_preview.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// What a video or article page shows beyond the card: the card rebuilt from the detail reply, the body
// (raw and as plain text), the tags and the comment area.
class ContentDetail
{
    Q_GADGET
    QML_VALUE_TYPE(contentDetail)
    Q_PROPERTY(ContentPreview preview READ preview CONSTANT FINAL)
    Q_PROPERTY(QString plainText READ plainText CONSTANT FINAL)
    Q_PROPERTY(QString content READ content CONSTANT FINAL)
    Q_PROPERTY(QStringList tags READ tags CONSTANT FINAL)
    // Undefined in QML when the item has no comment area.
    Q_PROPERTY(QVariant commentAreaId READ commentAreaIdValue CONSTANT FINAL)

public:
    ContentDetail() = default;
    ContentDetail(ContentPreview preview, QString plainText, QString content, QStringList tags,
                  std::optional<qint64> commentAreaId);

    // Reads a detail reply's data for the card it was asked for. The body is data itself for a video and
    // data."article" otherwise; whatever the reply lacks, the card supplies. Never fails: data that is not an
    // object gives the card itself with an empty body.
    static ContentDetail fromJson(const Json &data, const ContentPreview &card);

    const ContentPreview &preview() const { return m_preview; }
    const QString &plainText() const { return m_plainText; } // "暂无简介" for an empty body
    const QString &content() const { return m_content; }     // Quill-delta JSON or HTML as delivered
    const QStringList &tags() const { return m_tags; }
    std::optional<qint64> commentAreaId() const { return m_commentAreaId; }

private:
    QVariant commentAreaIdValue() const;

    ContentPreview m_preview;
    QString m_plainText;
    QString m_content;
    QStringList m_tags;
    std::optional<qint64> m_commentAreaId;
};
