/*
 * Builds a set of HTTP routes over one in-memory HomeDemo, filled from a seed file once and then
 * shared by the route handlers through a shared_ptr. installHomeRoutes fixes the base address,
 * loads the seed and registers the groups of routes. A request then picks ResourceKeys out of the
 * shared lists, and cardJson turns each key into JSON, asking the comment routes for its comment
 * count on the way. Handlers that change state write to the same object, so the next read shows
 * the change. No lock guards that object, so handlers have to run one at a time.
 */
#include "fake_service/fake_service.h"
#include "fake_service/range_reply.h"
#include "fake_service/routes/placeholder_image.h"
#include "core/common/value_converters.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <memory>

// The demo's videos and articles: discovery lists, search, tags, details, play addresses that point at short
// clips served here, bullet comments, reactions, favourites, coins and the viewing history. What a member
// does (likes, favourites, bullet comments) is kept for the run. Their comments are the comment routes':
// the counts are read from there, and the reactions of posts and comments are left to them.

namespace {

constexpr int videoType = 1;
// Zero is also what number() and the body defaults give for a missing type, so a request that
// names no type is read as one about an article.
constexpr int articleType = 0;

using ResourceKey = QPair<int, qint64>; // type, id

// One resource saved in one folder. The same resource may sit in several folders, each time as its
// own entry.
struct FavoriteEntry
{
    // Taken from nextFavoriteEntry, so it only grows. The folder listing uses it as its paging
    // cursor.
    qint64 entryId = 0;
    qint64 folderId = 0;
    ResourceKey resource;
};

// At most one of the two flags is set, because the reaction handler writes both on every call.
struct Reaction
{
    bool liked = false;
    bool disliked = false;
};

struct HomeDemo
{
    // Not owned. The service has to outlive every call that builds a card, since heldComments goes
    // back through it.
    const FakeService *service = nullptr;
    Json seed;
    QString base; // this service's own address: absolute links are built from it
    QHash<ResourceKey, Json> items;
    // Bench copies are appended after the seeded items. Searches with no sort field return their
    // hits in this order.
    QList<ResourceKey> order; // videos, then articles, as seeded
    QHash<qint64, Json> users;
    QHash<qint64, QString> categoryNames;
    // Child category to top category. A top category has no entry here, so looking one up gives 0.
    QHash<qint64, qint64> parentOf;
    QHash<ResourceKey, Reaction> reactions;
    QList<FavoriteEntry> favorites;
    // The seeded favourites take the first numbers, and those added during the run carry on from
    // there.
    qint64 nextFavoriteEntry = 1;
    // Keyed by video id and part, each list in the order of sending.
    QHash<QPair<qint64, int>, QList<Json>> sentDanmaku;
    // How many slices each category has been served so far. A request without a category counts
    // under -1.
    QHash<qint64, int> recommendRounds;
};

// Anything that isn't a string, null included, becomes an empty string instead of throwing, so
// optional seed fields can be passed straight in.
QString text(const Json &value)
{
    return value.is_string() ? JsonText::toQString(value.get<std::string>()) : QString();
}

// Query values arrive as text. "12" gives 12, while an empty, malformed or overflowing value gives
// the fallback.
qint64 number(const QString &value, qint64 fallback = 0)
{
    bool ok = false;
    const qint64 parsed = value.toLongLong(&ok);
    return ok ? parsed : fallback;
}

// Any non-blank authorization header counts as signed in, and its value isn't looked at. All
// signed-in requests therefore share one member's reactions and favourites.
bool signedIn(const FakeRequest &request)
{
    return !request.header("authorization").trimmed().isEmpty();
}

FakeReply loginRequired()
{
    return FakeReply::failure(401, QStringLiteral("请先登录"));
}

FakeReply done(const QString &message)
{
    return FakeReply::envelope(Json(), 1, message);
}

// The id must belong to a seeded user: a missing one yields a null Json, on which value() throws.
// The avatar address is absolute and leads to the avatar route in installImages.
Json userJson(const HomeDemo &demo, qint64 id)
{
    const Json user = demo.users.value(id);
    return Json{{"id", id},
                {"name", user.value("name", "")},
                {"avatar", JsonText::toStd(demo.base + QStringLiteral("/static/avatar/%1.png").arg(id))},
                {"sign", user.value("sign", "")}};
}

Json categoryJson(const HomeDemo &demo, qint64 id)
{
    // A category without a stored name, such as the bench's, gets an empty name rather than an
    // error.
    return Json{{"id", id}, {"name", JsonText::toStd(demo.categoryNames.value(id))}};
}

// The run's own like is added on reading and never written into the item. A seeded count of 120
// reads 121 while liked and 120 again after a cancel.
qint64 likeCount(const HomeDemo &demo, const ResourceKey &key)
{
    // An unknown item has no counts (the default Json is null, which value() refuses).
    const qint64 seeded = demo.items.contains(key) ? demo.items.value(key).value("like_count", qint64(0)) : 0;
    return seeded + (demo.reactions.value(key).liked ? 1 : 0);
}

// What the item's comment area holds, as the comment routes list it (none installed: none held), so that a
// card, its page and its comment tab agree. The seed's own comment_count is not served.
qint64 heldComments(const HomeDemo &demo, const Json &item)
{
    // Asks the comment list route directly inside the process, with a request built by hand. The
    // lookup happens whenever a card is built, so the comment routes need only be installed by
    // then.
    FakeRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/v1/comment/list");
    request.query = {{QStringLiteral("area_id"), QString::number(item.value("comment_area_id", qint64(0)))}};
    const std::optional<Json> reply = JsonText::parse(demo.service->routeReply(request).body);
    // Uses the reported total, not the length of the returned list, so a paged list still gives
    // the full number. A body that doesn't parse, or one without a total, counts as 0.
    return reply ? asInt(pick(asMap(pick(*reply, {"data"})), {"total"})).value_or(0) : 0;
}

// The card as the lists deliver it.
Json cardJson(const HomeDemo &demo, const ResourceKey &key)
{
    // The key must be in items, because the fields below are read without a check. Handlers that
    // take an id from the request test contains() first, and the seeded favourites and history
    // must name seeded items.
    const Json &item = demo.items[key];
    return Json{{"id", key.second},
                {"type", key.first},
                {"title", item["title"]},
                {"summary", item["summary"]},
                {"cover", item["cover"]},
                {"user", userJson(demo, item["user_id"].get<qint64>())},
                {"category", categoryJson(demo, item["category_id"].get<qint64>())},
                {"like_count", likeCount(demo, key)},
                {"comment_count", heldComments(demo, item)},
                {"view_count", item["view_count"]},
                {"created_at", item["created_at"]}};
}

// Every card costs a call to the comment list route, so callers cut their keys down to one page
// before coming here.
Json cardList(const HomeDemo &demo, const QList<ResourceKey> &keys)
{
    Json list = Json::array();
    for (const ResourceKey &key : keys)
        list.push_back(cardJson(demo, key));
    return list;
}

// Matches the item's own category or that category's direct parent, which is enough for a tree two
// levels deep. With category 12 under 1, an item filed in 12 matches both 12 and 1.
bool inCategory(const HomeDemo &demo, const ResourceKey &key, qint64 category)
{
    const qint64 own = demo.items[key]["category_id"].get<qint64>();
    return own == category || demo.parentOf.value(own) == category;
}

// Outside the category tree, so the tabs never show it; its cards come from the category contents alone.
constexpr qint64 benchCategory = 9900;
// Seeded ids of either type have to stay clear of the range from here up, since inserting an
// existing key into items would replace the seeded item.
constexpr qint64 firstBenchId = 900001;

// Fills the indexes that the handlers read, and must run before any request is served. The seed
// itself is kept as well, because folders, history, categories and bullet comment texts are read
// from it later.
void loadDemo(HomeDemo &demo, int benchItems)
{
    demo.seed = loadSeed(QStringLiteral("home_content.json"));
    for (const Json &user : demo.seed["users"])
        demo.users.insert(user["id"].get<qint64>(), user);
    // Both levels go into categoryNames, but only the children go into parentOf.
    for (const Json &top : demo.seed["categories"]) {
        demo.categoryNames.insert(top["id"].get<qint64>(), text(top["name"]));
        for (const Json &child : top["children"]) {
            demo.categoryNames.insert(child["id"].get<qint64>(), text(child["name"]));
            demo.parentOf.insert(child["id"].get<qint64>(), top["id"].get<qint64>());
        }
    }
    for (const auto &[kind, type] : {std::pair{"videos", videoType}, std::pair{"articles", articleType}}) {
        for (const Json &item : demo.seed[kind]) {
            const ResourceKey key{type, item["id"].get<qint64>()};
            demo.items.insert(key, item);
            demo.order.append(key);
        }
    }
    // The bench's items: copies of the seeded ones, each with its own id, title and cover, kept out of the feed.
    const QList<ResourceKey> seeded = demo.order;
    // Walks the seeded items round and round: with 40 of them, copy 41 starts again from the
    // first. The list was taken before the loop, so the copies appended to order are never copied
    // themselves. The emptiness test also keeps the modulo from dividing by zero.
    for (int i = 0; i < benchItems && !seeded.isEmpty(); ++i) {
        const ResourceKey from = seeded.at(i % seeded.size());
        const ResourceKey key{from.first, firstBenchId + i};
        Json item = demo.items.value(from);
        // Whatever isn't overwritten here stays as in the source item. A copy therefore has the
        // same author, tags and parts, and shares the source's comment area and its comment count.
        item["id"] = key.second;
        item["title"] = JsonText::toStd(text(item["title"]) + QStringLiteral(" · 第 %1 期").arg(i + 1));
        item["cover"] = JsonText::toStd(QStringLiteral("/static/cover/bench-%1.png").arg(i + 1));
        item["category_id"] = benchCategory;
        // Only /v1/recommend/get reads this flag, and only when no category is asked for. Search,
        // the tag lists and the hot list go through order and do include the copies.
        item["in_feed"] = false;
        demo.items.insert(key, item);
        demo.order.append(key);
    }
    // Each seed entry is an array of folder id, type and resource id. They are numbered from 1 in
    // seed order, so the last one listed counts as the newest.
    for (const Json &entry : demo.seed["favorites"]) {
        demo.favorites.append({demo.nextFavoriteEntry++, entry[0].get<qint64>(),
                               {entry[1].get<int>(), entry[2].get<qint64>()}});
    }
}

// A member's history, newest first, viewed every 37 minutes back from one evening.
QList<QPair<QString, ResourceKey>> historyEntries(const HomeDemo &demo)
{
    // Built anew on each call from a fixed start, so the times are the same every time: 22:00:00,
    // then 21:23:00, then 20:46:00. The history route depends on that, as it pages by these
    // strings.
    QList<QPair<QString, ResourceKey>> entries;
    QDateTime viewed(QDate(2024, 6, 20), QTime(22, 0));
    for (const Json &entry : demo.seed["history"]) {
        entries.append({viewed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                        {entry[0].get<int>(), entry[1].get<qint64>()}});
        viewed = viewed.addSecs(-37 * 60);
    }
    return entries;
}

// Bullet comments spread over the clip, the same for a part every run.
Json seededDanmaku(const HomeDemo &demo, qint64 videoId, int part)
{
    static const QList<int> colours = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFE0302, 0xFFFF00, 0x00CD00, 0x89D5FF};
    // The generator is seeded from video and part, so video 12 part 3 always starts from 123. The
    // draws below must keep their number and order: one more or one fewer shifts every later
    // value. Seeds stay distinct between neighbouring videos while part numbers have one digit.
    QRandomGenerator random(quint32(videoId * 10 + part));
    const Json &texts = demo.seed["danmaku"];
    Json list = Json::array();
    for (int i = 0; i < 36; ++i) {
        // Gives a time from 0.2 to 7.8 seconds, rounded to the millisecond.
        const double seconds = std::round((random.bounded(7.6) + 0.2) * 1000.0) / 1000.0;
        // One roll decides both mode and size: 0 gives mode 5, 1 gives mode 4, and 2 gives size 18
        // with mode 1. About one comment in ten falls to each, and the rest have mode 1 and size
        // 25.
        const int roll = int(random.bounded(10));
        const int mode = roll == 0 ? 5 : roll == 1 ? 4 : 1;
        // White stands three times among the seven colours, so it comes up about three times in
        // seven.
        const int colour = colours[int(random.bounded(int(colours.size())))];
        const int size = roll == 2 ? 18 : 25;
        list.push_back(Json::array({seconds, mode, colour, 0, texts[random.bounded(int(texts.size()))], size}));
    }
    // The times were drawn at random, so the list is put in playing order here. Element 0 of each
    // entry is its time.
    std::sort(list.begin(), list.end(), [](const Json &a, const Json &b) { return a[0] < b[0]; });
    return list;
}

