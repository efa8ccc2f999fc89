/*
 * Builds a page of messages from loosely shaped data and defines the order of message identifiers.
 * fromData picks the container, if there is one, and readMessages and readMessage then call each
 * other through lists, stream entries and keyed objects, appending to one shared list. When every
 * record has an identifier the list is sorted with compareMessageIds, and oldestMessageId supplies
 * the cursor if the data names none. Identifiers are compared as digit strings, so a long one
 * cannot overflow.
 */
#include "features/home/records/message_records_page.h"

#include "core/common/value_converters.h"

#include <algorithm>

namespace {

// A decimal integer of any length, kept as its digits so that no width limits it.
struct Integer
{
    bool negative = false;
    QString digits; // without leading zeros; "" is zero
};

std::optional<Integer> parseInteger(const QString &piece)
{
    const QString text = trimmedText(piece);
    qsizetype at = 0;
    Integer integer;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        integer.negative = text[0] == u'-';
        at = 1;
    }
    // An empty text or a lone sign is not a number.
    if (at == text.size())
        return std::nullopt;
    for (qsizetype i = at; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    while (at < text.size() && text[at] == u'0')
        ++at;
    integer.digits = text.sliced(at);
    // A text of zeros leaves no digits; clearing the sign makes "-0" equal to "0".
    if (integer.digits.isEmpty())
        integer.negative = false;
    return integer;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

int compareIntegers(const Integer &a, const Integer &b)
{
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    // Without leading zeros the longer number is the larger, so "1000" beats "999"; only equal
    // lengths need their digits compared as text.
    int magnitude = sign(int(a.digits.size() - b.digits.size()));
    if (magnitude == 0)
        magnitude = sign(a.digits.compare(b.digits));
    // Between two negatives the larger magnitude is the smaller number.
    return a.negative ? -magnitude : magnitude;
}

// The order is the priority: an empty "list" still hides a filled "data".
const QList<const char *> containerKeys{"list", "records", "items", "messages", "data"};

const Json &firstContained(const Json &object)
{
    // The function returns a reference, so the null value for "nothing found" has to outlive the
    // call.
    static const Json none;
    for (const char *key : containerKeys) {
        const auto it = object.find(key);
        if (it != object.end() && !it->is_null())
            return *it;
    }
    return none;
}

bool isMessageObject(const Json &value)
{
    if (value.contains("uid") || value.contains("message") || value.contains("msg"))
        return true;
    const auto data = value.find("data");
    return data != value.end() && data->is_object() && (data->contains("message") || data->contains("msg"));
}

void readMessages(QList<MessageRecord> &records, const Json &value);

void readMessage(QList<MessageRecord> &records, const Json &value, const std::optional<QString> &fallbackId)
{
    if (value.is_array()) {
        // A stream entry: the identifier, then the message's fields.
        if (value.size() >= 2) {
            // An entry whose first element is no usable text keeps the identifier handed down from
            // outside, if any. Elements after the second are ignored.
            const std::optional<QString> entryId = nonEmptyString(value[0]);
            readMessage(records, value[1], entryId ? entryId : fallbackId);
        }
        return;
    }
    // Plain values, such as a number among keyed messages, add no record.
    if (!value.is_object())
        return;
    // This test has to come before the container lookup, since "data" is also a container key: a
    // message with its body there would be opened as a container and lose its outer identifier.
    if (isMessageObject(value)) {
        if (fallbackId && !value.contains("id") && !value.contains("msg_id")) {
            // The identifier is written into a copy, so the input stays unchanged and fromJson
            // reads it like the message's own; there it outranks one inside "data".
            Json copy = value;
            copy["id"] = JsonText::toStd(*fallbackId);
            records.append(MessageRecord::fromJson(copy));
        } else {
            records.append(MessageRecord::fromJson(value));
        }
        return;
    }
    if (const Json &inner = firstContained(value); !inner.is_null()) {
        readMessages(records, inner);
        return;
    }
    // An object keyed by identifiers.
    for (const auto &[key, entry] : value.items()) {
        // A blank key gives no identifier instead of an empty one.
        const QString id = trimmedText(JsonText::toQString(key));
        readMessage(records, entry, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    }
}

void readMessages(QList<MessageRecord> &records, const Json &value)
{
    if (!value.is_array()) {
        readMessage(records, value, std::nullopt);
        return;
    }
    for (const Json &element : value)
        readMessage(records, element, std::nullopt);
}

} // namespace

MessageRecordsPage MessageRecordsPage::fromData(const Json &data)
{
    const Json &obj = asMap(data);
    QList<MessageRecord> records;
    if (data.is_array()) {
        readMessages(records, data);
    } else {
        const Json &inner = firstContained(obj);
        // Without a container the object itself is read, as a single message or as an object keyed
        // by identifiers.
        readMessages(records, inner.is_null() ? obj : inner);
    }

    // Sorting is all or nothing: one record without an identifier leaves the whole page in the
    // delivered order. The sort is stable, so records with equal identifiers keep their order too.
    const bool allIdentified = std::all_of(records.cbegin(), records.cend(),
                                           [](const MessageRecord &record) { return !record.id().isEmpty(); });
    if (!records.isEmpty() && allIdentified) {
        std::stable_sort(records.begin(), records.end(), [](const MessageRecord &a, const MessageRecord &b) {
            return compareMessageIds(a.id(), b.id()) < 0;
        });
    }

    std::optional<QString> nextCursor = nonEmptyString(pick(obj, {"next_msg_id", "next_cursor", "last_id", "cursor"}));
    if (!nextCursor)
        nextCursor = oldestMessageId(records);
    // Without a flag from the service, a page with messages and a cursor is taken to have a
    // successor, while an empty page ends the paging even if it carries a cursor.
    const bool hasMore =
        asBool(pick(obj, {"has_more", "hasMore", "more"})).value_or(!records.isEmpty() && nextCursor.has_value());
    return MessageRecordsPage(std::move(records), std::move(nextCursor), hasMore);
}

int compareMessageIds(const QString &a, const QString &b)
{
    const QStringList piecesA = a.split(u'-');
    const QStringList piecesB = b.split(u'-');
    const std::optional<Integer> firstA = parseInteger(piecesA[0]);
    const std::optional<Integer> firstB = parseInteger(piecesB[0]);
    // Numbers decide first: "5-2" comes before "5-10", because 5 equals 5 and 2 is less than 10,
    // though as texts they would sort the other way round.
    if (firstA && firstB) {
        if (const int order = compareIntegers(*firstA, *firstB))
            return order;
        if (piecesA.size() >= 2 && piecesB.size() >= 2) {
            const std::optional<Integer> secondA = parseInteger(piecesA[1]);
            const std::optional<Integer> secondB = parseInteger(piecesB[1]);
            if (secondA && secondB)
                return compareIntegers(*secondA, *secondB);
        }
    }
    // Also reached when the leading numbers are equal but a sequence number is missing or
    // unreadable, as with "5" and "5-1".
    return sign(a.compare(b));
}

// Scans all records instead of taking the front one, because a page with a missing identifier is
// not sorted.
std::optional<QString> oldestMessageId(const QList<MessageRecord> &records)
{
    std::optional<QString> oldest;
    for (const MessageRecord &record : records) {
        if (!record.id().isEmpty() && (!oldest || compareMessageIds(record.id(), *oldest) < 0))
            oldest = record.id();
    }
    return oldest;
}
