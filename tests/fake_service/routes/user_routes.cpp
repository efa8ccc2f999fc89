/*
 * Loads the member seed and the home seed into one UserState, then three installers register the
 * profile, follow and blacklist handlers that share it. Follow relations are stored only as pairs,
 * and the counts in a profile are computed from them for each reply, so a follow or unfollow shows
 * at once in profiles, search results and lists. Several handlers keep a reference to the
 * FakeService to ask it who is calling, so the service has to outlive them.
 */
#include "fake_service/fake_service.h"
#include "core/common/value_converters.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <memory>

// The demo members: profiles, follow relations, published works, the user search, the signed-in member's
// blacklist (one entry with its profile embedded, one without), profile edits, backpack and the level table.
// The signed-in member is the one whose token is sent, the seed's "me" for a request without one the login
// routes issued; the blacklist and backpack are the seed's, whoever asks.

namespace {

// Both sizes are fixed; unlike the search, the follow and works lists take no size from the
// request.
constexpr int followPageSize = 10;
constexpr int worksPageSize = 10;

// Seed addresses name the service as "{base}" so they follow whatever port it listens on.
Json seedWithBase(const QString &name, const QUrl &base)
{
    // Replacing in the dumped text reaches addresses at any depth of the seed. The result is
    // parsed back and dereferenced unchecked, so the base address must leave the text valid JSON.
    QString text = JsonText::dump(loadSeed(name));
    text.replace(QStringLiteral("{base}"), base.toString());
    return *JsonText::parse(text);
}

// Gives 0 when the id is missing or cannot be read as an integer.
qint64 idOf(const Json &item)
{
    return asInt(pick(item, {"id"})).value_or(0);
}

// The data behind all member calls. loadState fills it once, and the handlers then change members,
// follows and blacklist in place.
struct UserState
{
    qint64 me = 0;
    // QHash has no order, so this list supplies the one that search and the follow list page
    // through. A member must be added here and to members together.
    QList<qint64> memberIds; // ascending
    QHash<qint64, Json> members;
    // As a set it holds a pair once, so following twice does not raise a count.
    QSet<QPair<qint64, qint64>> follows; // (follower, followed)
    QList<Json> blacklist;
    qint64 nextBlacklistEntry = 1;
    Json backpack;
    Json levelSections;
    QList<Json> works;

    // Walks all pairs on each call, as does followsOf; no count is stored that could drift from
    // the pairs.
    qint64 fansOf(qint64 id) const
    {
        return std::count_if(follows.cbegin(), follows.cend(), [id](const auto &pair) { return pair.second == id; });
    }
    qint64 followsOf(qint64 id) const
    {
        return std::count_if(follows.cbegin(), follows.cend(), [id](const auto &pair) { return pair.first == id; });
    }

