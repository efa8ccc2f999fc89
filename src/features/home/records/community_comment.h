/*
 * Holds one comment or reply as a value shared by C++ and QML. The data sits in a Fields struct,
 * so a reader such as fromJson can fill it by name and hand it over in one move instead of through
 * a long argument list. C++ callers get typed access, while QML reads the runs and the time
 * through private getters that wrap them in QVariant.
 */
#pragma once

#include "core/common/json.h"
#include "features/home/rich_text/comment_span.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One comment or reply. A value: built once, never changed.
class CommunityComment
{
    Q_GADGET
    QML_VALUE_TYPE(communityComment)
    Q_PROPERTY(qint64 id READ id CONSTANT FINAL)
    Q_PROPERTY(qint64 userId READ userId CONSTANT FINAL)
    Q_PROPERTY(QString userName READ userName CONSTANT FINAL)
    Q_PROPERTY(QString avatar READ avatar CONSTANT FINAL)
    Q_PROPERTY(QString text READ text CONSTANT FINAL)
    Q_PROPERTY(QVariantList spans READ spansValue CONSTANT FINAL)
    Q_PROPERTY(QStringList images READ images CONSTANT FINAL)
    Q_PROPERTY(qint64 likeCount READ likeCount CONSTANT FINAL)
    Q_PROPERTY(bool liked READ liked CONSTANT FINAL)
    Q_PROPERTY(qint64 replyCount READ replyCount CONSTANT FINAL)
    Q_PROPERTY(QVariant createdAt READ createdAtValue CONSTANT FINAL)

public:
    // Numbers and the flag have defaults, so a partly filled Fields is still well defined.
    struct Fields
    {
        qint64 id = 0;
        // 0 when neither the comment nor its author object gives a number.
        qint64 userId = 0;
        QString userName;
        QString avatar;
        QString text; // the runs' plain text, stickers left out
        // fromJson derives text from these runs; code that fills a Fields by hand must keep the
        // two in step.
        CommentSpans spans;
        QStringList images;
        qint64 likeCount = 0;
        bool liked = false;
        qint64 replyCount = 0;
        // Empty when the reply gives no readable time, which QML then sees as undefined.
        std::optional<QDateTime> createdAt;
    };

    CommunityComment() = default;
    explicit CommunityComment(Fields fields) : m_fields(std::move(fields)) {}

    // Reads a comment or reply. Never fails.
    static CommunityComment fromJson(const Json &item);
    // data itself or data."list"; objects only; identifier 0 dropped.
    static QList<CommunityComment> listFromJson(const Json &data);

    // The reference points into this comment, so copy the struct if it must outlive the value.
    const Fields &fields() const { return m_fields; }

    qint64 id() const { return m_fields.id; }
    qint64 userId() const { return m_fields.userId; }
    const QString &userName() const { return m_fields.userName; }
    const QString &avatar() const { return m_fields.avatar; }
    const QString &text() const { return m_fields.text; }
    const CommentSpans &spans() const { return m_fields.spans; }
    const QStringList &images() const { return m_fields.images; }
    qint64 likeCount() const { return m_fields.likeCount; }
    bool liked() const { return m_fields.liked; }
    qint64 replyCount() const { return m_fields.replyCount; }
    const std::optional<QDateTime> &createdAt() const { return m_fields.createdAt; }

private:
    // Builds a new list on each call, so each read of the QML property converts all the runs
    // again.
    QVariantList spansValue() const;
    QVariant createdAtValue() const;

    Fields m_fields;
};
