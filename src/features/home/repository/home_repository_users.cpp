/*
 * Handles member profiles, follows, member search, the blacklist, the signed-in user's own
 * settings, the backpack and level sections. Most of the logic serves the blacklist, whose answer
 * comes in varying shapes: one walk extracts the identifiers and fixes their order, a second
 * collects the profiles already embedded, and getBlacklist looks up the members still without one.
 * The remaining methods build a query or body, await the client and parse response.data or return
 * the response as it is.
 */
#include "features/home/repository/home_repository.h"

#include "core/common/value_converters.h"

#include <QSet>
#include <vector>

namespace {

// Used by getFollowList and getUserBackpack, so a change here affects how both answers are read.
const ListShape listMemberOnly{{"list"}, false};

bool isMember(const UserProfile &profile)
{
    return profile.id() != 0;
}

// Collects the blocked members' identifiers in the order found, each once. The service has sent several
// shapes (bare lists, entries with their member under various keys, maps keyed by identifier); only what
// names a member counts, so an entry's other nested objects (an avatar frame, a badge) are never searched.
class BlacklistIdWalk
{
public:
    // Results gather in m_ids and m_seen, so a second run on the same object would add to the
    // first; blacklistUserIds therefore uses a fresh walk for each call.
    QList<qint64> run(const Json &data)
    {
        visitContainer(data);
        return m_ids;
    }

private:
    // Whether the value is a member identifier; it is recorded when it is.
    bool add(std::optional<qint64> id)
    {
        if (!id || *id <= 0)
            return false;
        // A repeated identifier is not stored again but still returns true, because visitEntry
        // asks whether the entry named someone, not whether the name was new.
        if (!m_seen.contains(*id)) {
            m_seen.insert(*id);
            m_ids.append(*id);
        }
        return true;
    }

    void visitContainer(const Json &value)
    {
        if (value.is_array())
            visitList(value);
        else if (value.is_object())
            visitEntry(value);
    }

    void visitList(const Json &list)
    {
        // Scalars count as bare identifiers and arrays nested directly in the list are passed
        // over: [12, {"uid": 15}, 12] gives 12, 15.
        for (const Json &element : list) {
            if (element.is_object())
                visitEntry(element);
            else if (!element.is_array())
                add(asInt(element));
        }
    }

    void visitEntry(const Json &entry)
    {
        // A nested "user" object comes first, then the keys that name the member directly. The
        // entry's own "id" is read just when neither is there, since it may number the record
        // instead: {"id": 900, "uid": 12} records 12 and not 900.
        const std::optional<qint64> userId = asInt(pick(asMap(pick(entry, {"user"})), {"id", "user_id"}));
        bool named = add(userId);
        const Json &direct = pick(entry, {"black_user_id", "blocked_user_id", "target_user_id", "black_uid", "uid",
                                          "user_id"});
        // add has to stand left of ||. The other way round, an entry already named through "user"
        // would skip the call and lose a second identifier.
        if (!direct.is_null())
            named = add(asInt(direct)) || named;
        else if (!userId)
            named = add(asInt(pick(entry, {"id"}))) || named;

        // An entry can also be a wrapper, such as {"data": {"list": [12]}}, so the walk goes on
        // inside it. Returning afterwards keeps the wrapper's own keys from being read as
        // identifiers.
        const Json &container = pick(entry, {"list", "users", "items", "blacklist", "data"});
        if (!container.is_null()) {
            visitContainer(container);
            return;
        }
        if (named)
            return;
        // A map keyed by identifier, such as {"12": true}.
        for (const auto &[key, value] : entry.items()) {
            // A value of false or 0 counts as not blocked: {"12": true, "15": false, "9": 0}
            // records 12 alone.
            const bool cleared = (value.is_boolean() && !value.get<bool>()) || (value.is_number() && value == 0);
            if (!cleared)
                add(asInt(Json(key)));
        }
    }

