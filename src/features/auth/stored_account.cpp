/*
 * Converts a saved account between its stored JSON entry, the plain struct and the signed-in
 * session. Reading goes field by field, so a bad value affects its own field and not the entry;
 * writing leaves out the optional fields that are unset, which keeps unknown apart from zero. The
 * session carries no time of use, so fromSession takes it from the clock and toSession drops it.
 */
#include "features/auth/stored_account.h"

#include "features/auth/auth_values.h"
#include "core/common/value_converters.h"

#include <QHashFunctions>
#include <cmath>

namespace {

// Instants are defined within this many milliseconds of the epoch.
constexpr double maxInstantMsecs = 8'640'000'000'000'000.0;

const Json &field(const Json &object, const char *key)
{
    return pick(object, {key});
}

// Only a number of milliseconds counts; a time outside the representable range is no time.
std::optional<QDateTime> lastUse(const Json &value)
{
    if (!value.is_number())
        return std::nullopt;
    // Rounds down, also before the epoch: 1500.7 becomes 1500 and -0.5 becomes -1.
    const double msecs = std::floor(value.get<double>());
    // Has to come before the cast below, since converting a double that qint64 cannot hold is
    // undefined. It also turns away unsigned integers too large for qint64.
    if (!std::isfinite(msecs) || std::abs(msecs) > maxInstantMsecs)
        return std::nullopt;
    if (value.is_number_integer())
        return QDateTime::fromMSecsSinceEpoch(value.get<qint64>(), Qt::LocalTime);
    return QDateTime::fromMSecsSinceEpoch(qint64(msecs), Qt::LocalTime);
}

} // namespace

StoredAccount StoredAccount::fromJson(const Json &object)
{
    StoredAccount account;
    account.accessToken = asText(field(object, "access_token"));
    account.userId = AuthValues::integer(field(object, "user_id"));
    // The only text field here with a fallback of its own, so an entry without a name still has
    // something to show.
    account.name = asText(field(object, "name"), defaultName());
    account.avatar = asText(field(object, "avatar"));
    account.levelId = AuthValues::integer(field(object, "level_id"));
    account.exp = AuthValues::integer(field(object, "exp"));
    account.nekoCoin = AuthValues::real(field(object, "neko_coin"));
    account.lastUsedAt = lastUse(field(object, "last_used_at"));
    return account;
}

Json StoredAccount::toJson() const
{
    Json object = Json::object();
    object["access_token"] = JsonText::toStd(accessToken);
    // An unset id leaves no key at all instead of a null or a 0 that could pass for a real id.
    if (userId)
        object["user_id"] = *userId;
    object["name"] = JsonText::toStd(name);
    object["avatar"] = JsonText::toStd(avatar);
    if (levelId)
        object["level_id"] = *levelId;
    if (exp)
        object["exp"] = *exp;
    if (nekoCoin)
        object["neko_coin"] = *nekoCoin;
    if (lastUsedAt)
        object["last_used_at"] = lastUsedAt->toMSecsSinceEpoch();
    return object;
}

StoredAccount StoredAccount::fromSession(const UserSession &session, const Clock &clock)
{
    StoredAccount account;
    account.accessToken = session.accessToken;
    account.userId = session.userId;
    account.name = session.name;
    account.avatar = session.avatarUrl;
    account.levelId = session.levelId;
    account.exp = session.exp;
    account.nekoCoin = session.nekoCoin;
    // The clock is a parameter, so a caller can fix the time that gets saved.
    account.lastUsedAt = QDateTime::fromMSecsSinceEpoch(clock.nowMsecsSinceEpoch(), Qt::LocalTime);
    return account;
}

UserSession StoredAccount::toSession() const
{
    UserSession session;
    session.accessToken = accessToken;
    session.userId = userId;
    session.name = name;
    session.avatarUrl = avatar;
    session.levelId = levelId;
    session.exp = exp;
    session.nekoCoin = nekoCoin;
    return session;
}

QString StoredAccount::keyFor(std::optional<qint64> userId, const QString &token)
{
    // The id wins over the token, so an account keeps its key when its token changes: id 42 gives
    // "u42" with either token. An account saved without an id changes its key once the id is
    // known.
    if (userId)
        return QStringLiteral("u") + QString::number(*userId);
    // The hash is written in hexadecimal, and the prefix keeps it apart from ids: hash 0x10 gives
    // "t10", user 10 gives "u10".
    return QStringLiteral("t") + QString::number(qHash(token), 16);
}

QVariant StoredAccount::userIdValue() const
{
    return AuthValues::orNull(userId);
}

QVariant StoredAccount::levelIdValue() const
{
    return AuthValues::orNull(levelId);
}

QVariant StoredAccount::expValue() const
{
    return AuthValues::orNull(exp);
}

QVariant StoredAccount::nekoCoinValue() const
{
    return AuthValues::orNull(nekoCoin);
}
