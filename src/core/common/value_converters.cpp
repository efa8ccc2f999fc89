/*
 * Turns loosely typed JSON from the service into Qt values: numbers, texts, dates, tags and
 * picture addresses. The readers look at the JSON kind first and hand strings to the parsers
 * above, so a number and its text form mostly come out alike. What can't be read gives an empty
 * optional, an empty list or one of three shared constants, so callers can chain lookups without
 * testing for null. References returned by the lookups point into the caller's JSON or at those
 * constants, so the JSON passed in must outlive them.
 */
#include "core/common/value_converters.h"

#include "core/network/service_config.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace {

// Gives pick something to refer to when no key matches. It is built on first use and lives until
// the program ends, so the reference stays good without an owner.
const Json &nullJson()
{
    static const Json value;
    return value;
}

const Json &emptyObject()
{
    static const Json value = Json::object();
    return value;
}

const Json &emptyArray()
{
    static const Json value = Json::array();
    return value;
}

// Instants are defined within this many milliseconds of the epoch.
constexpr qint64 maxInstantMsecs = 8'640'000'000'000'000LL;
// Up to this a number counts as seconds, above it as milliseconds.
constexpr qint64 secondsLimit = 100'000'000'000LL;

// Drops the fraction toward zero: 3.9 gives 3 and -3.9 gives -3.
std::optional<qint64> truncatedReal(double value)
{
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (!std::isfinite(value))
        return std::nullopt;
    const double truncated = std::trunc(value);
    // From 2^53 on a real no longer holds every integer, so its integer part is not the one written: a JSON
    // integer past 64 bits arrives as such a real (-9223372036854775809 as -2^63), and an id read from it
    // would name someone else.
    constexpr double exactLimit = 9007199254740992.0;
    if (truncated >= exactLimit || truncated <= -exactLimit)
        return std::nullopt;
    return qint64(truncated);
}

// Accepts decimal or 0x digits with an optional sign, and nothing around them: "-0x10" gives -16,
// while "12.0" gives none. Callers trim first.
std::optional<qint64> parseIntegerText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)(?:0[xX]([0-9a-fA-F]+)|([0-9]+))$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.capturedView(1) == u"-";
    bool ok = false;
    const bool hex = match.capturedLength(2) > 0;
    const quint64 magnitude = hex ? match.capturedView(2).toULongLong(&ok, 16)
                                  : match.capturedView(3).toULongLong(&ok, 10);
    // Digits that pass the pattern can still exceed 64 bits; toULongLong reports that through ok.
    if (!ok)
        return std::nullopt;
    if (negative) {
        // The negative range reaches one further than the positive: a magnitude of
        // 9223372036854775808 is allowed here and refused below. Subtracting from zero as unsigned
        // avoids the overflow that negating it as qint64 would cause.
        if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
            return std::nullopt;
        return qint64(0 - magnitude);
    }
    if (magnitude > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(magnitude);
}

std::optional<double> parseRealText(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    static const QRegularExpression special(QStringLiteral("^([+-]?)(NaN|Infinity)$"));
    if (const QRegularExpressionMatch match = special.match(text); match.hasMatch()) {
        if (match.capturedView(2) == u"NaN")
            return std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        return match.capturedView(1) == u"-" ? -infinity : infinity;
    }
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // toDouble refuses overflow; a decimal text that overflows is infinity, as the parse defines it.
    if (!ok) {
        return text.startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();
    }
    return value;
}