    QList<qint64> m_ids;
    QSet<qint64> m_seen;
};

// Gathers the profiles the blacklist answer already carries, recursing through lists and wrappers.
// A "user" object is not read here, so a member named just that way gets an identifier from
// BlacklistIdWalk and is then looked up by getBlacklist. When a member occurs twice, the later
// profile replaces the earlier one.
void collectBlacklistProfiles(const Json &value, QHash<qint64, UserProfile> &profiles)
{
    if (value.is_array()) {
        for (const Json &element : value)
            collectBlacklistProfiles(element, profiles);
        return;
    }
    if (!value.is_object())
        return;
    // A pointer, because a reference could not be switched to the next key. An empty map stands
    // for a missing one, so the first non-empty candidate is used.
    const Json *embedded = &asMap(pick(value, {"black_user_info"}));
    if (embedded->empty())
        embedded = &asMap(pick(value, {"blocked_user_info"}));
    if (embedded->empty())
        embedded = &asMap(pick(value, {"target_user_info"}));
    if (!embedded->empty()) {
        UserProfile profile = UserProfile::fromJson(*embedded);
        if (isMember(profile))
            profiles.insert(profile.id(), std::move(profile));
    }
    const Json &container = pick(value, {"list", "users", "items", "blacklist", "data"});
    if (!container.is_null())
        collectBlacklistProfiles(container, profiles);
}

UserProfile placeholderProfile(qint64 userId)
{
    // For member 12 the name reads "用户 12". Keeping the real identifier means the entry can still
    // be acted on, for instance to unblock the member.
    Json item = Json::object();
    item["id"] = userId;
    item["name"] = JsonText::toStd(QStringLiteral("用户 ") + QString::number(userId));
    return UserProfile::fromJson(item);
}

// A blocked member's profile, or the placeholder when it cannot be had: one failed look-up must not cost the
// whole list.
QCoro::Task<UserProfile> blockedMemberProfile(KelvuApiClient &client, qint64 userId)
{
    // client is held by reference across the wait, so it must outlive the task. Failures of the
    // request or the parsing end in the empty handler and, like a profile with identifier 0, fall
    // through to the placeholder.
    try {
        ApiQuery query;
        query.append({QStringLiteral("id"), userId});
        QCoro::Task<ApiResponse> request = client.get(QStringLiteral("/v1/user/get_user"), std::move(query));
        const ApiResponse response = co_await std::move(request);
        UserProfile profile = UserProfile::fromJson(asMap(response.data));
        if (isMember(profile))
            co_return profile;
    } catch (...) {
    }
    co_return placeholderProfile(userId);
}

} // namespace

// Every request is started in a statement of its own and then awaited: GCC 12 destroys the temporaries of a
// co_await expression twice when the awaited task throws.

QCoro::Task<UserProfile> HomeRepository::getUserProfile(qint64 userId)
{
    ApiQuery profileQuery;
    profileQuery.append({QStringLiteral("id"), checkedMemberId(userId)});
    ApiQuery countQuery;
    countQuery.append({QStringLiteral("user_id"), userId});
    // Both requests are started before either is awaited, so they overlap and the second wait is
    // shortened by the first.
    QCoro::Task<ApiResponse> profileRequest = m_client.get(QStringLiteral("/v1/user/get_user"), std::move(profileQuery));
    QCoro::Task<ApiResponse> countRequest = m_client.get(QStringLiteral("/v1/follow/count"), std::move(countQuery));
    const ApiResponse profileResponse = co_await std::move(profileRequest);
    const ApiResponse countResponse = co_await std::move(countRequest);

    const UserProfile profile = UserProfile::fromJson(profileResponse.data);
    const Json &counts = asMap(countResponse.data);
    // Counts from the follow endpoint win where they can be read: {"fans": 5} alone gives 5 fans
    // and keeps the profile's own number of follows.
    co_return profile.copyWith(asInt(pick(counts, {"fans"})).value_or(profile.fans()),
                               asInt(pick(counts, {"follow"})).value_or(profile.follows()));
}

