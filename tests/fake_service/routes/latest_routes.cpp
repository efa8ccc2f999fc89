/*
 * Serves a paged feed of seeded posts in two JSON shapes, lets members mark a post or cancel a
 * mark, and draws the cover and avatar pictures the feed links to. Installing the routes loads the
 * seed into one state object, which the handlers share, so a mark changes what the next feed
 * request returns. Both feeds go through the same query parsing and page selection and differ only
 * in how they shape an item and reply to errors. Paging works by timestamp and relies on the items
 * being sorted newest first when the state is built.
 */
#include "fake_service/routes/latest_routes.h"

#include "fake_service/fake_service.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QSet>
#include <algorithm>
#include <memory>

namespace {

struct SeededItem
{
    Json seed;
    double timestamp = 0; // seconds
    // Holds member ids as text, the same form that the mark request's user field must have to
    // match.
    QSet<QString> markedBy;

    qint64 id() const { return seed.value("id", qint64(0)); }
    QString type() const { return JsonText::toQString(seed.value("type", std::string())); }
    // Worked out from the set on each call, so the mark that brings the count to blockAt hides the
    // item from both feeds at once.
    bool blocked() const { return markedBy.size() >= LatestRoutes::blockAt; }
};

// One instance lives behind all the routes. After seeding, only the markedBy sets and the image
// cache change; the item list itself keeps its order and length.
struct LatestState
{
    QString base;
    Json authors;
    Json legacyAuthor;
    QList<SeededItem> items; // newest first
    // Keyed by request path and filled on first request.
    QHash<QString, QByteArray> images;
};

// A value that isn't a string becomes an empty QString instead of throwing, so callers can pass
// unchecked JSON and test the result.
QString text(const Json &value)
{
    return value.is_string() ? JsonText::toQString(value.get<std::string>()) : QString();
}

std::string toStd(const QString &value)
{
    return JsonText::toStd(value);
}

Json detail(const QString &message)
{
    Json body = Json::object();
    body["detail"] = toStd(message);
    return body;
}

std::shared_ptr<LatestState> seededState(const QString &base)
{
    auto state = std::make_shared<LatestState>();
    const Json seed = loadSeed(QStringLiteral("latest_items.json"));
    state->base = base;
    state->authors = seed.at("authors");
    state->legacyAuthor = seed.at("legacyAuthor");
    // Whole seconds, so the text forms name exactly the instant the feed pages by.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const Json &item : seed.at("items")) {
        SeededItem seeded;
        seeded.seed = item;
        // Seed times are ages in minutes: an item with minutes 5 is stamped now - 300. The feed
        // therefore looks equally fresh on every start.
        seeded.timestamp = double(now - item.at("minutes").get<qint64>() * 60);
        // The number form carries a fraction of a second, as the service's clock does.
        if (item.at("time") == "timestamp")
            seeded.timestamp += 0.25;
        for (const Json &member : item.at("marked_by"))
            seeded.markedBy.insert(text(member));
        state->items.append(std::move(seeded));
    }
    // pageOf stops at the first item beyond its limit, which gives the newest ones only because of
    // this order. The seed file itself may list items in any order.
    std::sort(state->items.begin(), state->items.end(),
              [](const SeededItem &a, const SeededItem &b) { return a.timestamp > b.timestamp; });
    return state;
}

struct Author
{
    qint64 id = 0;
    QString name;
    // Makes currentItem leave the nested user object empty and send the flat keys instead.
    bool legacy = false; // sent with the flat author keys only
};

Author authorOf(const LatestState &state, const SeededItem &item)
{
    // The seed's author is either the word "legacy" or a numeric id written as text, which is also
    // the key into authors. An id missing there makes at() throw.
    const QString key = text(item.seed.at("author"));
    if (key == u"legacy")
        return {state.legacyAuthor.at("id").get<qint64>(), text(state.legacyAuthor.at("name")), true};
    return {key.toLongLong(), text(state.authors.at(toStd(key)).at("name")), false};
}

QString coverAddress(const LatestState &state, const SeededItem &item)
{
    // No cover gives an empty string, so the cover key is still present in the JSON.
    if (!item.seed.at("cover").get<bool>())
        return {};
    return state.base + QStringLiteral("/media/cover/%1-%2.png").arg(item.type()).arg(item.id());
}

QString avatarAddress(const LatestState &state, qint64 authorId)
{
    return state.base + QStringLiteral("/media/avatar/%1.png").arg(authorId);
}

QString siteAddress(const LatestState &state, const SeededItem &item)
{
    return state.base + QStringLiteral("/%1/%2").arg(item.type()).arg(item.id());
}

