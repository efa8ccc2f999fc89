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

// One private message. A value: built once, never changed.
class MessageRecord
{
    Q_GADGET
    QML_VALUE_TYPE(messageRecord)
    Q_PROPERTY(QString id READ id CONSTANT FINAL)
    Q_PROPERTY(qint64 uid READ uid CONSTANT FINAL)
    Q_PROPERTY(QString text READ text CONSTANT FINAL)
    Q_PROPERTY(QList<CommentSpan> spans READ spans CONSTANT FINAL)
    Q_PROPERTY(QStringList images READ images CONSTANT FINAL)
    // QML sees a missing time as undefined.
    Q_PROPERTY(QVariant time READ timeValue CONSTANT FINAL)

public:
    struct Fields
    {
        // A plain number or a stream pair "<ms>-<seq>", possibly wider than 64 bits: compare with
        // compareMessageIds, never as a number.
        QString id;
        qint64 uid = 0; // the sender
        QString text;   // plain text, stickers as "[表情]"
        CommentSpans spans;
        QStringList images; // without stickers and repeats
        std::optional<QDateTime> time;
    };

    MessageRecord() = default;
    explicit MessageRecord(Fields fields) : m_fields(std::move(fields)) {}

    // Reads a message object, whose body may sit in its "data" object or beside its own keys.
    static MessageRecord fromJson(const Json &message);

    const QString &id() const { return m_fields.id; }
    qint64 uid() const { return m_fields.uid; }
    const QString &text() const { return m_fields.text; }
    const CommentSpans &spans() const { return m_fields.spans; }
    const QStringList &images() const { return m_fields.images; }
    const std::optional<QDateTime> &time() const { return m_fields.time; }

private:
    QVariant timeValue() const;

    Fields m_fields;
};
