#pragma once

#include "core/common/json.h"
#include "features/home/records/message_record.h"

#include <QList>
#include <QString>
#include <optional>

// One page of a conversation's messages, oldest first when every message has an identifier.
class MessageRecordsPage
{
public:
    MessageRecordsPage() = default;
    MessageRecordsPage(QList<MessageRecord> records, std::optional<QString> nextCursor, bool hasMore)
        : m_records(std::move(records)), m_nextCursor(std::move(nextCursor)), m_hasMore(hasMore)
    {
    }

    // Reads the messages in any of the shapes the service delivers them in: a list of message objects, a
    // container holding one ("list", "records", "items", "messages", "data", nested), stream entries
    // [id, message] or an object keyed by identifiers. A message without an identifier of its own takes its
    // entry's. Never fails.
    static MessageRecordsPage fromData(const Json &data);

    const QList<MessageRecord> &records() const { return m_records; }
    // The msg_id that asks for the next, older page.
    const std::optional<QString> &nextCursor() const { return m_nextCursor; }
    bool hasMore() const { return m_hasMore; }

private:
    QList<MessageRecord> m_records;
    std::optional<QString> m_nextCursor;
    bool m_hasMore = false;
};

// The order of message identifiers: by the leading integer (of any length), then by the sequence number after
// the first "-"; identifiers that are not of that form compare as texts. Negative, zero or positive.
int compareMessageIds(const QString &a, const QString &b);

// The smallest non-empty identifier of the records (the first of equal ones); none when there is none.
std::optional<QString> oldestMessageId(const QList<MessageRecord> &records);
