/*
 * Converts a video part between JSON and a value while keeping the keys it has no field for.
 * fromJson sorts the entries into known fields and m_extra, and toJson starts from m_extra and
 * lays the fields over it.
 */
#include "features/home/records/submission_video_part.h"

#include "core/common/value_converters.h"

#include <array>
#include <string_view>

namespace {

// Has to match the keys fromJson reads into fields: a key listed here without a field would be
// skipped by the m_extra loop and lost on writing.
constexpr std::array<std::string_view, 4> knownKeys = {"type", "content", "title", "meta"};

bool isKnownKey(const std::string &key)
{
    for (std::string_view known : knownKeys) {
        if (key == known)
            return true;
    }
    return false;
}

const Json &valueOf(const Json &object, const char *key)
{
    // Static, so the returned reference stays valid after the call; find is used because
    // operator[] on a const object needs the key to exist.
    static const Json missing;
    const auto it = object.find(key);
    return it != object.end() ? *it : missing;
}

} // namespace

SubmissionVideoPart::SubmissionVideoPart()
    : m_type(QStringLiteral("direct")), m_meta(Json::object()), m_extra(Json::object())
{
}

SubmissionVideoPart SubmissionVideoPart::fromJson(const Json &json)
{
    const Json &part = asMap(json);
    SubmissionVideoPart read;
    read.m_type = asText(valueOf(part, "type"), QStringLiteral("direct"));
    // Kept as raw JSON, so a number is written back as a number and not as text.
    read.m_content = valueOf(part, "content");
    read.m_title = asText(valueOf(part, "title"));
    // Any other shape leaves the constructor's empty object, which keeps meta() an object.
    if (const Json &meta = valueOf(part, "meta"); meta.is_object())
        read.m_meta = meta;
    for (const auto &[key, value] : part.items()) {
        if (!isKnownKey(key))
            read.m_extra[key] = value;
    }
    return read;
}

SubmissionVideoPart SubmissionVideoPart::direct(qint64 mediaId, QString title)
{
    SubmissionVideoPart part;
    part.m_content = mediaId;
    part.m_title = std::move(title);
    return part;
}

Json SubmissionVideoPart::toJson() const
{
    Json part = m_extra;
    part["type"] = JsonText::toStd(m_type);
    part["content"] = m_content;
    part["title"] = JsonText::toStd(m_title);
    if (!m_meta.empty())
        part["meta"] = m_meta;
    return part;
}