Json currentItem(const LatestState &state, const SeededItem &item, const QString &user)
{
    const Author author = authorOf(state, item);
    Json json = Json::object();
    json["id"] = item.id();
    json["type"] = toStd(item.type());
    json["title"] = item.seed.at("title");
    json["content"] = item.seed.at("content");
    json["cover"] = toStd(coverAddress(state, item));
    // Multiplying before the cast keeps the quarter second that number-form items carry, as 250
    // ms.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(item.timestamp * 1000), Qt::LocalTime);
    const Json &form = item.seed.at("time");
    // Each item sends its time in just one form. The conversion to a fixed offset is needed
    // because Qt::ISODate prints no offset for a plain local time; the last form is local time
    // with no zone at all.
    if (form == "timestamp")
        json["created_at_timestamp"] = item.timestamp;
    else if (form == "zoned")
        json["created_at"] = toStd(time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate));
    else
        json["created_at"] = toStd(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (author.legacy) {
        // The key stays but holds an empty object, so a client has to look inside it before
        // falling back to the flat keys.
        json["user"] = Json::object();
        json["author"] = toStd(author.name);
        json["author_id"] = author.id;
        json["author_avatar"] = toStd(avatarAddress(state, author.id));
    } else {
        Json user = Json::object();
        user["id"] = author.id;
        user["name"] = toStd(author.name);
        user["avatar"] = toStd(avatarAddress(state, author.id));
        json["user"] = user;
    }
    json["like_count"] = item.seed.at("likes");
    json["comment_count"] = item.seed.at("comments");
    json["view_count"] = item.seed.at("views");
    json["category_name"] = item.seed.at("category");
    json["source_url"] = toStd(siteAddress(state, item));
    json["mark_count"] = item.markedBy.size();
    // A request without a user gets false, whatever the set holds.
    json["marked_by_me"] = !user.isEmpty() && item.markedBy.contains(user);
    return json;
}

// The older contract's shape: flat author keys, short count names, seconds only, no member's marks.
Json legacyItem(const LatestState &state, const SeededItem &item)
{
    const Author author = authorOf(state, item);
    Json json = Json::object();
    json["id"] = item.id();
    json["type"] = toStd(item.type());
    json["title"] = item.seed.at("title");
    json["description"] = item.seed.at("content");
    json["cover"] = toStd(coverAddress(state, item));
    json["created_at_timestamp"] = item.timestamp;
    json["author"] = toStd(author.name);
    json["author_id"] = author.id;
    json["author_avatar"] = toStd(avatarAddress(state, author.id));
    json["likes"] = item.seed.at("likes");
    json["comments"] = item.seed.at("comments");
    json["views"] = item.seed.at("views");
    json["category"] = item.seed.at("category");
    json["url"] = toStd(siteAddress(state, item));
    json["mark_count"] = item.markedBy.size();
    return json;
}

struct PageRequest
{
    int limit = 20;
    std::optional<double> before;
    bool valid = true;
};

PageRequest pageRequest(const FakeRequest &request)
{
    PageRequest page;
    if (request.hasQuery(QStringLiteral("limit"))) {
        bool ok = false;
        const int limit = request.queryValue(QStringLiteral("limit")).toInt(&ok);
        // Zero, negative and non-numeric limits are refused, while large ones are cut down:
        // limit=200 gives 50.
        page.valid = ok && limit > 0;
        page.limit = std::min(limit, 50);
    }
    if (request.hasQuery(QStringLiteral("before"))) {
        bool ok = false;
        page.before = request.queryValue(QStringLiteral("before")).toDouble(&ok);
        // Combined with the earlier result so that a good before can't hide a bad limit.
        page.valid = page.valid && ok;
    }
    return page;
}

// The visible items of one page, and whether older ones remain.
QList<const SeededItem *> pageOf(const LatestState &state, const PageRequest &page, bool &more)
{
    // The pointers refer into state.items, so they hold only while that list isn't changed or
    // replaced.
    QList<const SeededItem *> items;
    more = false;
    for (const SeededItem &item : state.items) {
        // The comparison leaves out an item stamped exactly at before, so sending back the last
        // item's timestamp doesn't repeat that item.
        if (item.blocked() || (page.before && item.timestamp >= *page.before))
            continue;
        // Tested before appending, so more means another visible item was really found. With limit
        // 2, three visible items set it, while exactly two end the loop with it still false.
        if (items.size() == page.limit) {
            more = true;
            break;
        }
        items.append(&item);
    }
    return items;
}

FakeReply feed(const LatestState &state, const FakeRequest &request)
{
    const PageRequest page = pageRequest(request);
    if (!page.valid)
        return FakeReply::json(detail(QStringLiteral("分页参数无效")), 422);
    const QString user = request.queryValue(QStringLiteral("user"));
    bool more = false;
    const QList<const SeededItem *> items = pageOf(state, page, more);
    Json list = Json::array();
    for (const SeededItem *item : items)
        list.push_back(currentItem(state, *item, user));
    Json data = Json::object();
    data["list"] = list;
    // more is set only when the page is full, and a valid limit is at least 1, so constLast() has
    // an item to read. On the last page the cursor is null.
    data["next_before"] = more ? Json(items.constLast()->timestamp) : Json();
    return FakeReply::envelope(data);
}

