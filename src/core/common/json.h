#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Every JSON of the service and on disk goes through ordered_json: readers depend on key order, and it tells
// integers from reals.
using Json = nlohmann::ordered_json;

namespace JsonText {

// Parses UTF-8 JSON; none for a syntax error or malformed UTF-8. Never throws.
std::optional<Json> parse(const QByteArray &bytes);
std::optional<Json> parse(const QString &text);

// Compact text; non-ASCII characters written as themselves, invalid UTF-8 replaced.
QByteArray dumpUtf8(const Json &value);
QString dump(const Json &value);

inline QString toQString(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string toStd(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

} // namespace JsonText
