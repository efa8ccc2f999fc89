/*
 * Serves a small social timeline from memory: paged posts, forwards, comments with replies, and
 * reactions. loadState reads the seeds into one FeedState that every handler shares, so a write
 * shows in the next read. Stored items keep their seeded figures; present and presentFeed work on
 * copies and fill in the current counts for each reply. Posts and comments are joined through a
 * comment area id. The service must be listening before installation, because its address is
 * written into the seeds.
 */
#include "fake_service/fake_service.h"
#include "core/common/value_converters.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <memory>

// The timeline: posts of the demo members (plain, with images, forwarding a video, an article and another
// post, one the service created for a video), the comment areas of posts, videos and articles with their
// replies, and the reactions of posts and comments. A post's counts are what is held: its comments as its
// area holds them, its likes with the member's. The signed-in member is the one whose token is sent, the
// seed's "me" for a request without one the login routes issued.

namespace {

// Post 20007 has area 25007; /v1/comment/area_info and /v1/comment/get_resource turn this around,
// so seeded posts have to follow the same rule.
constexpr qint64 areaBase = 25000; // a post's comment area is areaBase + (id - 20000)
constexpr int feedPageSize = 10;
constexpr int commentPageSize = 20;

// Seed addresses name the service as "{base}" so they follow whatever port it listens on.
Json seedWithBase(const QString &name, const QUrl &base)
{
    // Replacing in the dumped text reaches addresses at any depth. The base address holds no
    // character that JSON escapes, so the text still parses.
    QString text = JsonText::dump(loadSeed(name));
    text.replace(QStringLiteral("{base}"), base.toString());
    return *JsonText::parse(text);
}

// 0 stands for a missing id, so real items need ids above 0.
qint64 idOf(const Json &item)
{
    return asInt(pick(item, {"id"})).value_or(0);
}

// Comments and replies share this type and one list. A top-level comment has its area and parent
// 0; a reply has its parent and area 0, and finds its area through areaOf.
struct Comment
{
    qint64 areaId = 0;
    qint64 parentId = 0; // 0 for a top-level comment
    Json item;
};

// Any non-blank header counts, even a token the login routes never issued; memberOf then falls
// back to the seed's "me", so made-up sessions still work.
bool signedIn(const FakeRequest &request)
{
    return !request.header("authorization").trimmed().isEmpty();
}

// The reaction sets hold item ids without a member, so they are not split by who is signed in.
// Seeded counts stay as loaded, and the sets are added on top when a reply is built.
struct FeedState
{
    qint64 me = 0;
    QUrl base;
    QList<Json> feeds; // newest first
    // Older posts of a few members, found on their profiles (and by id) but past the timeline's pages.
    QList<Json> memberFeeds; // newest first
    QList<Comment> comments;
    QSet<qint64> likedComments;
    QSet<qint64> likedFeeds;
    QSet<qint64> dislikedFeeds;
    QHash<qint64, QSet<qint64>> following; // member -> members they follow
    QHash<qint64, Json> members;
    QList<Json> works;
    qint64 nextFeedId = 0;
    qint64 nextCommentId = 0;

    // Searches the timeline, then the older member posts. The pointer goes into a list, so it must
    // not be used after posts are added or removed.
    Json *feed(qint64 id)
    {
        for (Json &feed : feeds) {
            if (idOf(feed) == id)
                return &feed;
        }
        for (Json &feed : memberFeeds) {
            if (idOf(feed) == id)
                return &feed;
        }
        return nullptr;
    }

    // The cast lets both overloads share one search, which itself changes no post.
    const Json *feed(qint64 id) const { return const_cast<FeedState *>(this)->feed(id); }

    // Finds replies as well as top-level comments, so callers that need one kind must check
    // parentId. Adding or removing comments invalidates the pointer.
    Comment *comment(qint64 id)
    {
        for (Comment &comment : comments) {
            if (idOf(comment.item) == id)
                return &comment;
        }
        return nullptr;
    }