FakeReply legacyFeed(const LatestState &state, const FakeRequest &request)
{
    const PageRequest page = pageRequest(request);
    if (!page.valid)
        return FakeReply::raw("bad request", 400);
    bool more = false;
    Json list = Json::array();
    for (const SeededItem *item : pageOf(state, page, more))
        list.push_back(legacyItem(state, *item));
    // A bare array with no envelope or cursor; the last item's created_at_timestamp can serve as
    // the next before.
    return FakeReply::json(list);
}

FakeReply mark(LatestState &state, const FakeRequest &request, bool cancel)
{
    const std::optional<Json> body = request.jsonBody();
    // The checks run from request shape to user, item and blocked state, and all come before the
    // first change, so a refused request leaves the marks as they were.
    if (!body || !body->is_object() || !body->contains("id") || !body->contains("type") || !body->contains("user"))
        return FakeReply::json(detail(QStringLiteral("请求格式错误")), 422);
    const Json &id = body->at("id");
    const QString type = text(body->at("type"));
    const QString user = text(body->at("user"));
    bool numeric = false;
    // Only the success flag matters here. An empty, non-numeric or non-string user fails to parse
    // and gets the 401.
    user.toLongLong(&numeric);
    if (!numeric)
        return FakeReply::json(detail(QStringLiteral("请先登录")), 401);

    const auto found = std::find_if(state.items.begin(), state.items.end(), [&](const SeededItem &item) {
        // Id and type must both match. The integer test comes first because get would throw on a
        // string, so an id sent as "7" ends in the 404.
        return id.is_number_integer() && item.id() == id.get<qint64>() && item.type() == type;
    });
    if (found == state.items.end())
        return FakeReply::json(detail(QStringLiteral("帖子不存在")), 404);
    SeededItem &item = *found;
    // Applies to cancelling too, so once an item reaches blockAt its marks can no longer drop and
    // it stays blocked.
    if (item.blocked()) {
        return FakeReply::json(detail(cancel ? QStringLiteral("帖子已被屏蔽，无法取消标记")
                                             : QStringLiteral("该帖子已被屏蔽")),
                               409);
    }
    if (cancel) {
        if (!item.markedBy.remove(user))
            return FakeReply::failure(0, QStringLiteral("你还没有标记过该帖子"));
    } else {
        item.markedBy.insert(user); // marking twice counts once
    }
    Json data = Json::object();
    // Both values are read after the change. The mark that reaches blockAt still succeeds and
    // reports blocked as true; the next request for that item gets the 409.
    data["mark_count"] = item.markedBy.size();
    data["blocked"] = item.blocked();
    return FakeReply::envelope(data);
}

// A plain colour per address, so covers and avatars tell apart in the demo.
QByteArray placeholderImage(LatestState &state, const QString &path)
{
    if (const auto cached = state.images.constFind(path); cached != state.images.constEnd())
        return *cached;
    const bool avatar = path.contains(u"/avatar/");
    QImage image(avatar ? QSize(64, 64) : QSize(320, 160), QImage::Format_RGB32);
    // The remainder is taken before the cast to int, which keeps the hue within 0 to 359. The same
    // path always hashes to the same colour within a run.
    image.fill(QColor::fromHsv(int(qHash(path) % 360), 90, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    state.images.insert(path, bytes);
    return bytes;
}

} // namespace

void installLatestRoutes(FakeService &latest)
{
    // Each handler captures its own shared_ptr, so the state lives as long as the routes do. The
    // base address is copied here once, so the service's address must be settled before this call.
    const std::shared_ptr<LatestState> state = seededState(latest.baseUrl().toString());
    latest.route(QByteArrayLiteral("GET"), QString::fromLatin1(LatestRoutes::feedPath),
                 [state](const FakeRequest &request) { return feed(*state, request); });
    latest.route(QByteArrayLiteral("GET"), QString::fromLatin1(LatestRoutes::legacyFeedPath),
                 [state](const FakeRequest &request) { return legacyFeed(*state, request); });
    latest.route(QByteArrayLiteral("POST"), QString::fromLatin1(LatestRoutes::markPath),
                 [state](const FakeRequest &request) { return mark(*state, request, false); });
    latest.route(QByteArrayLiteral("POST"), QString::fromLatin1(LatestRoutes::cancelMarkPath),
                 [state](const FakeRequest &request) { return mark(*state, request, true); });
    // The path isn't checked against the seeded items: any address under /media/ gets a picture.
    latest.route(QByteArrayLiteral("GET"), QStringLiteral("/media/*"), [state](const FakeRequest &request) {
        return FakeReply::raw(placeholderImage(*state, request.path), 200, QByteArrayLiteral("image/png"));
    });
}