QCoro::Task<bool> HomeRepository::followStatus(qint64 userId)
{
    ApiQuery query;
    query.append({QStringLiteral("user_id"), checkedMemberId(userId)});
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/follow/status"), std::move(query));
    const ApiResponse response = co_await std::move(request);
    const Json &status = pick(asMap(response.data), {"status"});
    // true, 1 and "1" count as following; a missing status or another value, such as 2, gives
    // false.
    co_return (status.is_boolean() && status.get<bool>()) || (status.is_number() && status == 1)
        || (status.is_string() && status == "1");
}

QCoro::Task<ApiResponse> HomeRepository::setFollow(bool follow, qint64 userId)
{
    Json body = Json::object();
    body["user_id"] = checkedMemberId(userId);
    // Both directions use one endpoint; to follow, the key is left out instead of being set to 0.
    if (!follow)
        body["unfollow"] = 1;
    QCoro::Task<ApiResponse> request = m_client.postJson(QStringLiteral("/v1/follow/follow"), std::move(body));
    co_return co_await std::move(request);
}

QCoro::Task<QList<UserProfile>> HomeRepository::getFollowList(qint64 userId, QString listType, qint64 lastId)
{
    ApiQuery query;
    query.append({QStringLiteral("user_id"), checkedMemberId(userId)});
    query.append({QStringLiteral("last_id"), lastId});
    query.append({QStringLiteral("type"), listType});
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/follow/list"), std::move(query));
    const ApiResponse response = co_await std::move(request);
    co_return readList(response.data, &UserProfile::fromJson, isMember, listMemberOnly);
}

QCoro::Task<QList<ContentPreview>> HomeRepository::getUserVideos(qint64 userId, qint64 cursor)
{
    ApiQuery query;
    query.append({QStringLiteral("user_id"), checkedMemberId(userId)});
    // The cursor travels as "vid" here and as "aid" in getUserArticles.
    query.append({QStringLiteral("vid"), cursor});
    query.append({QStringLiteral("type"), QStringLiteral("pass")});
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/video/user_list"), std::move(query));
    const ApiResponse response = co_await std::move(request);
    co_return toPreviewList(response.data);
}

QCoro::Task<QList<ContentPreview>> HomeRepository::getUserArticles(qint64 userId, qint64 cursor)
{
    ApiQuery query;
    query.append({QStringLiteral("user_id"), checkedMemberId(userId)});
    query.append({QStringLiteral("aid"), cursor});
    query.append({QStringLiteral("type"), QStringLiteral("pass")});
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/article/user_list"), std::move(query));
    const ApiResponse response = co_await std::move(request);
    co_return toPreviewList(response.data);
}

QCoro::Task<SearchResultPage<UserProfile>> HomeRepository::searchUserPage(QString text, int page, int size)
{
    ApiQuery query;
    query.append({QStringLiteral("user"), text});
    query.append({QStringLiteral("page"), page});
    query.append({QStringLiteral("size"), size});
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/search/user"), std::move(query));
    const ApiResponse response = co_await std::move(request);
    co_return SearchResultPage<UserProfile>::fromData(response.data, page, size, &UserProfile::fromJson,
                                                      [](const UserProfile &user) { return user.id() != 0; });
}

QCoro::Task<QList<UserProfile>> HomeRepository::searchUsers(QString text)
{
    // Asks for the first page with ten entries and passes on its items without the paging data.
    QCoro::Task<SearchResultPage<UserProfile>> search = searchUserPage(std::move(text), 1, 10);
    const SearchResultPage<UserProfile> page = co_await std::move(search);
    co_return page.items();
}

QList<qint64> HomeRepository::blacklistUserIds(const Json &data)
{
    return BlacklistIdWalk().run(data);
}

QHash<qint64, UserProfile> HomeRepository::blacklistProfiles(const Json &data)
{
    QHash<qint64, UserProfile> profiles;
    collectBlacklistProfiles(data, profiles);
    return profiles;
}

QCoro::Task<QList<qint64>> HomeRepository::getBlacklistUserIds()
{
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/blacklist/get"));
    const ApiResponse response = co_await std::move(request);
    co_return blacklistUserIds(response.data);
}