    // The profile with its counts, as the service reports a member.
    Json profile(qint64 id) const
    {
        // Works on a copy, so the counts never enter the stored member, and they override any fans
        // or follows in the seed.
        Json member = members.value(id);
        member["fans"] = fansOf(id);
        member["follows"] = followsOf(id);
        return member;
    }
};

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Json bodyOf(const FakeRequest &request)
{
    return request.jsonBody().value_or(Json::object());
}

// A missing or unreadable value gives 0, which the works lists take as no cursor.
qint64 queryId(const FakeRequest &request, const QString &key)
{
    return request.queryValue(key).toLongLong();
}

FakeReply noSuchMember()
{
    return FakeReply::failure(404, QStringLiteral("用户不存在"));
}

// The authors of the home tab's videos and articles are members too, their works those videos and articles, so
// that a card's author opens a filled profile.
void addHomeAuthors(UserState &state, const QUrl &base)
{
    // Has to run after the member seed is loaded, so that the check below can see who is already
    // there.
    const Json home = loadSeed(QStringLiteral("home_content.json"));
    const QString root = base.toString();
    for (const Json &user : home["users"]) {
        const qint64 id = idOf(user);
        // A member of the user seed keeps that fuller profile, and its id does not enter memberIds
        // a second time.
        if (state.members.contains(id))
            continue;
        Json member = Json::object();
        member["id"] = id;
        member["name"] = pick(user, {"name"});
        member["avatar"] = JsonText::toStd(root + QStringLiteral("/static/avatar/%1.png").arg(id));
        member["bio"] = pick(user, {"sign"});
        // Fixed figures, the same for each author added here.
        member["level_id"] = 3;
        member["exp"] = 1200;
        member["total_likes_count"] = 0;
        state.members.insert(id, member);
        state.memberIds.append(id);
    }
    // Sorted again because the new ids were appended behind the ones that loadState had sorted.
    std::sort(state.memberIds.begin(), state.memberIds.end());
    // The type numbers are the ones the works handlers filter on: 1 for videos, 0 for articles.
    for (const auto &[kind, type] : {std::pair{"videos", 1}, std::pair{"articles", 0}}) {
        for (const Json &item : home[kind]) {
            Json work = Json::object();
            for (const char *key : {"id", "title", "summary", "user_id", "view_count", "like_count", "comment_count",
                                    "created_at"})
                work[key] = pick(item, {key});
            work["type"] = type;
            const QString cover = asText(pick(item, {"cover"}));
            // A cover starting with a slash is a path on this service and gets the root put in
            // front; any other stays as it is.
            work["cover"] = JsonText::toStd(cover.startsWith(u'/') ? root + cover : cover);
            state.works.append(work);
        }
    }
}

std::shared_ptr<UserState> loadState(const QUrl &base)
{
    auto state = std::make_shared<UserState>();
    const Json seed = seedWithBase(QStringLiteral("user_members.json"), base);
    // Used for requests without an issued token; 10001 steps in if the seed names nobody.
    state->me = asInt(pick(seed, {"me"})).value_or(10001);
    for (const Json &member : seed["members"]) {
        state->members.insert(idOf(member), member);
        state->memberIds.append(idOf(member));
    }
    std::sort(state->memberIds.begin(), state->memberIds.end());
    for (const Json &pair : seed["follows"])
        state->follows.insert({asInt(pair[0]).value_or(0), asInt(pair[1]).value_or(0)});
    for (const Json &entry : seed["blacklist"]) {
        state->blacklist.append(entry);
        // Keeps the next number above each seeded entry: ids 1 and 4 lead to 5.
        state->nextBlacklistEntry = std::max(state->nextBlacklistEntry, idOf(entry) + 1);
    }
    state->backpack = seed["backpack"];
    state->levelSections = seed["level_sections"];
    for (const Json &work : seed["works"])
        state->works.append(work);
    addHomeAuthors(*state, base);
    return state;
}

void installProfileRoutes(FakeService &api, const std::shared_ptr<UserState> &state)
{
    api.route("GET", QStringLiteral("/v1/user/get_user"), [state](const FakeRequest &request) {
        const qint64 id = queryId(request, QStringLiteral("id"));
        // Membership is tested first, since profile would answer for an unknown id too, with
        // little more than the counts.
        return state->members.contains(id) ? FakeReply::envelope(state->profile(id)) : noSuchMember();
    });

    api.route("GET", QStringLiteral("/v1/search/user"), [state](const FakeRequest &request) {
        const QString text = trimmedText(request.queryValue(QStringLiteral("user")));
        const int page = std::max(1, request.queryValue(QStringLiteral("page")).toInt());
        // A missing size becomes 1 and anything above 50 becomes 50.
        const int size = std::clamp(request.queryValue(QStringLiteral("size")).toInt(), 1, 50);
        QList<qint64> matches;
        for (const qint64 id : std::as_const(state->memberIds)) {
            const QString name = asText(pick(state->members.value(id), {"name"}));
            // A name matches on any part in either case, an id only as a whole: "100" does not
            // find 10001 by its id. Empty text matches nobody.
            if (!text.isEmpty() && (name.contains(text, Qt::CaseInsensitive) || QString::number(id) == text))
                matches.append(id);
        }
        Json data = Json::object();
        data["list"] = Json::array();
        // Profiles are built just for the rows of this page, while total below counts all matches.
        for (qsizetype i = qsizetype(page - 1) * size; i < matches.size() && i < qsizetype(page) * size; ++i)
            data["list"].push_back(state->profile(matches.at(i)));
        data["total"] = matches.size();
        return FakeReply::envelope(data);
    });

    // A member's published works, newest first, from the cursor (0: the first page).
    auto works = [state](int type, QString cursorKey) {
        // One handler body serves both kinds; the type and the name of the cursor parameter are
        // captured by value.
        return [state, type, cursorKey](const FakeRequest &request) {
            const qint64 userId = queryId(request, QStringLiteral("user_id"));
            const qint64 cursor = queryId(request, cursorKey);
            QList<Json> mine;
            for (const Json &work : std::as_const(state->works)) {
                // The cursor's own work is excluded, so a client can pass the last id it received
                // to get the next page. A work without a type or user_id matches no request.
                if (asInt(pick(work, {"type"})) == type && asInt(pick(work, {"user_id"})) == userId
                    && (cursor <= 0 || idOf(work) < cursor)) {
                    mine.append(work);
                }
            }
            // Newest first means highest id first, which is also the order the cursor relies on;
            // created_at is not consulted.
            std::sort(mine.begin(), mine.end(), [](const Json &a, const Json &b) { return idOf(a) > idOf(b); });
            Json data = Json::object();
            data["list"] = Json::array();
            for (qsizetype i = 0; i < mine.size() && i < worksPageSize; ++i) {
                // The author's profile goes onto a copy, so the stored work stays without it and
                // each reply carries current counts.
                Json card = mine.at(i);
                card["user"] = state->profile(userId);
                data["list"].push_back(card);
            }
            return FakeReply::envelope(data);
        };
    };
    // The two calls differ only in the type and in the cursor's name: vid for videos, aid for
    // articles.
    api.route("GET", QStringLiteral("/v1/video/user_list"), works(1, QStringLiteral("vid")));
    api.route("GET", QStringLiteral("/v1/article/user_list"), works(0, QStringLiteral("aid")));

    api.route("GET", QStringLiteral("/v1/user/get_user_backpack"), [state](const FakeRequest &) {
        Json data = Json::object();
        data["list"] = state->backpack;
        return FakeReply::envelope(data);
    });

    api.route("GET", QStringLiteral("/v1/user/level_section"),
              [state](const FakeRequest &) { return FakeReply::envelope(state->levelSections); });

    // Edits of the signed-in member's own profile.
    auto edit = [state, &api](const char *key, const QString &refusal) {
        // The key is a bare pointer, which holds because the calls below pass string literals.
        // Writing through it changes exactly one field of the caller's member.
        return [state, &api, key, refusal](const FakeRequest &request) {
            const Json value = pick(bodyOf(request), {key});
            // A missing or null value is always refused. Blank text is refused only when a refusal
            // text was given, so avatar and name must not be blank while the bio can be cleared.
            if (value.is_null() || (value.is_string() && trimmedText(asText(value)).isEmpty() && !refusal.isEmpty()))
                return FakeReply::failure(0, refusal.isEmpty() ? QStringLiteral("参数错误") : refusal);
            // Stored with the type it was sent in, and visible in the next profile reply, which
            // reads from members.
            state->members[api.memberOf(request, state->me)][key] = value;
            return FakeReply::envelope(nullptr);
        };
    };
    api.route("POST", QStringLiteral("/v1/user/set_avatar"), edit("avatar", QStringLiteral("头像地址不能为空")));
    api.route("POST", QStringLiteral("/v1/user/set_bio"), edit("bio", QString()));
    api.route("POST", QStringLiteral("/v1/user/set_gender"), edit("gender", QString()));
    api.route("POST", QStringLiteral("/v1/user/set_name"), edit("name", QStringLiteral("昵称不能为空")));
}

void installFollowRoutes(FakeService &api, const std::shared_ptr<UserState> &state)
{
    api.route("GET", QStringLiteral("/v1/follow/count"), [state](const FakeRequest &request) {
        const qint64 id = queryId(request, QStringLiteral("user_id"));
        if (!state->members.contains(id))
            return noSuchMember();
        Json data = Json::object();
        data["fans"] = state->fansOf(id);
        data["follow"] = state->followsOf(id);
        return FakeReply::envelope(data);
    });

    api.route("GET", QStringLiteral("/v1/follow/status"), [state, &api](const FakeRequest &request) {
        const qint64 me = api.memberOf(request, state->me);
        Json data = Json::object();
        // The order of the pair matters: this asks whether the caller follows user_id, not the
        // reverse.
        data["status"] = state->follows.contains({me, queryId(request, QStringLiteral("user_id"))}) ? 1 : 0;
        return FakeReply::envelope(data);
    });

    api.route("POST", QStringLiteral("/v1/follow/follow"), [state, &api](const FakeRequest &request) {
        const Json body = bodyOf(request);
        const qint64 id = asInt(pick(body, {"user_id"})).value_or(0);
        const qint64 me = api.memberOf(request, state->me);
        // Only known members can be followed or unfollowed, which keeps ids without a profile out
        // of the pairs these calls add.
        if (!state->members.contains(id))
            return noSuchMember();
        if (id == me)
            return FakeReply::failure(0, QStringLiteral("不能关注自己"));
        // Exactly 1 means unfollow; a missing or different value means follow. Unfollowing someone
        // who was not followed succeeds and changes nothing.
        if (asInt(pick(body, {"unfollow"})) == 1) {
            state->follows.remove({me, id});
            return FakeReply::envelope(nullptr, 1, QStringLiteral("已取消关注"));
        }
        state->follows.insert({me, id});
        return FakeReply::envelope(nullptr, 1, QStringLiteral("关注成功"));
    });

    // Members in identifier order after last_id (-1: the first page).
    api.route("GET", QStringLiteral("/v1/follow/list"), [state](const FakeRequest &request) {
        const qint64 id = queryId(request, QStringLiteral("user_id"));
        const qint64 lastId = queryId(request, QStringLiteral("last_id"));
        // Any type other than "fans" lists the members that user_id follows.
        const bool fans = request.queryValue(QStringLiteral("type")) == u"fans";
        Json data = Json::object();
        data["list"] = Json::array();
        for (const qint64 other : std::as_const(state->memberIds)) {
            // The same set answers both questions: for fans the listed member comes first in the
            // pair, otherwise user_id does.
            const bool related = fans ? state->follows.contains({other, id}) : state->follows.contains({id, other});
            // Because memberIds ascends, the last id of a page works as the next last_id. Once 10
            // are collected, the rest of the loop adds nothing.
            if (related && other > lastId && data["list"].size() < followPageSize)
                data["list"].push_back(state->profile(other));
        }
        return FakeReply::envelope(data);
    });
}

void installBlacklistRoutes(FakeService &api, const std::shared_ptr<UserState> &state)
{
    // Sends the whole list without paging, each entry as it is stored.
    api.route("GET", QStringLiteral("/v1/blacklist/get"), [state](const FakeRequest &) {
        Json data = Json::object();
        data["list"] = Json::array();
        for (const Json &entry : std::as_const(state->blacklist))
            data["list"].push_back(entry);
        return FakeReply::envelope(data);
    });

    api.route("POST", QStringLiteral("/v1/blacklist/add"), [state, &api](const FakeRequest &request) {
        const qint64 id = asInt(pick(bodyOf(request), {"user_id"})).value_or(0);
        if (!state->members.contains(id))
            return noSuchMember();
        if (id == api.memberOf(request, state->me))
            return FakeReply::failure(0, QStringLiteral("不能拉黑自己"));
        // Adding a listed member again creates no second entry but still reports success.
        const bool listed = std::any_of(state->blacklist.cbegin(), state->blacklist.cend(), [id](const Json &entry) {
            return asInt(pick(entry, {"black_user_id"})) == id;
        });
        if (!listed) {
            Json entry = Json::object();
            // The entry has its own number, separate from the member's id, and carries no profile.
            entry["id"] = state->nextBlacklistEntry++;
            entry["black_user_id"] = id;
            entry["created_at"] = JsonText::toStd(nowText());
            state->blacklist.append(entry);
        }
        return FakeReply::envelope(nullptr, 1, QStringLiteral("已加入黑名单"));
    });

    api.route("POST", QStringLiteral("/v1/blacklist/delete"), [state](const FakeRequest &request) {
        const qint64 id = asInt(pick(bodyOf(request), {"user_id"})).value_or(0);
        // Removes by the member's id, not by the entry's number, and succeeds even if nothing
        // matched. Freed entry numbers are not handed out again.
        state->blacklist.removeIf([id](const Json &entry) { return asInt(pick(entry, {"black_user_id"})) == id; });
        return FakeReply::envelope(nullptr, 1, QStringLiteral("已移出黑名单"));
    });
}

} // namespace

// The base address is read once here and written into the seeded links, so the service must
// already have its final address when this is called. Installing again builds a new state from the
// seeds.
void installUserRoutes(FakeService &api)
{
    const std::shared_ptr<UserState> state = loadState(api.baseUrl());
    installProfileRoutes(api, state);
    installFollowRoutes(api, state);
    installBlacklistRoutes(api, state);
}