    // Builds the short author object that posts and comments embed. An unknown id still gives an
    // object with that id, its name and avatar empty.
    Json author(qint64 id) const
    {
        const Json member = members.value(id, Json::object());
        Json user = Json::object();
        user["id"] = id;
        user["name"] = JsonText::toStd(asText(pick(member, {"name"})));
        user["avatar"] = JsonText::toStd(asText(pick(member, {"avatar"})));
        return user;
    }

    // The comment as the signed-in member sees it: the like count and whether they liked it.
    Json present(const Comment &comment) const
    {
        // A copy is changed, so the seeded count is never raised twice: with 12 seeded likes a
        // liked comment shows 13, and 12 again after a cancel.
        Json item = comment.item;
        const qint64 id = idOf(item);
        qint64 count = asInt(item["like_status"]["like"]["count"]).value_or(0);
        const bool liked = likedComments.contains(id);
        item["like_status"]["like"]["count"] = count + (liked ? 1 : 0);
        item["like_status"]["like"]["is_active"] = liked;
        // Replies are counted afresh each time, so creating or deleting one needs no counter kept
        // in step.
        qint64 replies = 0;
        for (const Comment &other : comments)
            replies += other.parentId == id ? 1 : 0;
        // Replies cannot have replies of their own, so their count is left as it is.
        if (comment.parentId == 0)
            item["reply_count"] = replies;
        return item;
    }

    // The comments an area holds, replies aside, as the comment list counts them.
    qint64 commentsIn(qint64 areaId) const
    {
        return std::count_if(comments.cbegin(), comments.cend(),
                             [areaId](const Comment &c) { return c.parentId == 0 && c.areaId == areaId; });
    }

    // The post's likes with the member's.
    qint64 likesOf(const Json &post) const
    {
        const Json &like = asMap(pick(asMap(pick(post, {"like_status"})), {"like"}));
        // Two shapes occur in the data: a flat like_count, which wins, and the nested
        // like_status.like.count. A post with neither starts from 0.
        const qint64 seeded = asInt(pick(post, {"like_count"})).value_or(asInt(pick(like, {"count"})).value_or(0));
        return seeded + (likedFeeds.contains(idOf(post)) ? 1 : 0);
    }

    // Writes the post's counts into item, the post or a copy that forwards it, under the keys item uses.
    void writeCounts(Json &item, const Json &post, bool member) const
    {
        // The figures come from post, while item decides the keys they are written under. member
        // affects is_active but not the count.
        const qint64 likes = likesOf(post);
        const bool liked = member && likedFeeds.contains(idOf(post));
        const qint64 held = commentsIn(asInt(pick(post, {"comment_area_id"})).value_or(0));
        if (item.contains("like_count")) {
            item["like_count"] = likes;
        } else {
            item["like_status"]["like"]["count"] = likes;
            item["like_status"]["like"]["is_active"] = liked;
        }
        // The first of these keys that item has is rewritten; an item with none of them gains
        // comment_count.
        const char *commentKey = "comment_count";
        for (const char *key : {"comment_count", "floor_count", "floor_num"}) {
            if (item.contains(key)) {
                commentKey = key;
                break;
            }
        }
        item[commentKey] = held;
    }

    // The post as the member sees it; a post it forwards shows that post's counts.
    Json presentFeed(Json item, bool member) const
    {
        // Keeps the post as stored, so the counts are worked out from figures that writeCounts
        // does not touch.
        const Json post = item;
        writeCounts(item, post, member);
        if (auto extra = item.find("extra"); extra != item.end() && extra->is_object()) {
            auto resource = extra->find("resource");
            if (resource != extra->end() && resource->is_object() && asInt(pick(*resource, {"type"})) == 3) {
                // A forward holds a copy made when it was published. Its counts are refreshed
                // while the original exists; after a deletion the copy keeps the old ones.
                if (const Json *forwarded = feed(idOf(*resource)))
                    writeCounts(*resource, *forwarded, member);
            }
        }
        return item;
    }