QCoro::Task<bool> HomeRepository::isUserBlocked(qint64 userId)
{
    // The returned value is not needed; the call is here for its check, ahead of fetching the
    // list.
    checkedMemberId(userId);
    QCoro::Task<QList<qint64>> request = getBlacklistUserIds();
    const QList<qint64> ids = co_await std::move(request);
    co_return ids.contains(userId);
}

QCoro::Task<QList<UserProfile>> HomeRepository::getBlacklist()
{
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/blacklist/get"));
    const ApiResponse response = co_await std::move(request);
    const QList<qint64> ids = blacklistUserIds(response.data);
    const QHash<qint64, UserProfile> embedded = blacklistProfiles(response.data);

    // Every look-up is under way before the first is awaited.
    std::vector<QCoro::Task<UserProfile>> lookups;
    // Look-ups are stored in the order of ids, just for members without an embedded profile. The
    // loop below repeats the same test and steps the iterator once per look-up, so the two tests
    // must stay alike: with ids 12, 15, 18 and a profile for 15, the look-ups are those of 12 and
    // 18.
    for (const qint64 id : ids) {
        if (!embedded.contains(id))
            lookups.push_back(blockedMemberProfile(m_client, id));
    }
    QList<UserProfile> profiles;
    profiles.reserve(ids.size());
    // Taken after the vector is filled, as push_back may reallocate and invalidate an iterator.
    auto lookup = lookups.begin();
    for (const qint64 id : ids) {
        if (const auto found = embedded.constFind(id); found != embedded.cend()) {
            profiles.append(*found);
            continue;
        }
        profiles.append(co_await std::move(*lookup));
        ++lookup;
    }
    co_return profiles;
}

QCoro::Task<ApiResponse> HomeRepository::setBlocked(bool blocked, qint64 userId)
{
    Json body = Json::object();
    body["user_id"] = checkedMemberId(userId);
    const QString path = blocked ? QStringLiteral("/v1/blacklist/add") : QStringLiteral("/v1/blacklist/delete");
    QCoro::Task<ApiResponse> request = m_client.postJson(path, std::move(body));
    co_return co_await std::move(request);
}

QCoro::Task<> HomeRepository::updateUserAvatar(QString address)
{
    // This and the three setters after it drop the service's answer, so a caller that displays the
    // profile has to bring its own copy up to date.
    Json body = Json::object();
    body["avatar"] = JsonText::toStd(address);
    QCoro::Task<ApiResponse> request = m_client.postJson(QStringLiteral("/v1/user/set_avatar"), std::move(body));
    co_await std::move(request);
}

QCoro::Task<> HomeRepository::updateUserBio(QString text)
{
    Json body = Json::object();
    body["bio"] = JsonText::toStd(text);
    QCoro::Task<ApiResponse> request = m_client.postJson(QStringLiteral("/v1/user/set_bio"), std::move(body));
    co_await std::move(request);
}

QCoro::Task<> HomeRepository::updateUserGender(int gender)
{
    Json body = Json::object();
    body["gender"] = gender;
    QCoro::Task<ApiResponse> request = m_client.postJson(QStringLiteral("/v1/user/set_gender"), std::move(body));
    co_await std::move(request);
}

QCoro::Task<> HomeRepository::updateUserName(QString name)
{
    Json body = Json::object();
    body["name"] = JsonText::toStd(name);
    QCoro::Task<ApiResponse> request = m_client.postJson(QStringLiteral("/v1/user/set_name"), std::move(body));
    co_await std::move(request);
}

QCoro::Task<QList<BackpackItem>> HomeRepository::getUserBackpack()
{
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/user/get_user_backpack"));
    const ApiResponse response = co_await std::move(request);
    // Items with identifier 0 fail the test handed to readList, the same rule isMember sets for
    // profiles.
    co_return readList(response.data, &BackpackItem::fromJson, [](const BackpackItem &item) { return item.id() != 0; },
                       listMemberOnly);
}

QCoro::Task<QList<LevelSection>> HomeRepository::getLevelSections()
{
    QCoro::Task<ApiResponse> request = m_client.get(QStringLiteral("/v1/user/level_section"));
    const ApiResponse response = co_await std::move(request);
    co_return LevelSection::listFromJson(response.data);
}