// Reads the clip from the resources built into the program. It is called while the routes are
// being installed, so a missing clip stops the program at start and not at the first playback.
QByteArray mediaClip(const QString &name)
{
    QFile file(QStringLiteral(":/fake_service/media/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing demo clip %s", qPrintable(name));
    return file.readAll();
}

void installDiscovery(FakeService &api, const std::shared_ptr<HomeDemo> &demo)
{
    api.route("GET", QStringLiteral("/v1/recommend/get"), [demo](const FakeRequest &request) {
        // A missing or unreadable category becomes -1, and any negative value means the mixed
        // feed.
        const qint64 category = number(request.queryValue(QStringLiteral("category")), -1);
        const int size = int(std::clamp<qint64>(number(request.queryValue(QStringLiteral("size")), 10), 1, 50));
        QList<ResourceKey> pool;
        for (const ResourceKey &key : demo->order) {
            // A long series shows in its category and tag, not all over the mixed feed.
            const bool inFeed = demo->items[key].value("in_feed", true);
            if (category < 0 ? inFeed : inCategory(*demo, key, category))
                pool.append(key);
        }
        // Every call brings the next slice of a mixed order, so loading more finds new cards.
        std::sort(pool.begin(), pool.end(), [](const ResourceKey &a, const ResourceKey &b) {
            // The order depends on the id alone and comes out the same on every call. It has to,
            // because the pool is rebuilt each time and the slices are cut by position.
            return qHash(a.second * 7919) < qHash(b.second * 7919);
        });
        QList<ResourceKey> slice;
        // Counted per category, so scrolling one tab doesn't move another one on.
        const int round = demo->recommendRounds[category]++;
        // The slice starts at round times size and wraps. With 12 items, size 5 and round 2 it
        // takes positions 10, 11, 0, 1 and 2, so the feed never runs out. Capping the count at the
        // pool size avoids repeats within a slice, and with an empty pool the modulo is never
        // reached.
        for (int i = 0; i < std::min<int>(size, int(pool.size())); ++i)
            slice.append(pool[(round * size + i) % pool.size()]);
        return FakeReply::envelope(Json{{"list", cardList(*demo, slice)}});
    });

    api.route("GET", QStringLiteral("/v1/leaderboards/hot"), [demo](const FakeRequest &) {
        // Sorts a copy, since order itself has to keep the seeded order for the other routes.
        QList<ResourceKey> ranked = demo->order;
        std::sort(ranked.begin(), ranked.end(), [&](const ResourceKey &a, const ResourceKey &b) {
            return demo->items[a]["view_count"].get<qint64>() > demo->items[b]["view_count"].get<qint64>();
        });
        Json list = Json::array();
        for (int rank = 0; rank < std::min<int>(20, int(ranked.size())); ++rank) {
            const ResourceKey &key = ranked[rank];
            list.push_back(Json{{"rank", rank + 1},
                                {"score", demo->items[key]["view_count"]},
                                {"resource_id", key.second},
                                {"resource_type", key.first},
                                {"resource_info", cardJson(*demo, key)}});
        }
        return FakeReply::envelope(Json{{"list", list}});
    });

    api.route("GET", QStringLiteral("/v1/category/all"), [demo](const FakeRequest &) {
        // Works on a copy, so parent_id goes into the reply and not into the seed.
        Json tree = demo->seed["categories"];
        for (Json &top : tree) {
            for (Json &child : top["children"])
                child["parent_id"] = top["id"];
        }
        return FakeReply::envelope(Json{{"list", tree}});
    });

    api.route("GET", QStringLiteral("/v1/search/resource"), [demo](const FakeRequest &request) {
        const QString wanted = request.queryValue(QStringLiteral("text")).trimmed().toLower();
        const QString fields = request.queryValue(QStringLiteral("fields"));
        const qint64 type = number(request.queryValue(QStringLiteral("type")), -1);
        const QString sort = request.queryValue(QStringLiteral("sort"));
        const qint64 page = std::max<qint64>(1, number(request.queryValue(QStringLiteral("page")), 1));
        const qint64 size = std::clamp<qint64>(number(request.queryValue(QStringLiteral("size")), 20), 1, 50);
        QList<ResourceKey> found;
        for (const ResourceKey &key : demo->order) {
            const Json &item = demo->items[key];
            const bool inTitle = text(item["title"]).toLower().contains(wanted);
            const bool inBody = text(item["summary"]).toLower().contains(wanted)
                || text(item.value("content", Json(""))).toLower().contains(wanted);
            // "title" and "content" narrow the search to one side; any other value, or none,
            // accepts a hit in either.
            const bool matches = fields == u"title" ? inTitle : fields == u"content" ? inBody : inTitle || inBody;
            // Every string contains the empty one, so without the first test a blank search would
            // return everything.
            if (!wanted.isEmpty() && matches && (type < 0 || type == key.first))
                found.append(key);
        }
        // Sorts highest first. The sort is stable, so items with equal values keep their seeded
        // order, and a sort name not listed below leaves that order untouched.
        const auto by = [&](const char *field) {
            std::stable_sort(found.begin(), found.end(), [&](const ResourceKey &a, const ResourceKey &b) {
                return demo->items[a][field] > demo->items[b][field];
            });
        };
        if (sort == u"time")
            by("created_at");
        else if (sort == u"view")
            by("view_count");
        else if (sort == u"like")
            by("like_count");
        else if (sort == u"favorite")
            by("favorite_count");
        else if (sort == u"reward")
            by("coin_count");
        // Page 2 of size 20 starts at position 20. A page past the end comes back empty, while
        // total still counts all hits.
        const QList<ResourceKey> pageKeys = found.mid((page - 1) * size, size);
        return FakeReply::envelope(Json{{"list", cardList(*demo, pageKeys)}, {"total", found.size()}});
    });

    for (const auto &[path, kind] : {std::pair{"/v1/tag/article_list", articleType}, std::pair{"/v1/tag/video_list", videoType}}) {
        // A plain copy for the lambda to capture, since capturing a structured binding is not
        // allowed before C++20.
        const int type = kind;
        api.route("GET", QString::fromLatin1(path), [demo, type](const FakeRequest &request) {
            const QString tag = request.queryValue(QStringLiteral("tag"));
            const qint64 lastId = number(request.queryValue(QStringLiteral("last_id")), 0);
            const qint64 size = std::clamp<qint64>(number(request.queryValue(QStringLiteral("size")), 20), 1, 50);
            QList<ResourceKey> tagged;
            for (const ResourceKey &key : demo->order) {
                const Json &tags = demo->items[key]["tags"];
                const bool hasTag = std::find(tags.begin(), tags.end(), JsonText::toStd(tag)) != tags.end();
                // last_id is exclusive, and 0 or less means the first page. With ids 9, 7 and 4
                // and a size of 2, the first call gives 9 and 7, and last_id=7 then gives 4. This
                // works only with the descending sort below.
                if (key.first == type && hasTag && (lastId <= 0 || key.second < lastId))
                    tagged.append(key);
            }
            std::sort(tagged.begin(), tagged.end(), [](const ResourceKey &a, const ResourceKey &b) { return a.second > b.second; });
            Json list = Json::array();
            for (const ResourceKey &key : tagged.mid(0, size)) {
                // Articles come wrapped the way the tag service sends them.
                list.push_back(type == articleType ? Json{{"id", key.second}, {"resource_info", cardJson(*demo, key)}}
                                                   : cardJson(*demo, key));
            }
            return FakeReply::envelope(Json{{"list", list}});
        });
    }
}

void installContent(FakeService &api, const std::shared_ptr<HomeDemo> &demo)
{
    api.route("GET", QStringLiteral("/v1/video/get"), [demo](const FakeRequest &request) {
        const ResourceKey key{videoType, number(request.queryValue(QStringLiteral("id")))};
        if (!demo->items.contains(key))
            return FakeReply::failure(404, QStringLiteral("视频不存在或已删除"));
        const Json &item = demo->items[key];
        Json video = cardJson(*demo, key);
        video["content"] = "<p>" + item["summary"].get<std::string>() + "</p><p>喜欢的话别忘了点赞收藏～</p>";
        video["tags"] = item["tags"];
        video["comment_area_id"] = item["comment_area_id"];
        video["like_status"] = Json{{"like", {{"count", likeCount(*demo, key)}}}};
        Json parts = Json::array();
        // The size is read before the push, so parts are numbered from 1. getPlayAddress counts
        // through the same array in the same way, which keeps the part numbers of the two replies
        // matched.
        for (const Json &title : item["parts"])
            parts.push_back(Json{{"part", parts.size() + 1}, {"title", title}});
        video["parts"] = parts;
        return FakeReply::envelope(video);
    });

    api.route("GET", QStringLiteral("/v1/article/get"), [demo](const FakeRequest &request) {
        const ResourceKey key{articleType, number(request.queryValue(QStringLiteral("id")))};
        if (!demo->items.contains(key))
            return FakeReply::failure(404, QStringLiteral("文章不存在或已删除"));
        const Json &item = demo->items[key];
        Json article = cardJson(*demo, key);
        // In this reply the user and the category stand beside the article, not inside it, so the
        // card's own are taken out.
        article.erase("user");
        article.erase("category");
        // The seed names its pictures by path; the body carries them as the service does, on the CDN.
        QString content = text(item["content"]);
        // Only a path right after a double quote or an opening bracket is changed. The first
        // character is kept and the base goes between it and the path, so addresses that are
        // already absolute don't match.
        for (const QString &opening : {QStringLiteral("\"/static/"), QStringLiteral("(/static/")})
            content.replace(opening, opening.left(1) + demo->base + opening.mid(1));
        article["content"] = JsonText::toStd(content);
        article["comment_area_id"] = item["comment_area_id"];
        return FakeReply::envelope(Json{{"article", article},
                                        {"user", userJson(*demo, item["user_id"].get<qint64>())},
                                        {"category", categoryJson(*demo, item["category_id"].get<qint64>())},
                                        {"tags", item["tags"]},
                                        {"view_count", item["view_count"]},
                                        {"like_status", {{"like", {{"count", likeCount(*demo, key)}}}}}});
    });

    api.route("GET", QStringLiteral("/v1/recommend/related"), [demo](const FakeRequest &request) {
        const ResourceKey self{int(number(request.queryValue(QStringLiteral("resource_type")))),
                               number(request.queryValue(QStringLiteral("resource_id")))};
        const qint64 size = std::clamp<qint64>(number(request.queryValue(QStringLiteral("size")), 6), 1, 20);
        if (!demo->items.contains(self))
            return FakeReply::envelope(Json{{"list", Json::array()}});
        const qint64 category = demo->items[self]["category_id"].get<qint64>();
        // Going up to the parent widens the choice: for an item in category 12 under 1, everything
        // filed in 1 or in one of its children is related.
        const qint64 parent = demo->parentOf.value(category);
        // Like the real service, the item itself may come back among its relatives.
        QList<ResourceKey> related{self};
        for (const ResourceKey &key : demo->order) {
            if (key != self && inCategory(*demo, key, parent))
                related.append(key);
        }
        return FakeReply::envelope(Json{{"list", cardList(*demo, related.mid(0, size))}});
    });

    api.route("GET", QStringLiteral("/v1/history/get"), [demo](const FakeRequest &request) {
        if (!signedIn(request))
            return loginRequired();
        const QString startTime = request.queryValue(QStringLiteral("start_time"));
        const auto entries = historyEntries(*demo);
        Json list = Json::array();
        QString last;
        qsizetype remaining = 0;
        for (const auto &[viewed, key] : entries) {
            // start_time is exclusive, so the entry that ended the last page isn't sent again.
            // Comparing strings works as comparing times here because the format has a fixed width
            // and runs from year down to second.
            if (!startTime.isEmpty() && viewed >= startTime)
                continue;
            // After ten cards the loop only counts what is left. With 23 entries the pages hold
            // 10, 10 and 3, and has_more turns false on the third. The total below is always the
            // whole history.
            if (list.size() == 10) {
                ++remaining;
                continue;
            }
            Json card = cardJson(*demo, key);
            card["view_time"] = JsonText::toStd(viewed);
            list.push_back(card);
            last = viewed;
        }
        return FakeReply::envelope(Json{{"list", list},
                                        {"has_more", remaining > 0},
                                        {"next_start_time", JsonText::toStd(last)},
                                        {"total", entries.size()}});
    });
}

void installPlayback(FakeService &api, const std::shared_ptr<HomeDemo> &demo)
{
    api.route("GET", QStringLiteral("/v1/video/getPlayAddress"), [demo](const FakeRequest &request) {
        const ResourceKey key{videoType, number(request.queryValue(QStringLiteral("id")))};
        if (!demo->items.contains(key))
            return FakeReply::failure(404, QStringLiteral("视频不存在或已删除"));
        static const QList<QPair<const char *, const char *>> qualities = {
            {"1080P", "高清"}, {"720P", "清晰"}, {"360P", "流畅"}};
        Json videos = Json::array();
        int part = 0;
        for (const Json &title : demo->items[key]["parts"]) {
            ++part;
            Json urls = Json::array();
            for (const auto &[name, label] : qualities) {
                // Part 1 plays the first clip and every later part the second, as only these two
                // are served. The three qualities differ only in the query and lead to the same
                // clip.
                const QString url = demo->base + QStringLiteral("/media/demo_part%1.mp4?quality=%2")
                                                     .arg(part == 1 ? 1 : 2)
                                                     .arg(QString::fromLatin1(name));
                urls.push_back(Json{{"name", name}, {"label", label}, {"url", JsonText::toStd(url)}});
            }
            videos.push_back(Json{{"part", part}, {"title", title}, {"video_url", urls}});
        }
        return FakeReply::envelope(Json{{"videos", videos}});
    });

    api.route("GET", QStringLiteral("/v1/danmaku/get_normal"), [demo](const FakeRequest &request) {
        const qint64 videoId = number(request.queryValue(QStringLiteral("id")));
        const int part = int(number(request.queryValue(QStringLiteral("part")), 1));
        // An unknown video gets an empty list here, not the 404 of the play address route.
        if (!demo->items.contains({videoType, videoId}))
            return FakeReply::envelope(Json{{"list", Json::array()}});
        Json list = seededDanmaku(*demo, videoId, part);
        // The member's own come after the sorted ones, in the order sent, so the list as a whole
        // isn't ordered by time.
        for (const Json &sent : demo->sentDanmaku.value({videoId, part}))
            list.push_back(sent);
        return FakeReply::envelope(Json{{"list", list}});
    });

    api.route("POST", QStringLiteral("/v1/danmaku/send_normal"), [demo](const FakeRequest &request) {
        if (!signedIn(request))
            return loginRequired();
        // A missing or unreadable body becomes an empty object, so the defaults below apply and
        // the empty content is refused.
        const Json body = request.jsonBody().value_or(Json::object());
        const std::string content = body.value("content", "");
        if (QString::fromStdString(content).trimmed().isEmpty())
            return FakeReply::failure(0, QStringLiteral("弹幕内容不能为空"));
        const qint64 videoId = body.value("video_id", qint64(0));
        const int part = body.value("part", 1);
        // The six slots must match those of seededDanmaku, because get_normal returns both kinds
        // in one list.
        demo->sentDanmaku[{videoId, part}].append(Json::array(
            {body.value("time", 0.0), body.value("type", 1), body.value("color", 0xFFFFFF), 0, content, body.value("size", 25)}));
        return done(QStringLiteral("发送成功"));
    });

    serveRanged(api, QStringLiteral("/media/demo_part1.mp4"), mediaClip(QStringLiteral("demo_part1.mp4")), "video/mp4");
    serveRanged(api, QStringLiteral("/media/demo_part2.mp4"), mediaClip(QStringLiteral("demo_part2.mp4")), "video/mp4");
}

// Reactions of videos and articles are kept here; those of posts and comments belong to the comment routes.
bool keepsReactionsOf(int type)
{
    return type == videoType || type == articleType;
}

void installInteractions(FakeService &api, const std::shared_ptr<HomeDemo> &demo)
{
    api.route("GET", QStringLiteral("/v1/like/status"), [demo](const FakeRequest &request) {
        const ResourceKey key{int(number(request.queryValue(QStringLiteral("type")))),
                              number(request.queryValue(QStringLiteral("id")))};
        // Comes before any sign-in check, so that a type not kept here is left to the other routes
        // whoever asks.
        if (!keepsReactionsOf(key.first))
            return FakeReply::passOn();
        // A signed-out visitor sees no active reaction, but the counts below still include the one
        // given during this run.
        const Reaction reaction = signedIn(request) ? demo->reactions.value(key) : Reaction();
        // Dislikes aren't read from the seed: the base number comes from the id, so id 23 gives 2,
        // or 3 once disliked.
        const qint64 dislikes = key.second % 7 + (demo->reactions.value(key).disliked ? 1 : 0);
        // The like's is_active is sent as 1 or 0 and the dislike's as true or false, so a reader
        // has to accept both forms.
        return FakeReply::envelope(Json{{"status",
                                         {{"like", {{"is_active", reaction.liked ? 1 : 0}, {"count", likeCount(*demo, key)}}},
                                          {"dislike", {{"is_active", reaction.disliked}, {"count", dislikes}}}}}});
    });

    for (const char *action : {"like", "dislike", "cancel"}) {
        const QString name = QString::fromLatin1(action);
        api.route("POST", QStringLiteral("/v1/like/") + name, [demo, name](const FakeRequest &request) {
            const Json body = request.jsonBody().value_or(Json::object());
            if (!keepsReactionsOf(body.value("type", 0)))
                return FakeReply::passOn();
            if (!signedIn(request))
                return loginRequired();
            Reaction &reaction = demo->reactions[{body.value("type", 0), body.value("id", qint64(0))}];
            // Setting both flags from the action name makes like and dislike replace each other,
            // and cancel clears both. Liking twice still adds only one.
            reaction.liked = name == u"like";
            reaction.disliked = name == u"dislike";
            return done(QStringLiteral("操作成功"));
        });
    }

    // Folder 0 stands for any folder, which is how is_favorite asks. Any other number looks in
    // that folder only.
    const auto folderHas = [demo](qint64 folder, const ResourceKey &key) {
        return std::any_of(demo->favorites.cbegin(), demo->favorites.cend(), [&](const FavoriteEntry &entry) {
            return (folder == 0 || entry.folderId == folder) && entry.resource == key;
        });
    };

    api.route("GET", QStringLiteral("/v1/favorite/is_favorite"), [folderHas](const FakeRequest &request) {
        const ResourceKey key{int(number(request.queryValue(QStringLiteral("resource_type")))),
                              number(request.queryValue(QStringLiteral("resource_id")))};
        // Signed out, the answer is simply false and not a login failure.
        return FakeReply::envelope(Json{{"is_favorite", signedIn(request) && folderHas(0, key)}});
    });

    api.route("POST", QStringLiteral("/v1/favorite/add_favorite"), [demo, folderHas](const FakeRequest &request) {
        if (!signedIn(request))
            return loginRequired();
        const Json body = request.jsonBody().value_or(Json::object());
        const qint64 folder = body.value("list_id", qint64(0));
        const ResourceKey key{body.value("type", 0), body.value("resource_id", qint64(0))};
        const Json &folders = demo->seed["favorite_folders"];
        if (std::none_of(folders.begin(), folders.end(), [&](const Json &f) { return f["id"] == folder; }))
            return FakeReply::failure(404, QStringLiteral("收藏夹不存在"));
        if (!demo->items.contains(key))
            return FakeReply::failure(404, QStringLiteral("资源不存在或已删除"));
        // Checked per folder, so an item can be saved in two folders but only once in each.
        // Without this the folder's count would rise with every repeat.
        if (folderHas(folder, key))
            return FakeReply::failure(0, QStringLiteral("已经收藏过了"));
        // Appending with a rising number keeps favorites sorted by entryId, which the paging in
        // get_favorite_item needs.
        demo->favorites.append({demo->nextFavoriteEntry++, folder, key});
        return done(QStringLiteral("收藏成功"));
    });

    api.route("POST", QStringLiteral("/v1/favorite/remove_favorite_by_resource"), [demo](const FakeRequest &request) {
        if (!signedIn(request))
            return loginRequired();
        const Json body = request.jsonBody().value_or(Json::object());
        const qint64 folder = body.value("list_id", qint64(0));
        const ResourceKey key{body.value("type", 0), body.value("resource_id", qint64(0))};
        // Takes the item out of the named folder alone, leaving its entries in other folders. The
        // reply is the same when nothing matched.
        demo->favorites.removeIf([&](const FavoriteEntry &entry) { return entry.folderId == folder && entry.resource == key; });
        return done(QStringLiteral("已取消收藏"));
    });

    api.route("GET", QStringLiteral("/v1/favorite/get_favorite_list"), [demo](const FakeRequest &) {
        Json list = Json::array();
        // Each folder is copied, so the count is worked out fresh for the reply and the seed isn't
        // touched.
        for (Json folder : demo->seed["favorite_folders"]) {
            const qint64 id = folder["id"].get<qint64>();
            folder["count"] = std::count_if(demo->favorites.cbegin(), demo->favorites.cend(),
                                            [id](const FavoriteEntry &entry) { return entry.folderId == id; });
            list.push_back(folder);
        }
        return FakeReply::envelope(Json{{"list", list}});
    });

    api.route("GET", QStringLiteral("/v1/favorite/get_favorite_item"), [demo](const FakeRequest &request) {
        if (!signedIn(request))
            return loginRequired();
        const qint64 folder = number(request.queryValue(QStringLiteral("favorite_id")));
        const qint64 lastId = number(request.queryValue(QStringLiteral("last_id")));
        Json list = Json::array();
        qint64 cursor = 0;
        // Newest first; the cursor is the entry, not the resource.
        for (auto it = demo->favorites.crbegin(); it != demo->favorites.crend() && list.size() < 10; ++it) {
            if (it->folderId != folder || (lastId > 0 && it->entryId >= lastId))
                continue;
            list.push_back(cardJson(*demo, it->resource));
            cursor = it->entryId;
        }
        Json data{{"list", list}};
        // Left out when the page is empty. A full last page still carries a cursor, and the call
        // after it returns an empty list without one.
        if (cursor > 0)
            data["last_id"] = cursor;
        return FakeReply::envelope(data);
    });

    // Only checks the number and answers: no balance is kept and the item's coin count doesn't
    // change. Two coins report +20.
    api.route("POST", QStringLiteral("/v1/reward/reward"), [](const FakeRequest &request) {
        if (!signedIn(request))
            return loginRequired();
        const int count = request.jsonBody().value_or(Json::object()).value("count", 0);
        if (count < 1 || count > 2)
            return FakeReply::failure(0, QStringLiteral("每次只能投 1 或 2 个硬币"));
        return done(QStringLiteral("投币成功，经验 +%1").arg(count * 10));
    });
}

void installImages(FakeService &api)
{
    // Shared by the five picture routes below, since each handler's copy of the lambda holds the
    // same pointer. A picture is drawn on its first request and then kept as long as the routes
    // are.
    auto cache = std::make_shared<QHash<QString, QByteArray>>();
    const auto image = [cache](const FakeRequest &request, int width, int height, bool round) {
        // The path alone is the key, which is enough because each path prefix has one fixed size
        // and shape. A route serving the same path in another size would get the wrong picture
        // back.
        auto found = cache->find(request.path);
        if (found == cache->end())
            found = cache->insert(request.path, placeholderPng(request.path, width, height, round));
        return FakeReply::raw(*found, 200, "image/png").withHeader("Cache-Control", "max-age=3600");
    };
    api.route("GET", QStringLiteral("/static/cover/*"),
              [image](const FakeRequest &request) { return image(request, 320, 180, false); });
    api.route("GET", QStringLiteral("/static/avatar/*"),
              [image](const FakeRequest &request) { return image(request, 96, 96, true); });
    api.route("GET", QStringLiteral("/static/feed/*"),
              [image](const FakeRequest &request) { return image(request, 240, 240, false); });
    api.route("GET", QStringLiteral("/static/picture/*"),
              [image](const FakeRequest &request) { return image(request, 1200, 675, false); });
    api.route("GET", QStringLiteral("/static/banner/*"),
              [image](const FakeRequest &request) { return image(request, 720, 208, false); });
    // An avatar frame is a ring: the avatar shows through its middle.
    api.route("GET", QStringLiteral("/static/frame/*"), [](const FakeRequest &) {
        QImage ring(188, 188, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so it must be cleared before drawing or the
        // middle wouldn't be transparent.
        ring.fill(Qt::transparent);
        QPainter painter(&ring);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xE6, 0xA2, 0x3C), 10));
        // The stroke lies half on each side of the outline: a 10 wide pen at 8 covers 3 to 13,
        // which stays inside the 188 pixel canvas.
        painter.drawEllipse(QRectF(8, 8, 172, 172));
        painter.setPen(QPen(QColor(0xFF, 0xF1, 0xC9), 3));
        painter.drawEllipse(QRectF(16, 16, 156, 156));
        // Painting has to be finished before the image is saved.
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ring.save(&buffer, "PNG");
        return FakeReply::raw(png, 200, "image/png");
    });
}

} // namespace

// Call it once the service knows its address, because baseUrl() is read here a single time and
// copied. With benchItems at 0 or below, no copies are made.
void installHomeRoutes(FakeService &api, int benchItems)
{
    // The handlers and the lookup below each hold a share of this object, so it lives on after
    // this function returns.
    auto demo = std::make_shared<HomeDemo>();
    demo->service = &api;
    demo->base = api.baseUrl().toString();
    loadDemo(*demo, benchItems);
    installDiscovery(api, demo);
    installContent(api, demo);
    installPlayback(api, demo);
    installInteractions(api, demo);
    installImages(api);
    // Gives others a card by type and id, built at the time of the call, so its counts are
    // current. An unknown item gives a null Json, which spares cardJson a key it can't handle.
    api.setContentLookup([demo](int type, qint64 id) {
        const ResourceKey key{type, id};
        return demo->items.contains(key) ? cardJson(*demo, key) : Json();
    });
}