    // One step up is enough, because create_reply refuses a reply to a reply. If the parent is
    // gone the result is 0, which is no area.
    qint64 areaOf(const Comment &comment)
    {
        if (comment.parentId == 0)
            return comment.areaId;
        const Comment *parent = this->comment(comment.parentId);
        return parent ? parent->areaId : 0;
    }
};

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A missing or unreadable body becomes an empty object, so handlers need just one path: their own
// field checks then refuse the request.
Json bodyOf(const FakeRequest &request)
{
    return request.jsonBody().value_or(Json::object());
}

// The 404 is the code in the body; the HTTP status stays 200, the default of failure().
FakeReply notFound(const QString &message)
{
    return FakeReply::failure(404, message);
}

std::shared_ptr<FeedState> loadState(const QUrl &base)
{
    auto state = std::make_shared<FeedState>();
    state->base = base;
    const Json users = seedWithBase(QStringLiteral("user_members.json"), base);
    state->me = asInt(users["me"]).value_or(10001);
    for (const Json &member : users["members"])
        state->members.insert(asInt(member["id"]).value_or(0), member);
    // Each pair is follower, then followed: [10001, 10002] puts 10002 into the set of 10001.
    for (const Json &pair : users["follows"])
        state->following[asInt(pair[0]).value_or(0)].insert(asInt(pair[1]).value_or(0));
    for (const Json &work : users["works"])
        state->works.append(work);

    const Json seed = seedWithBase(QStringLiteral("feed_timeline.json"), base);
    for (const Json &feed : seed["feeds"])
        state->feeds.append(feed);
    // Descending ids mean newest first. The start_id paging and the newest-first prepend in
    // publish rely on this order.
    std::sort(state->feeds.begin(), state->feeds.end(),
              [](const Json &a, const Json &b) { return idOf(a) > idOf(b); });
    // After the sort the first post has the highest id. The timeline seed must not be empty, and
    // the ids of member posts, not looked at here, have to lie below it.
    state->nextFeedId = idOf(state->feeds.first()) + 1;
    for (const Json &feed : seed["member_feeds"])
        state->memberFeeds.append(feed);
    std::sort(state->memberFeeds.begin(), state->memberFeeds.end(),
              [](const Json &a, const Json &b) { return idOf(a) > idOf(b); });
    qint64 lastComment = 30000;
    for (const Json &entry : seed["comments"]) {
        state->comments.append({asInt(entry["area_id"]).value_or(0), 0, entry["comment"]});
        lastComment = std::max(lastComment, idOf(entry["comment"]));
    }
    for (const Json &entry : seed["replies"]) {
        state->comments.append({0, asInt(entry["comment_id"]).value_or(0), entry["reply"]});
        lastComment = std::max(lastComment, idOf(entry["reply"]));
    }
    // Comments and replies draw ids from one counter, above every seeded id and at least 30201: a
    // highest seed id of 30057 gives 30201, one of 30300 gives 30301.
    state->nextCommentId = std::max<qint64>(lastComment + 1, 30201);
    return state;
}

// Uses up an id and builds the item, but leaves storing it to the caller, who knows whether it is
// a comment or a reply. user_id is what the delete route later checks for ownership.
Json newComment(FeedState &state, qint64 author, const Json &body)
{
    Json item = Json::object();
    const qint64 id = state.nextCommentId++;
    item["id"] = id;
    item["user_id"] = author;
    item["user"] = state.author(author);
    item["content"] = JsonText::toStd(asText(pick(body, {"content"})));
    item["created_at"] = JsonText::toStd(nowText());
    item["like_status"]["like"]["count"] = 0;
    item["reply_count"] = 0;
    const QStringList images = feedImages(pick(body, {"images"}));
    // content_ext appears just on comments that have images, so clients see both forms.
    if (!images.isEmpty()) {
        Json list = Json::array();
        for (const QString &image : images)
            list.push_back(JsonText::toStd(image));
        item["content_ext"]["images"] = list;
    }
    return item;
}

// What a forward points at: a post of the timeline, a work of the demo members, or a seeded video or
// article of the content lists.
Json forwardedResource(FeedState &state, const FakeService &api, qint64 id, int type)
{
    // Sources are tried in order: a post held here, a work from the seed, then the card another
    // feature's routes supply. The result is a copy, so the forward survives the deletion of its
    // source.
    if (type == 3) {
        if (const Json *feed = state.feed(id)) {
            Json resource = *feed;
            resource["type"] = 3;
            // A forwarded forward loses its own resource, which keeps the nesting one level deep.
            resource.erase("extra");
            return resource;
        }
    }
    for (const Json &work : state.works) {
        if (idOf(work) == id && asInt(pick(work, {"type"})) == type) {
            Json resource = work;
            // Works store just a user_id, while clients expect the author object.
            resource["user"] = state.author(asInt(pick(work, {"user_id"})).value_or(0));
            return resource;
        }
    }
    if (Json card = api.contentCard(type, id); !card.is_null())
        return card;
    // An unknown item still gives a bare id and type, so forwarding it succeeds.
    Json resource = Json::object();
    resource["id"] = id;
    resource["type"] = type;
    return resource;
}

void installFeedListRoutes(FakeService &api, const std::shared_ptr<FeedState> &state)
{
    // api is captured by reference, which holds because the handler is stored in api itself and
    // cannot outlive it.
    api.route("GET", QStringLiteral("/v1/feeds/list"), [state, &api](const FakeRequest &request) {
        const qint64 startId = request.queryValue(QStringLiteral("start_id")).toLongLong();
        const bool follow = request.queryValue(QStringLiteral("follow")) == u"1";
        const bool hasUser = request.hasQuery(QStringLiteral("user_id"));
        const qint64 userId = request.queryValue(QStringLiteral("user_id")).toLongLong();
        Json list = Json::array();
        // Member posts join in just for one member's profile. Appended behind the timeline, they
        // keep the list newest first as long as they are older than it.
        QList<Json> candidates = state->feeds;
        if (hasUser && !follow)
            candidates.append(state->memberFeeds);
        for (const Json &feed : std::as_const(candidates)) {
            const qint64 id = idOf(feed);
            const qint64 author = idOf(asMap(pick(feed, {"user"})));
            // start_id is the last id the client already has and is left out: 20031 continues with
            // 20030. Missing or 0 starts at the top.
            if (startId > 0 && id >= startId)
                continue;
            // With a user_id this lists the posts of those that user follows, otherwise of those
            // the requester follows. A member who follows nobody gets an empty list.
            if (follow && !state->following.value(hasUser ? userId : api.memberOf(request, state->me)).contains(author))
                continue;
            if (!follow && hasUser && author != userId)
                continue;
            list.push_back(state->presentFeed(feed, signedIn(request)));
            if (list.size() == feedPageSize)
                break;
        }
        Json data = Json::object();
        data["list"] = list;
        return FakeReply::envelope(data);
    });

    // Posts by their latest reply; this list delivers each post wrapped with its reply time.
    api.route("GET", QStringLiteral("/v1/feeds/new_reply_list"), [state](const FakeRequest &request) {
        const int page = std::max(1, request.queryValue(QStringLiteral("page")).toInt());
        // A missing size reads as 0 and is raised to 1. Page 3 of size 20 covers indexes 40 to 59.
        const int size = std::clamp(request.queryValue(QStringLiteral("size")).toInt(), 1, 50);
        Json list = Json::array();
        for (qsizetype i = qsizetype(page - 1) * size; i < state->feeds.size() && list.size() < size_t(size); ++i) {
            Json entry = Json::object();
            entry["feed"] = state->presentFeed(state->feeds.at(i), signedIn(request));
            // Entries keep the timeline's order and carry the post's created_at as last_reply_at.
            entry["last_reply_at"] = pick(state->feeds.at(i), {"created_at"});
            list.push_back(entry);
        }
        Json data = Json::object();
        data["feeds"] = list;
        return FakeReply::envelope(data);
    });

    api.route("GET", QStringLiteral("/v1/feeds/get"), [state](const FakeRequest &request) {
        const Json *feed = state->feed(request.queryValue(QStringLiteral("id")).toLongLong());
        return feed ? FakeReply::envelope(state->presentFeed(*feed, signedIn(request)))
                    : notFound(QStringLiteral("动态不存在或已删除"));
    });
}

void installFeedWriteRoutes(FakeService &api, const std::shared_ptr<FeedState> &state)
{
    // Shared by create and forward, which fill in the content. Everything the service decides is
    // set here, overwriting what feed held: id, author, time, zero counts and the comment area.
    auto publish = [state, &api](const FakeRequest &request, Json feed) {
        const qint64 id = state->nextFeedId++;
        feed["id"] = id;
        feed["user"] = state->author(api.memberOf(request, state->me));
        feed["created_at"] = JsonText::toStd(nowText());
        feed["like_status"]["like"]["count"] = 0;
        feed["comment_count"] = 0;
        feed["view_count"] = 0;
        // Id 20041 gets area 25041, so the area routes can work back to the post.
        feed["comment_area_id"] = areaBase + (id - 20000);
        // New ids are the highest so far, so putting the post in front keeps the order without
        // sorting.
        state->feeds.prepend(feed);
    };

    api.route("POST", QStringLiteral("/v1/feeds/create"), [state, publish](const FakeRequest &request) {
        const Json body = bodyOf(request);
        // Text of blanks alone is refused, but accepted text is stored untrimmed. A forward, by
        // contrast, may have no text.
        if (trimmedText(asText(pick(body, {"content"}))).isEmpty())
            return FakeReply::failure(0, QStringLiteral("动态内容不能为空"));
        Json feed = Json::object();
        feed["content"] = pick(body, {"content"});
        feed["images"] = pick(body, {"images"});
        if (!pick(body, {"tags"}).is_null())
            feed["tags"] = pick(body, {"tags"});
        publish(request, feed);
        return FakeReply::envelope(nullptr);
    });

    api.route("POST", QStringLiteral("/v1/feeds/forward"), [state, publish, &api](const FakeRequest &request) {
        const Json body = bodyOf(request);
        const qint64 id = asInt(pick(body, {"resource_id"})).value_or(0);
        // A missing type becomes -1, because 0 is itself a type that can be forwarded.
        const int type = int(asInt(pick(body, {"resource_type"})).value_or(-1));
        if (id <= 0 || (type != 0 && type != 1 && type != 3))
            return FakeReply::failure(0, QStringLiteral("转发的内容不存在"));
        Json feed = Json::object();
        feed["content"] = JsonText::toStd(asText(pick(body, {"content"})));
        feed["extra"]["resource"] = forwardedResource(*state, api, id, type);
        publish(request, feed);
        return FakeReply::envelope(nullptr);
    });

    api.route("POST", QStringLiteral("/v1/feeds/delete"), [state, &api](const FakeRequest &request) {
        const qint64 id = asInt(pick(bodyOf(request), {"id"})).value_or(0);
        const Json *feed = state->feed(id);
        if (!feed)
            return notFound(QStringLiteral("动态不存在或已删除"));
        // Ownership is checked before removeIf, since feed points into that list and is not valid
        // afterwards.
        if (idOf(asMap(pick(*feed, {"user"}))) != api.memberOf(request, state->me))
            return FakeReply::failure(403, QStringLiteral("只能删除自己的动态"));
        state->feeds.removeIf([id](const Json &feed) { return idOf(feed) == id; });
        return FakeReply::envelope(nullptr);
    });
}

void installCommentRoutes(FakeService &api, const std::shared_ptr<FeedState> &state)
{
    api.route("GET", QStringLiteral("/v1/comment/list"), [state](const FakeRequest &request) {
        const qint64 areaId = request.queryValue(QStringLiteral("area_id")).toLongLong();
        const int page = std::max(1, request.queryValue(QStringLiteral("page")).toInt());
        // Anything but "asc", a missing order included, means newest first.
        const bool newestFirst = request.queryValue(QStringLiteral("order")) != u"asc";
        // Pointers avoid copying the comments; they hold because nothing in this handler changes
        // the list.
        QList<const Comment *> inArea;
        for (const Comment &comment : std::as_const(state->comments)) {
            if (comment.parentId == 0 && comment.areaId == areaId)
                inArea.append(&comment);
        }
        std::sort(inArea.begin(), inArea.end(), [newestFirst](const Comment *a, const Comment *b) {
            return newestFirst ? idOf(a->item) > idOf(b->item) : idOf(a->item) < idOf(b->item);
        });
        Json data = Json::object();
        data["list"] = Json::array();
        // Page 2 covers indexes 20 to 39. A page past the end gives an empty list with the total
        // still filled in.
        for (qsizetype i = qsizetype(page - 1) * commentPageSize; i < inArea.size() && i < page * commentPageSize; ++i)
            data["list"].push_back(state->present(*inArea.at(i)));
        data["total"] = inArea.size();
        return FakeReply::envelope(data);
    });

    api.route("GET", QStringLiteral("/v1/comment/reply_list"), [state](const FakeRequest &request) {
        const qint64 parentId = request.queryValue(QStringLiteral("comment_id")).toLongLong();
        const int page = std::max(1, request.queryValue(QStringLiteral("page")).toInt());
        Json list = Json::array();
        // Counts matching replies alone, so pages do not depend on what lies between them in the
        // shared list. Replies come in stored order, new ones last, and as a bare array without a
        // total.
        qsizetype index = 0;
        for (const Comment &comment : std::as_const(state->comments)) {
            if (comment.parentId != parentId)
                continue;
            if (index >= qsizetype(page - 1) * commentPageSize && index < page * commentPageSize)
                list.push_back(state->present(comment));
            ++index;
        }
        return FakeReply::envelope(list);
    });

    api.route("POST", QStringLiteral("/v1/comment/create"), [state, &api](const FakeRequest &request) {
        const Json body = bodyOf(request);
        const qint64 areaId = asInt(pick(body, {"area_id"})).value_or(0);
        // Just the sign is checked: areas of videos and articles are used too, and this state has
        // no list of them.
        if (areaId <= 0)
            return notFound(QStringLiteral("评论区不存在"));
        state->comments.append({areaId, 0, newComment(*state, api.memberOf(request, state->me), body)});
        return FakeReply::envelope(nullptr);
    });

    api.route("POST", QStringLiteral("/v1/comment/create_reply"), [state, &api](const FakeRequest &request) {
        const Json body = bodyOf(request);
        const qint64 parentId = asInt(pick(body, {"comment_id"})).value_or(0);
        const Comment *parent = state->comment(parentId);
        // Replies are one level deep; areaOf and the reply counts depend on that.
        if (!parent || parent->parentId != 0)
            return notFound(QStringLiteral("评论不存在或已删除"));
        state->comments.append({0, parentId, newComment(*state, api.memberOf(request, state->me), body)});
        return FakeReply::envelope(nullptr);
    });

    api.route("POST", QStringLiteral("/v1/comment/delete"), [state, &api](const FakeRequest &request) {
        const qint64 id = asInt(pick(bodyOf(request), {"comment_id"})).value_or(0);
        const Comment *comment = state->comment(id);
        if (!comment)
            return notFound(QStringLiteral("评论不存在或已删除"));
        // A comment without a user_id equals no member and cannot be deleted by anyone.
        if (asInt(pick(comment->item, {"user_id"})) != api.memberOf(request, state->me))
            return FakeReply::failure(403, QStringLiteral("只能删除自己的评论"));
        // Deleting a comment takes its replies along, which would otherwise stay behind with no
        // parent and no area. The comment pointer is not valid after this.
        state->comments.removeIf([id](const Comment &c) { return idOf(c.item) == id || c.parentId == id; });
        return FakeReply::envelope(nullptr);
    });

    // The reactions of posts (type 3) and comments (type 4) are kept here, those of videos and articles by
    // the content routes.
    auto react = [state](const QString &action) {
        // Each action gets a handler of its own with the action's name bound in, so the three
        // routes share one body.
        return [state, action](const FakeRequest &request) {
            const Json body = bodyOf(request);
            const qint64 id = asInt(pick(body, {"id"})).value_or(0);
            const std::optional<qint64> type = asInt(pick(body, {"type"}));
            if (type == 4) {
                if (!state->comment(id))
                    return notFound(QStringLiteral("评论不存在或已删除"));
                // Comments have no dislike set, so "dislike" and "cancel" both just take the like
                // back.
                if (action == u"like")
                    state->likedComments.insert(id);
                else
                    state->likedComments.remove(id);
            } else if (type == 3) {
                if (!state->feed(id))
                    return notFound(QStringLiteral("动态不存在或已删除"));
                // Clearing both sets first keeps like and dislike exclusive: a dislike after a
                // like lowers the likes by 1. For "cancel" the clearing is the whole job.
                state->likedFeeds.remove(id);
                state->dislikedFeeds.remove(id);
                if (action == u"like")
                    state->likedFeeds.insert(id);
                else if (action == u"dislike")
                    state->dislikedFeeds.insert(id);
            } else {
                // Other types, or none given, go on to the next older route of the path, so the
                // content routes must be installed before these.
                return FakeReply::passOn();
            }
            return FakeReply::envelope(nullptr);
        };
    };
    for (const char *action : {"like", "dislike", "cancel"})
        api.route("POST", QStringLiteral("/v1/like/") + QLatin1String(action), react(QString::fromLatin1(action)));

    // A post's reactions as its page shows them: the likes its card shows.
    api.route("GET", QStringLiteral("/v1/like/status"), [state](const FakeRequest &request) {
        if (request.queryValue(QStringLiteral("type")) != u"3")
            return FakeReply::passOn();
        const qint64 id = request.queryValue(QStringLiteral("id")).toLongLong();
        const Json *post = state->feed(id);
        if (!post)
            return notFound(QStringLiteral("动态不存在或已删除"));
        const bool member = signedIn(request);
        const bool disliked = state->dislikedFeeds.contains(id);
        Json status = Json::object();
        // The like flag is sent as a number and the dislike flag as a boolean, so a client has to
        // read both. Without a token neither is active.
        status["like"]["is_active"] = member && state->likedFeeds.contains(id) ? 1 : 0;
        status["like"]["count"] = state->likesOf(*post);
        status["dislike"]["is_active"] = member && disliked;
        // Posts have no seeded dislikes, so the count is 0 or 1.
        status["dislike"]["count"] = disliked ? 1 : 0;
        Json data = Json::object();
        data["status"] = status;
        return FakeReply::envelope(data);
    });

    api.route("GET", QStringLiteral("/v1/comment/area_info"), [state](const FakeRequest &request) {
        const qint64 areaId = request.queryValue(QStringLiteral("area_id")).toLongLong();
        // Area 25007 gives post 20007. An area whose computed id matches no held post is answered
        // as not found.
        const qint64 feedId = 20000 + (areaId - areaBase);
        if (!state->feed(feedId))
            return notFound(QStringLiteral("评论区不存在"));
        Json data = Json::object();
        data["area_id"] = areaId;
        data["resource_id"] = feedId;
        data["resource_type"] = 3;
        return FakeReply::envelope(data);
    });

    api.route("GET", QStringLiteral("/v1/comment/get"), [state](const FakeRequest &request) {
        Comment *comment = state->comment(request.queryValue(QStringLiteral("id")).toLongLong());
        if (!comment)
            return notFound(QStringLiteral("评论不存在或已删除"));
        Json item = state->present(*comment);
        // For a reply this is the area of its parent, as the reply itself stores 0.
        item["comment_area_id"] = state->areaOf(*comment);
        Json data = Json::object();
        data["comment"] = item;
        return FakeReply::envelope(data);
    });

    api.route("GET", QStringLiteral("/v1/comment/get_resource"), [state](const FakeRequest &request) {
        Comment *comment = state->comment(request.queryValue(QStringLiteral("id")).toLongLong());
        if (!comment)
            return notFound(QStringLiteral("评论不存在或已删除"));
        Json data = Json::object();
        data["resource_id"] = 20000 + (state->areaOf(*comment) - areaBase);
        data["resource_type"] = 3;
        return FakeReply::envelope(data);
    });
}

} // namespace

void installFeedRoutes(FakeService &api)
{
    // One state goes to all three installers, so a new comment raises its post's count at once.
    // The handlers share ownership and keep it alive after this function returns.
    const std::shared_ptr<FeedState> state = loadState(api.baseUrl());
    installFeedListRoutes(api, state);
    installFeedWriteRoutes(api, state);
    installCommentRoutes(api, state);
}