// ISO 8601 calendar date-time: year of four to six digits, month, day, optional time and zone. A text of
// that shape whose parts are out of range is no date at all (an invalid datetime), rather than a number.
std::optional<QDateTime> parseIsoDateTime(QString text)
{
    // Nine or more digits are an epoch time, never a year of six digits with month and day.
    static const QRegularExpression longNumber(QStringLiteral("^[+-]?[0-9]{9,}$"));
    // The date pattern would otherwise take ten digits such as 1700000000 as year 170000, month
    // 00, day 00, and report an invalid date instead of leaving the text to be read as a number.
    if (longNumber.match(text).hasMatch())
        return std::nullopt;

    // Only the first blank becomes the T, so in "2024-01-15 10:00:00 +08:00" the blank before the
    // zone stays, and the pattern allows for it.
    const qsizetype blank = text.indexOf(u' ');
    if (blank >= 0)
        text[blank] = u'T';

    static const QRegularExpression pattern(QStringLiteral(
        "^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"
        "(?:T([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
        "( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
    // The result has three outcomes: none when the text lacks the shape, an invalid QDateTime when
    // the shape fits but a part is out of range, and a valid local time. asDateTime relies on the
    // difference between the first two.
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const int year = m.capturedView(1).toInt();
    const int month = m.capturedView(2).toInt();
    const int day = m.capturedView(3).toInt();
    const int hour = m.capturedLength(4) ? m.capturedView(4).toInt() : 0;
    const int minute = m.capturedLength(5) ? m.capturedView(5).toInt() : 0;
    const int second = m.capturedLength(6) ? m.capturedView(6).toInt() : 0;
    int msec = 0;
    // Padding and cutting to three digits turns any fraction into milliseconds: "5" becomes "500",
    // and "123456" becomes "123", cut rather than rounded.
    if (m.capturedLength(7)) {
        const QString digits = (m.captured(7) + QStringLiteral("00")).left(3);
        msec = digits.toInt();
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    // Out-of-range parts are no date (the service never means "the 32nd" as "the 1st of next month").
    if (!date.isValid() || !time.isValid() || date.month() != month || date.day() != day)
        return QDateTime();

    // Without a zone the text is taken as local time, a bare date as local midnight.
    if (m.capturedLength(8) == 0)
        return QDateTime(date, time, Qt::LocalTime);

    // Stays zero for Z. For "+08:00" it is 28800, and subtracting it turns 12:00 into 04:00 UTC.
    int offsetSeconds = 0;
    if (m.capturedLength(9)) {
        const int hours = m.capturedView(10).toInt();
        const int minutes = m.capturedLength(11) ? m.capturedView(11).toInt() : 0;
        if (minutes > 59)
            return QDateTime();
        offsetSeconds = (hours * 3600 + minutes * 60) * (m.capturedView(9) == u"-" ? -1 : 1);
    }
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    if (!utc.isValid())
        return QDateTime();
    return utc.toLocalTime();
}

QString realText(double value)
{
    // nlohmann writes the shortest text that reads back, with ".0" for integral values.
    return JsonText::dump(Json(value));
}

} // namespace

// Works on single UTF-16 units, which suffices because every listed character fits in one. The
// zero-width space U+200B is not listed and so is kept.
bool isTrimmedSpace(char16_t c)
{
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000 || c == 0xFEFF;
}

QString trimmedText(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedSpace(text[begin].unicode()))
        ++begin;
    // The end > begin test stops a text of blanks alone at an empty range, so the slice below has
    // length zero.
    while (end > begin && isTrimmedSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin).toString();
}

// The order of the keys is their priority. A member holding null is passed over like a missing
// one, but an empty string or a zero is a value and ends the search.
const Json &pick(const Json &object, std::initializer_list<const char *> keys)
{
    if (!object.is_object())
        return nullJson();
    for (const char *key : keys) {
        const auto it = object.find(key);
        if (it != object.end() && !it->is_null())
            return *it;
    }
    return nullJson();
}

// The fallback stands in for null only; an empty string comes back empty. Arrays and objects come
// back as compact JSON text.
QString asText(const Json &value, const QString &fallback)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return fallback;
    case Json::value_t::string:
        return JsonText::toQString(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return realText(value.get<double>());
    default:
        return JsonText::dump(value);
    }
}

// A real loses its fraction, but a text must be a whole integer: 3.7 gives 3, while "3.7" gives
// none.
std::optional<qint64> asInt(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<qint64>();
    case Json::value_t::number_unsigned: {
        const quint64 magnitude = value.get<quint64>();
        // Above this the cast would turn the number negative.
        if (magnitude > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(magnitude);
    }
    case Json::value_t::number_float:
        return truncatedReal(value.get<double>());
    case Json::value_t::string:
        return parseIntegerText(trimmedText(asText(value)));
    default:
        return std::nullopt;
    }
}

// Integers beyond 2^53 may be rounded to the nearest double.
std::optional<double> asDouble(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return double(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return double(value.get<quint64>());
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return parseRealText(trimmedText(asText(value)));
    default:
        return std::nullopt;
    }
}

// Any number but zero is true, so 2 gives true, while the text "2" gives none: texts count only as
// true, false, 1 or 0, in any letter case.
std::optional<bool> asBool(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0.0;
    if (value.is_null())
        return std::nullopt;
    const QString text = trimmedText(asText(value)).toLower();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return std::nullopt;
}

