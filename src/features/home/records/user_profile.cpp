/*
 * Reads a member's profile from a reply that may wrap it in "user" and may keep some fields in a
 * nested "info". fromJson settles on one item object, then fills Fields from it with "info" as the
 * second source and the badges as the last source for the level. The finished value is not
 * changed: copyWith returns a new profile with other counts.
 */
#include "features/home/records/user_profile.h"

#include "features/home/rich_text/rich_text.h"
#include "core/common/value_converters.h"

namespace {

const Json &orElse(const Json &first, const Json &second)
{
    return first.is_null() ? second : first;
}

// Gives orElse a null with static lifetime, so a reference to it can be held safely.
const Json &nullJson()
{
    static const Json value;
    return value;
}

// Members without a level field carry it as a badge numbered 1 to 10.
std::optional<qint64> levelFromBadges(const Json &badges)
{
    if (!badges.is_array())
        return std::nullopt;
    for (const Json &badge : badges) {
        // An entry may be an object or a bare number, and the first one in range wins: [12,
        // {"badge_id": 4}, 6] gives 4.
        const std::optional<qint64> level = asInt(badge.is_object() ? pick(badge, {"badge_id", "id"}) : badge);
        if (level && *level >= 1 && *level <= 10)
            return level;
    }
    return std::nullopt;
}

} // namespace

UserProfile UserProfile::fromJson(const Json &json)
{
    const Json &outer = asMap(json);
    const Json &wrapped = asMap(pick(outer, {"user"}));
    // An empty or missing "user" means the fields stand directly on the outer object.
    const Json &item = wrapped.empty() ? outer : wrapped;
    const Json &info = asMap(pick(item, {"info"}));
    // Either an object whose "image" holds the picture or the picture value itself; both are
    // handled below.
    const Json &frame = pick(item, {"avatar_frame"});

    Fields fields;
    fields.id = asInt(pick(item, {"id", "user_id"})).value_or(0);
    fields.name = asText(pick(item, {"name", "username"}), QStringLiteral("Kelvu 用户"));
    fields.avatar = coverUrl(pick(item, {"avatar", "face"}));
    fields.avatarFrame = coverUrl(frame.is_object() ? pick(frame, {"image"}) : frame);
    fields.banner = coverUrl(pick(item, {"banner_image", "banner"}));
    // A plain-text "info" stands for the bio; an object "info" holds further fields.
    const Json &infoText = pick(item, {"info"}).is_string() ? pick(item, {"info"}) : nullJson();
    // The "info" text is used only when the bio keys give null, so an empty bio stays empty
    // instead of being replaced by it.
    fields.bio = toPlainText(asText(orElse(pick(item, {"bio", "signature"}), infoText)));
    fields.gender = asText(orElse(pick(item, {"gender"}), pick(info, {"gender"})));
    fields.levelId = asInt(orElse(pick(item, {"level_id"}), pick(info, {"level_id"})));
    // Badges are searched only when neither level field gave a number. The 1 to 10 range applies
    // to badges alone, so a level_id of 12 is kept.
    if (!fields.levelId)
        fields.levelId = levelFromBadges(pick(item, {"badges"}));
    // Stays empty when missing, so QML can tell an unknown value from 0; the counts below fall
    // back to 0.
    fields.exp = asInt(orElse(pick(item, {"exp", "experience"}), pick(info, {"exp"})));
    fields.fans = asInt(orElse(pick(item, {"fans", "fans_count"}), pick(info, {"fans"}))).value_or(0);
    fields.follows =
        asInt(orElse(pick(item, {"follows", "follow_count", "following"}), pick(info, {"follows"}))).value_or(0);
    fields.totalLikes =
        asInt(orElse(pick(item, {"total_likes_count"}), pick(info, {"total_likes_count"}))).value_or(0);
    return UserProfile(std::move(fields));
}

UserProfile UserProfile::copyWith(qint64 fans, qint64 follows) const
{
    // Works on a copy, so this profile keeps its counts and the other fields carry over unchanged.
    Fields fields = m_fields;
    fields.fans = fans;
    fields.follows = follows;
    return UserProfile(std::move(fields));
}

QVariant UserProfile::levelIdValue() const
{
    return m_fields.levelId ? QVariant::fromValue(*m_fields.levelId) : QVariant();
}

QVariant UserProfile::expValue() const
{
    // An experience of 0 is still passed on as 0; only an empty optional becomes an invalid
    // QVariant.
    return m_fields.exp ? QVariant::fromValue(*m_fields.exp) : QVariant();
}
