#include "core/common/json.h"

namespace {

// Copying, printing and freeing a parsed value recurse once per level; a hostile reply nested a few hundred
// thousand levels deep would overflow the stack there. No reply of the services comes near this.
constexpr int maxDepth = 512;

bool nestedTooDeep(const QByteArray &bytes)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0, size = bytes.size(); i < size; ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

namespace JsonText {

std::optional<Json> parse(const QByteArray &bytes)
{
    // nlohmann rejects malformed UTF-8 inside strings, so strict decoding comes with the parse; a byte-order
    // mark is not JSON white space and is refused like any other stray character.
    if (bytes.startsWith("\xEF\xBB\xBF") || nestedTooDeep(bytes))
        return std::nullopt;
    Json value = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<Json> parse(const QString &text)
{
    return parse(text.toUtf8());
}

QByteArray dumpUtf8(const Json &value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString dump(const Json &value)
{
    return QString::fromUtf8(dumpUtf8(value));
}

} // namespace JsonText