std::optional<QDateTime> asDateTime(const Json &value)
{
    if (value.is_string()) {
        if (std::optional<QDateTime> parsed = parseIsoDateTime(asText(value))) {
            // A date with impossible parts ends here. Going on, "20241301" (month 13) would be
            // read as a count of seconds.
            if (!parsed->isValid())
                return std::nullopt;
            return parsed;
        }
    }
    const std::optional<qint64> number = asInt(value);
    // Zero and negative numbers mean no time, not an instant at or before 1970.
    if (!number || *number <= 0)
        return std::nullopt;
    // 1700000000 is multiplied to 1700000000000, which itself exceeds the limit and would be kept
    // as it is. Only numbers up to the limit are multiplied, so the product cannot overflow.
    const qint64 msecs = *number <= secondsLimit ? *number * 1000 : *number;
    if (msecs > maxInstantMsecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
}

// Unlike asDateTime, never falls back to an epoch number: "1700000000" gives none.
std::optional<QDateTime> isoDateTime(const QString &text)
{
    std::optional<QDateTime> parsed = parseIsoDateTime(text);
    if (!parsed || !parsed->isValid())
        return std::nullopt;
    return parsed;
}

// Returns the value itself, not a copy, or the shared empty object.
const Json &asMap(const Json &value)
{
    return value.is_object() ? value : emptyObject();
}

// Numbers and booleans count too, through their text form; only null and blank text give none.
std::optional<QString> nonEmptyString(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    QString text = trimmedText(asText(value));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// A number, or text that reads as one, is taken as the type itself. Otherwise "video" anywhere in
// the text, in any letter case, gives 1, and the rest gives 0.
int asResourceType(const Json &value)
{
    if (const std::optional<qint64> number = asInt(value))
        return int(*number);
    return asText(value).toLower().contains(u"video") ? 1 : 0;
}

// A string is split at commas and trimmed, so "a, b,,c" gives a, b and c. Array elements are taken
// whole, without splitting or trimming; elements that are neither strings nor objects leave the
// tag empty and are dropped.
QStringList toTags(const Json &value)
{
    QStringList tags;
    if (value.is_string()) {
        const QStringList pieces = asText(value).split(u',');
        for (const QString &piece : pieces) {
            const QString tag = trimmedText(piece);
            if (!tag.isEmpty())
                tags.append(tag);
        }
        return tags;
    }
    if (!value.is_array())
        return tags;
    for (const Json &element : value) {
        QString tag;
        if (element.is_string())
            tag = asText(element);
        else if (element.is_object())
            tag = asText(pick(element, {"name", "title"}));
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

QString coverUrl(const QString &address)
{
    const QString text = trimmedText(address);
    if (text.isEmpty())
        return text;
    // Must come before the single-slash test, which would match too and put the CDN base in front
    // of a host name.
    if (text.startsWith(u"//"))
        return QStringLiteral("https:") + text;
    const QString &cdnBase = ServiceConfig::current().cdnBase;
    if (text.startsWith(u'/'))
        return cdnBase + text;
    // This form has no leading slash, so one is added between base and path.
    if (text.startsWith(u"static/"))
        return cdnBase + u'/' + text;
    return text;
}

QString coverUrl(const Json &value)
{
    return coverUrl(asText(value));
}

// Takes an array, a single address, or a string that itself holds a JSON array. Order and
// duplicates are kept, empty addresses dropped.
QStringList feedImages(const Json &value)
{
    QStringList images;
    if (value.is_string()) {
        const QString text = trimmedText(asText(value));
        if (text.isEmpty())
            return images;
        if (!text.startsWith(u'['))
            return {coverUrl(text)};
        const std::optional<Json> parsed = JsonText::parse(text);
        if (!parsed || !parsed->is_array())
            return images;
        // Recurses once at most: the parsed value is known to be an array, and strings inside it
        // are read as addresses, not parsed again.
        return feedImages(*parsed);
    }
    if (!value.is_array())
        return images;
    for (const Json &element : value) {
        QString address;
        if (element.is_string())
            address = coverUrl(element);
        else if (element.is_object())
            address = coverUrl(pick(element, {"url", "src", "image"}));
        if (!address.isEmpty())
            images.append(address);
    }
    return images;
}

// Finds the list in a reply: the reply itself if the shape allows a bare array, else the first
// listed member that holds an array. Members of another kind are passed over, so the result can be
// iterated without a check.
const Json &listArray(const Json &data, const ListShape &shape)
{
    if (data.is_array())
        return shape.bareArray ? data : emptyArray();
    if (!data.is_object())
        return emptyArray();
    for (const char *member : shape.members) {
        const auto it = data.find(member);
        if (it != data.end() && it->is_array())
            return *it;
    }
    return emptyArray();
}
