/*
 * Runs the content calls of HomeRepository through a real KelvuApiClient against the shared fake
 * service, checking both what is sent and what is made of the reply. A test usually sets a reply
 * for a path, awaits the repository's coroutine, then looks at the result or at the recorded
 * requests. Calls are stored in table rows as std::function objects that receive the repository,
 * so one test body can drive many methods. The fake service is global state and is reset before
 * each row, which is what makes request counts meaningful. Tests about timing hold replies back
 * and release them in a chosen order.
 */
#include "core/network/kelvu_api_client.h"
#include "features/home/repository/home_repository.h"
#include "fake_service/fake_service.h"
#include "support/await_task.h"
#include "support/json_fixtures.h"
#include "support/test_main.h"

#include <functional>
#include <limits>

using Call = std::function<QCoro::Task<>(HomeRepository &)>;
using ListCall = std::function<QCoro::Task<QList<qint64>>(HomeRepository &)>;
using IdCall = std::function<QCoro::Task<>(HomeRepository &, qint64)>;
// Makes these types known to QVariant, which is how Qt Test stores them in columns and hands them
// to QFETCH.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(IdCall)
Q_DECLARE_METATYPE(ListCall)
Q_DECLARE_METATYPE(FakeReply)

namespace {
using KelvuTest::parsed;

// Turns the recorded query into "key=value" texts in the order it was recorded, so comparisons
// also cover parameter order. The values are compared unescaped, which is why an expected text may
// contain a space or an ampersand.
QStringList queryOf(const FakeRequest &request)
{
    QStringList pairs;
    for (const auto &[key, value] : request.query)
        pairs.append(key + u'=' + value);
    return pairs;
}

// Builds the smallest card that getDetail and getRelated need, as they take a card instead of an
// id. Its title and author differ from those in the replies, so details() can tell a value read
// from the reply from one left over from the card.
ContentPreview card(qint64 id, int type)
{
    ContentPreview::Fields fields;
    fields.id = id;
    fields.type = type;
    fields.title = QStringLiteral("卡片");
    fields.authorName = QStringLiteral("卡片作者");
    return ContentPreview(fields);
}

// Reduces cards to their ids in list order, so one comparison checks which cards were kept and how
// they were arranged.
QList<qint64> idsOf(const QList<ContentPreview> &cards)
{
    QList<qint64> ids;
    for (const ContentPreview &item : cards)
        ids.append(item.id());
    return ids;
}
} // namespace

class TestContentEndpoints : public QObject
{
    Q_OBJECT

    KelvuApiClient m_client;
    // Built from m_client and therefore declared after it: members are initialised in declaration
    // order and destroyed in reverse, so the client exists for the repository's whole life.
    HomeRepository m_repository{m_client};

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. Without the
    // reset, requests() would count calls of earlier rows and replies would leak from one row to
    // the next.
    void init() { KelvuTest::api().reset(); }

    // One row per call, giving the exact request it must cause. First pages are not alike: history
    // leaves its cursor out altogether, while favourite items send last_id=0. The lambdas are
    // coroutines and capture nothing; captures would live in the closure and not in the coroutine
    // frame, so they could be gone when the coroutine resumes.
    void requests_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("query");
        QTest::addColumn<QByteArray>("body"); // compact JSON, key order as sent

        // A read is expected to carry an empty body. The method is wrapped in QByteArray because
        // Qt Test turns a bare literal into a QString, which would not match the column's type.
        const auto get = [](const char *name, Call call, const char *path, QStringList query) {
            QTest::newRow(name) << call << QByteArray("GET") << QString::fromUtf8(path) << query << QByteArray();
        };
        // A write is expected to carry no query. Bodies are written with single quotes for
        // legibility and all of them are replaced, so an expected body cannot contain an
        // apostrophe of its own.
        const auto post = [](const char *name, Call call, const char *path, const char *body) {
            QTest::newRow(name) << call << QByteArray("POST") << QString::fromUtf8(path) << QStringList{}
                                << QByteArray(body).replace('\'', '"');
        };

        get("recommendations", [](HomeRepository &r) -> QCoro::Task<> { co_await r.getRecommendations(); },
            "/v1/recommend/get", {"category=-1", "size=10"});
        get("category contents", [](HomeRepository &r) -> QCoro::Task<> { co_await r.getCategoryContents(7); },
            "/v1/recommend/get", {"category=7", "size=20"});
        get("hot rankings", [](HomeRepository &r) -> QCoro::Task<> { co_await r.getHotRankings(); },
            "/v1/leaderboards/hot", {});
        get("categories", [](HomeRepository &r) -> QCoro::Task<> { co_await r.getCategories(); },
            "/v1/category/all", {});
        get("search title and content",
            [](HomeRepository &r) -> QCoro::Task<> {
                // Searching title and content sends no fields parameter, whereas a search of one
                // of them names it. The type -1 is sent as it is, and leaving the page out asks
                // for page 1.
                co_await r.search(QStringLiteral("猫 咪&"), SearchField::titleAndContent, SearchSort::relevance, -1);
            },
            "/v1/search/resource", {"text=猫 咪&", "type=-1", "sort=all", "page=1", "size=20"});
        get("search titles, page 3",
            [](HomeRepository &r) -> QCoro::Task<> {
                // The last two arguments are type and page. The sort value mostRewarded becomes
                // "reward" on the wire, and the page size stays 20.
                co_await r.search(QStringLiteral("x"), SearchField::title, SearchSort::mostRewarded, 1, 3);
            },
            "/v1/search/resource", {"text=x", "fields=title", "type=1", "sort=reward", "page=3", "size=20"});
        get("search content, newest",
            [](HomeRepository &r) -> QCoro::Task<> {
                // Type 0 must appear in the query like other types; it is a real value here and
                // not a sign that the type is missing.
                co_await r.search(QStringLiteral("x"), SearchField::content, SearchSort::newest, 0);
            },
            "/v1/search/resource", {"text=x", "fields=content", "type=0", "sort=time", "page=1", "size=20"});
        get("video detail",
            [](HomeRepository &r) -> QCoro::Task<> {
                const ContentPreview video = card(42, 1);
                co_await r.getDetail(video);
            },
            "/v1/video/get", {"id=42", "html=1"});
        get("article detail",
            [](HomeRepository &r) -> QCoro::Task<> {
                const ContentPreview article = card(43, 0);
                co_await r.getDetail(article);
            },
            "/v1/article/get", {"id=43", "html=1"});
        get("feed detail as an article",
            [](HomeRepository &r) -> QCoro::Task<> {
                // A card of type 3 is asked for at the article path. Only type 1 goes to the video
                // path among the types tried here.
                const ContentPreview feed = card(44, 3);
                co_await r.getDetail(feed);
            },
            "/v1/article/get", {"id=44", "html=1"});
        get("related",
            [](HomeRepository &r) -> QCoro::Task<> {
                const ContentPreview video = card(42, 1);
                co_await r.getRelated(video);
            },
            "/v1/recommend/related", {"resource_id=42", "resource_type=1", "type=1", "size=6"});
        get("history, first page", [](HomeRepository &r) -> QCoro::Task<> { co_await r.getHistory(); },
            "/v1/history/get", {});
        get("history, next page",
            [](HomeRepository &r) -> QCoro::Task<> { co_await r.getHistory(QStringLiteral("2024-05-01 08:00:00")); },
            "/v1/history/get", {"start_time=2024-05-01 08:00:00"});
        get("play addresses", [](HomeRepository &r) -> QCoro::Task<> { co_await r.getVideoQualities(42); },
            "/v1/video/getPlayAddress", {"id=42"});
        get("bullet comments", [](HomeRepository &r) -> QCoro::Task<> { co_await r.getDanmaku(42, 2); },
            "/v1/danmaku/get_normal", {"id=42", "part=2"});
        // The arguments are text, part, video id and time, an order unlike that of the body.
        // Colour, size and type are not passed in; the repository fills them in by default.
        post("send a bullet comment",
             [](HomeRepository &r) -> QCoro::Task<> { co_await r.sendDanmaku(QStringLiteral("好耶"), 2, 42, 12.5); },
             "/v1/danmaku/send_normal",
             "{'video_id':42,'part':2,'time':12.5,'content':'好耶','color':16777215,'size':25,'type':1}");
        // A whole second must still be written as 3.0. The body is compared byte for byte, so a
        // time turned into an integer on the way would fail here.
        post("send at a whole second",
             [](HomeRepository &r) -> QCoro::Task<> { co_await r.sendDanmaku(QStringLiteral("a"), 1, 42, 3.0); },
             "/v1/danmaku/send_normal",
             "{'video_id':42,'part':1,'time':3.0,'content':'a','color':16777215,'size':25,'type':1}");
        get("reaction status", [](HomeRepository &r) -> QCoro::Task<> { co_await r.getReactionStatus(42, 1); },
            "/v1/like/status", {"id=42", "type=1"});
        // The action selects only the last part of the path. The body has the same two keys for
        // like, dislike and cancel.
        post("like", [](HomeRepository &r) -> QCoro::Task<> { co_await r.setReaction(ReactionAction::like, 42, 1); },
             "/v1/like/like", "{'id':42,'type':1}");
        post("dislike",
             [](HomeRepository &r) -> QCoro::Task<> { co_await r.setReaction(ReactionAction::dislike, 42, 0); },
             "/v1/like/dislike", "{'id':42,'type':0}");
        post("cancel",
             [](HomeRepository &r) -> QCoro::Task<> { co_await r.setReaction(ReactionAction::cancel, 42, 3); },
             "/v1/like/cancel", "{'id':42,'type':3}");
        get("is favourite", [](HomeRepository &r) -> QCoro::Task<> { co_await r.isFavorite(42, 0); },
            "/v1/favorite/is_favorite", {"resource_id=42", "resource_type=0"});
        // The folder comes first, then the resource, then its type. The two ids are both plain
        // integers, so the compiler would not notice a swap; the distinct values 9 and 42 do.
        post("add favourite", [](HomeRepository &r) -> QCoro::Task<> { co_await r.addFavorite(9, 42, 1); },
             "/v1/favorite/add_favorite", "{'list_id':9,'resource_id':42,'type':1}");
        // Removal names the folder and the resource, the same body as adding, and differs only in
        // its path.
        post("remove favourite", [](HomeRepository &r) -> QCoro::Task<> { co_await r.removeFavorite(9, 42, 1); },
             "/v1/favorite/remove_favorite_by_resource", "{'list_id':9,'resource_id':42,'type':1}");
        get("favourite folders", [](HomeRepository &r) -> QCoro::Task<> { co_await r.getFavoriteFolders(77); },
            "/v1/favorite/get_favorite_list", {"user_id=77"});
        get("favourite items, first page",
            [](HomeRepository &r) -> QCoro::Task<> { co_await r.getFavoriteItemsPage(9); },
            "/v1/favorite/get_favorite_item", {"favorite_id=9", "last_id=0"});
        get("favourite items, next page",
            [](HomeRepository &r) -> QCoro::Task<> { co_await r.getFavoriteItemsPage(9, 55); },
            "/v1/favorite/get_favorite_item", {"favorite_id=9", "last_id=55"});
        // The count is the first argument but the last key of the body: reward(2, 42, 1) sends id
        // 42, type 1 and count 2.
        post("reward", [](HomeRepository &r) -> QCoro::Task<> { co_await r.reward(2, 42, 1); },
             "/v1/reward/reward", "{'id':42,'type':1,'count':2}");
    }
    // Shared body for the rows above. Only the outgoing request is examined; the value a call
    // returns has been dropped by its lambda.
    void requests()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QStringList, query);
        QFETCH(QByteArray, body);
        // An empty object is a successful reply with nothing in it, so the calls must get through
        // their reading step without the fields they look for.
        KelvuTest::api().setReply(path, FakeReply::envelope(Json::object()));
        KELVU_AWAIT(call(m_repository));
        // Exactly one request is allowed, which also catches a call that repeats itself or asks a
        // second path that lastRequest() would not show.
        QCOMPARE(KelvuTest::api().requests().size(), 1);
        const FakeRequest request = KelvuTest::api().lastRequest(path);
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(queryOf(request), query);
        // Compared as bytes, so key order, spacing and number format are part of what is checked.
        QCOMPARE(request.body, body);
    }

    // An id of 0 or below names nobody: refused with its own message before anything is sent, in every family.
    // Arguments are named values: GCC 12 destroys the temporaries of a co_await twice when its task throws.
    void idsThatNameNobodyAreRefused_data()
    {
        QTest::addColumn<IdCall>("call");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("message");
        // Turns one call into three rows, since each id has to be refused on its own. The row name
        // joins the two, as in "detail, -7".
        const auto add = [](const char *name, const char *message, IdCall call) {
            // Zero is the edge of the refused range and -7 an ordinary negative. The smallest
            // qint64 has no positive counterpart, so a check that negated the id would go wrong on
            // it.
            for (const qint64 id : {qint64(0), qint64(-7), std::numeric_limits<qint64>::min()}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name)).arg(id)))
                    << call << id << QString::fromUtf8(message);
            }
        };
        // The message depends on what the id names, not on the method called: getFeeds and
        // getMessageRecord share the member message, while getComments and createComment share the
        // one for a comment area.
        const char *member = "用户 ID 无效";
        const char *resource = "内容 ID 无效";
        const char *comment = "评论 ID 无效";
        const char *area = "评论区 ID 无效";
        const char *submission = "投稿 ID 无效";
        using R = HomeRepository;
        // The id reaches this call inside a card, so the check has to look at the card's id before
        // choosing a path by its type.
        add("detail", resource, [](R &r, qint64 id) -> QCoro::Task<> {
            const ContentPreview item = card(id, 1);
            co_await r.getDetail(item);
        });
        add("related", resource, [](R &r, qint64 id) -> QCoro::Task<> {
            const ContentPreview item = card(id, 0);
            co_await r.getRelated(item);
        });
        add("play addresses", resource, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.getVideoQualities(id); });
        add("bullet comments", resource, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.getDanmaku(id, 1); });
        add("send a bullet comment", resource, [](R &r, qint64 id) -> QCoro::Task<> {
            const QString text = QStringLiteral("好");
            co_await r.sendDanmaku(text, 1, id, 2.0);
        });
        add("reactions", resource, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.getReactionStatus(id, 1); });
        add("like", resource,
            [](R &r, qint64 id) -> QCoro::Task<> { co_await r.setReaction(ReactionAction::like, id, 1); });
        add("is a favourite", resource, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.isFavorite(id, 1); });
        // The folder id 3 is valid, which leaves the resource id as the only reason for the
        // refusal.
        add("add a favourite", resource, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.addFavorite(3, id, 1); });
        add("remove a favourite", resource,
            [](R &r, qint64 id) -> QCoro::Task<> { co_await r.removeFavorite(3, id, 1); });
        add("coins", resource, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.reward(1, id, 1); });
        add("feed", resource, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.getFeedDetail(id); });
        add("delete a feed", resource, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.deleteFeed(id); });
        // The member id is the last argument. A negative value there is refused and must not be
        // taken to mean that no member was given.
        add("a member's feeds", member, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.getFeeds(false, -1, id); });
        add("replies", comment, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.getCommentReplies(id, 1); });
        add("reply", comment, [](R &r, qint64 id) -> QCoro::Task<> {
            const CommentSpans spans{CommentSpan::plain(QStringLiteral("好"))};
            co_await r.createCommentReply(id, spans);
        });
        add("delete a comment", comment, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.deleteComment(id); });
        add("like a comment", comment,
            [](R &r, qint64 id) -> QCoro::Task<> { co_await r.setCommentReaction(id, true); });
        add("a comment's area", comment, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.getCommentAreaId(id); });
        add("a comment's item", comment, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.getCommentResource(id); });
        add("profile", member, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.getUserProfile(id); });
        add("follow status", member, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.followStatus(id); });
        add("follow", member, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.setFollow(true, id); });
        add("follow list", member, [](R &r, qint64 id) -> QCoro::Task<> {
            const QString kind = QStringLiteral("fans");
            co_await r.getFollowList(id, kind, -1);
        });
        // Videos and articles of a member are separate methods, so each has its own row for the
        // same rule.
        add("a member's videos", member, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.getUserVideos(id, 0); });
        add("a member's articles", member, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.getUserArticles(id, 0); });
        add("blocked", member, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.isUserBlocked(id); });
        add("block", member, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.setBlocked(true, id); });
        add("messages", member, [](R &r, qint64 id) -> QCoro::Task<> {
            const QString newest;
            co_await r.getMessageRecord(id, newest);
        });
        // Text and recipient are separate here: the spans are filled, so the refusal can only come
        // from the id.
        add("send a message", member, [](R &r, qint64 id) -> QCoro::Task<> {
            const CommentSpans spans{CommentSpan::plain(QStringLiteral("在吗"))};
            const QStringList images;
            co_await r.sendMessage(id, spans, images);
        });
        add("remove a conversation", member,
            [](R &r, qint64 id) -> QCoro::Task<> { co_await r.removeMessageConversation(id); });
        // Takes the id of a comment area, not of a comment, and so expects a message different
        // from that of the reply calls above.
        add("comments", area, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.getComments(id, 1); });
        add("comment", area, [](R &r, qint64 id) -> QCoro::Task<> {
            const CommentSpans spans{CommentSpan::plain(QStringLiteral("好"))};
            const QStringList images;
            co_await r.createComment(id, images, spans);
        });
        add("an area's item", area, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.getCommentAreaInfo(id); });
        add("submission", submission, [](R &r, qint64 id) -> QCoro::Task<> { co_await r.getSubmissionDetail(id); });
        add("delete a submission", submission,
            [](R &r, qint64 id) -> QCoro::Task<> { co_await r.deleteSubmission(id, 1); });
        // The submission id is the third argument. Since its message is the one expected, the
        // empty tags and parts must not raise a complaint of their own first.
        add("update a video", submission, [](R &r, qint64 id) -> QCoro::Task<> {
            const QString text = QStringLiteral("好");
            const QStringList tags;
            const QList<SubmissionVideoPart> parts;
            co_await r.updateVideoSubmission(21, text, id, 0, text, tags, text, parts);
        });
        // Follows the same pattern as the video update: 21 is a valid number in another place, and
        // only the submission id is wrong.
        add("update an article", submission, [](R &r, qint64 id) -> QCoro::Task<> {
            const QString text = QStringLiteral("好");
            const QStringList tags;
            co_await r.updateArticleSubmission(21, text, id, 2, text, false, tags, text);
        });
    }
    void idsThatNameNobodyAreRefused()
    {
        QFETCH(IdCall, call);
        QFETCH(qint64, id);
        QFETCH(QString, message);
        // QFAIL returns from the test function, so a call that completes cannot go on to the check
        // after the catch. Only KelvuApiException is caught; another exception type would escape
        // and fail the run.
        try {
            KelvuTest::await(call(m_repository, id));
            QFAIL("the call was not refused");
        } catch (const KelvuApiException &refusal) {
            QCOMPARE(refusal.message(), message);
        }
        // The refusal has to come before sending. No reply was set for this row, and init()
        // emptied the record, so even one entry here means the id went out.
        QVERIFY(KelvuTest::api().requests().isEmpty());
    }

    // The rows cover the reply shapes that card lists accept, and which elements are dropped from
    // them.
    void cardLists_data()
    {
        QTest::addColumn<ListCall>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Json>("data");
        QTest::addColumn<QList<qint64>>("ids");
        // Each of these lambdas reduces its cards to ids inside the coroutine, so methods with
        // different paths fit one column type.
        const ListCall recommendations = [](HomeRepository &r) -> QCoro::Task<QList<qint64>> {
            co_return idsOf(co_await r.getRecommendations());
        };
        const ListCall hot = [](HomeRepository &r) -> QCoro::Task<QList<qint64>> {
            co_return idsOf(co_await r.getHotRankings());
        };
        // Asks for cards related to video 42, which is the id the row for related cards expects to
        // be missing from the result.
        const ListCall related = [](HomeRepository &r) -> QCoro::Task<QList<qint64>> {
            const ContentPreview video = card(42, 1);
            co_return idsOf(co_await r.getRelated(video));
        };
        // An element with id 0 and one that is not an object are skipped, and their neighbours
        // keep their order.
        QTest::newRow("recommendations, bare array")
            << recommendations << "/v1/recommend/get" << parsed("[{'id': 1}, {'id': 0}, 'x', {'id': 2}]")
            << QList<qint64>{1, 2};
        QTest::newRow("recommendations, list member")
            << recommendations << "/v1/recommend/get" << parsed("{'list': [{'id': 3}]}") << QList<qint64>{3};
        // A reply without data is an empty list, not a failure.
        QTest::newRow("recommendations, no data") << recommendations << "/v1/recommend/get" << Json() << QList<qint64>{};
        // The id may stand beside resource_info or inside it: the first element takes 9 from
        // resource_id, the second 8 from the nested object.
        QTest::newRow("hot rankings in resource_info")
            << hot << "/v1/leaderboards/hot"
            << parsed("{'list': [{'resource_id': 9, 'resource_info': {'title': 'A'}}, {'resource_info': {'id': 8}}]}")
            << QList<qint64>{9, 8};
        // Both elements with id 42 go, one of type 1 and one of type 0, so the filter compares ids
        // alone. The element with id 8 has no type and is kept.
        QTest::newRow("related without the card, whatever its type")
            << related << "/v1/recommend/related"
            << parsed("[{'id': 42, 'type': 1}, {'id': 7, 'type': 1}, {'id': 42, 'type': 0}, {'id': 8}]")
            << QList<qint64>{7, 8};
    }
    void cardLists()
    {
        QFETCH(ListCall, call);
        QFETCH(QString, path);
        QFETCH(Json, data);
        QFETCH(QList<qint64>, ids);
        // Wraps the row's data in a successful envelope; the rows themselves hold only the data
        // part.
        KelvuTest::api().setReply(path, FakeReply::envelope(data));
        QCOMPARE(KELVU_AWAIT(call(m_repository)), ids);
    }

    void categoryTree()
    {
        // The nested categories come back as one flat list of two nodes. Id 0 and the empty name
        // drop out, and the children and the inner list are both followed. Id 1 occurs twice and
        // appears once, under the later name B2.
        KelvuTest::api().setReply(
            QStringLiteral("/v1/category/all"),
            FakeReply::envelope(parsed("[{'id': 1, 'name': 'B', 'children': [{'id': 2, 'name': 'A'}]}, {'id': 0, 'name': 'C'},"
                                       " {'id': 3, 'name': ''}, {'list': [{'id': 1, 'name': 'B2'}]}]")));
        const QList<CategoryNode> nodes = KELVU_AWAIT(m_repository.getCategories());
        QCOMPARE(nodes.size(), 2);
        QCOMPARE(nodes[0].id(), 2);
        QCOMPARE(nodes[0].name(), QStringLiteral("A"));
        QCOMPARE(nodes[1].id(), 1);
        QCOMPARE(nodes[1].name(), QStringLiteral("B2"));
    }

    void searchPage()
    {
        // The total arrives as text and must still be read as a number. It counts results on the
        // service, so it has nothing to do with the single card left after id 0 is dropped.
        KelvuTest::api().setReply(QStringLiteral("/v1/search/resource"),
                                  FakeReply::envelope(parsed("{'list': [{'id': 4}, {'id': 0}], 'total': '41'}")));
        const SearchResultPage<ContentPreview> page =
            KELVU_AWAIT(m_repository.search(QStringLiteral("x"), SearchField::title, SearchSort::newest, -1, 3));
        QCOMPARE(idsOf(page.items()), QList<qint64>{4});
        // Page and size repeat what was asked for, here page 3 and 20 per page, and not what the
        // reply contained.
        QCOMPARE(page.page(), 3);
        QCOMPARE(page.size(), 20);
        QCOMPARE(page.total(), std::optional<qint64>(41));

        // A bare array carries no total. The page then reports an empty optional, so a caller can
        // tell "unknown" from zero results.
        KelvuTest::api().setReply(QStringLiteral("/v1/search/resource"), FakeReply::envelope(parsed("[{'id': 5}]")));
        const SearchResultPage<ContentPreview> bare =
            KELVU_AWAIT(m_repository.search(QStringLiteral("x"), SearchField::title, SearchSort::newest, -1));
        QCOMPARE(idsOf(bare.items()), QList<qint64>{5});
        QCOMPARE(bare.total(), std::nullopt);
    }

    // First checks that the article and video lists are requested side by side with their own
    // cursors, then that a finished list is not requested again.
    void tagRequests()
    {
        const QString articles = QStringLiteral("/v1/tag/article_list");
        const QString videos = QStringLiteral("/v1/tag/video_list");
        KelvuTest::api().setReply(articles, FakeReply::envelope(parsed("[]")));
        KelvuTest::api().setReply(videos, FakeReply::envelope(parsed("[]")));
        // The holds are in place before the call starts; otherwise a quick reply could arrive
        // before the test had seen that both requests were out.
        KelvuTest::api().holdReplies(articles);
        KelvuTest::api().holdReplies(videos);
        // The article cursor comes second and the video cursor last, with the two flags between
        // them saying whether articles and videos are still wanted. Here articles start from the
        // beginning and videos continue after 77.
        auto task = m_repository.getTagContents(QStringLiteral("音 乐"), std::nullopt, true, true, 77);
        // Both are asked before either answers.
        QVERIFY(KelvuTest::api().waitForRequests(articles, 1));
        // If the second list were requested only after the first had answered, this wait could not
        // succeed, because the article reply is still held.
        QVERIFY(KelvuTest::api().waitForRequests(videos, 1));
        // Videos are released first, so the call also has to cope with replies arriving in the
        // opposite order to the one used above.
        KelvuTest::api().releaseAllHeld(videos);
        KelvuTest::api().releaseAllHeld(articles);
        // A QCoro task can be moved but not copied, so it is handed over here and must not be used
        // afterwards.
        KELVU_AWAIT(std::move(task));
        // With no cursor the last_id parameter is left out entirely, unlike the favourite items,
        // whose first page sends 0.
        QCOMPARE(queryOf(KelvuTest::api().lastRequest(articles)), (QStringList{"tag=音 乐", "size=20"}));
        QCOMPARE(queryOf(KelvuTest::api().lastRequest(videos)), (QStringList{"tag=音 乐", "last_id=77", "size=20"}));

        // Clears the two requests recorded so far, so that the count below belongs to the second
        // call alone.
        KelvuTest::api().reset();
        KelvuTest::api().setReply(articles, FakeReply::envelope(parsed("[]")));
        // The false flag marks the videos as finished, so only the article path needs a reply.
        const TagContentPage page = KELVU_AWAIT(m_repository.getTagContents(QStringLiteral("t"), 12, true, false, 77));
        QCOMPARE(KelvuTest::api().requests().size(), 1);
        QCOMPARE(queryOf(KelvuTest::api().lastRequest(articles)), (QStringList{"tag=t", "last_id=12", "size=20"}));
        // An empty article page leaves its cursor at 12, and the videos, which were not requested,
        // keep theirs at 77. Losing either would make the next page start over.
        QCOMPARE(page.articleLastId(), std::optional<qint64>(12));
        QCOMPARE(page.videoLastId(), std::optional<qint64>(77));
        QVERIFY(!page.videoHasMore());
    }

    // Builds two overlapping lists to check merging, removal of repeats, order and the state
    // needed for the next page, all from one reply pair.
    void tagMerge()
    {
        Json articles = Json::array();
        // Two articles share id 5. The first is kept although the second has a later date, which
        // shows that repeats are settled by position and not by time.
        articles.push_back(parsed("{'id': 5, 'title': 'A5', 'created_at': '2024-05-01 08:00:00'}"));
        articles.push_back(parsed("{'id': 5, 'title': 'A5 again', 'created_at': '2024-05-03 08:00:00'}"));
        Json videos = Json::array();
        // The video also has id 5 and claims type 0. It counts as type 1 because it came from the
        // video list, so it is not mistaken for a repeat of the article.
        videos.push_back(parsed("{'id': 5, 'type': 0, 'title': 'V5', 'created_at': '2024-05-02 08:00:00'}"));
        // Nineteen fillers, ids 100 to 118, are dated a month earlier, so they sort behind the two
        // entries checked by name.
        for (int id = 100; id < 119; ++id)
            videos.push_back(Json{{"id", id}, {"title", "V"}, {"created_at", "2024-04-01 08:00:00"}});
        // Twenty video elements of which one is dropped: more videos; two articles: no more articles.
        videos.push_back(Json{{"id", 0}, {"last_id", 300}});
        KelvuTest::api().setReply(QStringLiteral("/v1/tag/article_list"), FakeReply::envelope(articles));
        KelvuTest::api().setReply(QStringLiteral("/v1/tag/video_list"), FakeReply::envelope(Json{{"list", videos}}));

        const TagContentPage page =
            KELVU_AWAIT(m_repository.getTagContents(QStringLiteral("t"), std::nullopt, true, true, std::nullopt));
        // 21 items remain: the article A5, the video V5 and the 19 fillers. The repeated article
        // and the video with id 0 are gone.
        QCOMPARE(page.items().size(), 21);
        // Newest first across both lists: V5 is from 2 May and A5 from 1 May. Had the repeat from
        // 3 May been kept, it would stand here.
        QCOMPARE(page.items()[0].title(), QStringLiteral("V5"));
        QCOMPARE(page.items()[0].type(), 1);
        QCOMPARE(page.items()[1].title(), QStringLiteral("A5"));
        QCOMPARE(page.items()[1].type(), 0);
        // The article cursor is the id of the last article element. For videos, the last_id of 300
        // on the final element is used even though that element yields no card.
        QCOMPARE(page.articleLastId(), std::optional<qint64>(5));
        QCOMPARE(page.videoLastId(), std::optional<qint64>(300));
        // Two articles are fewer than the 20 asked for, so that list is finished, while the video
        // list is long enough to go on.
        QVERIFY(!page.articleHasMore());
        QVERIFY(page.videoHasMore());
    }

    // The rows vary which list fails and which answers first. The two messages differ, so the
    // error shows whose failure reached the caller.
    void tagStreamFailure_data()
    {
        QTest::addColumn<bool>("articleFails");
        QTest::addColumn<bool>("videoFails");
        QTest::addColumn<bool>("videoAnswersFirst");
        QTest::addColumn<QString>("message");
        QTest::newRow("articles fail") << true << false << false << "文章失败";
        // A success that has already arrived does not turn into a partial page: the later failure
        // of the other list still fails the whole call.
        QTest::newRow("videos fail after the articles answered") << false << true << false << "视频失败";
        // When both fail, the first failure to arrive is the one reported, whichever list it
        // belongs to. The next row swaps the order to show that articles have no fixed priority.
        QTest::newRow("both fail, videos first") << true << true << true << "视频失败";
        QTest::newRow("both fail, articles first") << true << true << false << "文章失败";
    }
    void tagStreamFailure()
    {
        QFETCH(bool, articleFails);
        QFETCH(bool, videoFails);
        QFETCH(bool, videoAnswersFirst);
        QFETCH(QString, message);
        const QString articles = QStringLiteral("/v1/tag/article_list");
        const QString videos = QStringLiteral("/v1/tag/video_list");
        // A list that is not meant to fail gets one valid card, so nothing but the intended
        // failure can end the call.
        KelvuTest::api().setReply(articles, articleFails ? FakeReply::failure(0, QStringLiteral("文章失败"))
                                                         : FakeReply::envelope(parsed("[{'id': 1}]")));
        KelvuTest::api().setReply(videos, videoFails ? FakeReply::failure(500, QStringLiteral("视频失败"), 500)
                                                     : FakeReply::envelope(parsed("[{'id': 2}]")));
        // Without the holds the replies would race each other, and the rows about order would
        // depend on chance.
        KelvuTest::api().holdReplies(articles);
        KelvuTest::api().holdReplies(videos);
        auto task = m_repository.getTagContents(QStringLiteral("t"), std::nullopt, true, true, std::nullopt);
        // Both requests must be waiting before anything is released, so that releasing them really
        // sets the order of the answers.
        QVERIFY(KelvuTest::api().waitForRequests(articles, 1));
        QVERIFY(KelvuTest::api().waitForRequests(videos, 1));
        // Translates the row's flag into two paths, which keeps the release steps below the same
        // for each row.
        const QString first = videoAnswersFirst ? videos : articles;
        const QString second = videoAnswersFirst ? articles : videos;
        KelvuTest::api().releaseAllHeld(first);
        // Let the first answer arrive before the second is sent.
        QTest::qWait(200);
        KelvuTest::api().releaseAllHeld(second);
        // Awaits the task and takes the expected exception out of it, and fails if the task
        // completes or throws something else.
        const KelvuApiException error = KELVU_AWAIT_FAILURE(KelvuApiException, std::move(task));
        QCOMPARE(error.message(), message);
    }

    void details()
    {
        // The values come from different depths of the reply: the author from user.name, likes
        // from like_status.like.count and comments from comments.floor_num.
        KelvuTest::api().setReply(
            QStringLiteral("/v1/video/get"),
            FakeReply::envelope(parsed("{'id': 42, 'title': '视频', 'content': '<p>简介</p>', 'user': {'id': 3, 'name': 'U'},"
                                       " 'like_status': {'like': {'count': 7}}, 'comments': {'floor_num': 12},"
                                       " 'comment_area_id': 900, 'tags': ['a']}")));
        const ContentPreview video = card(42, 1);
        const ContentDetail videoDetail = KELVU_AWAIT(m_repository.getDetail(video));
        // The card passed in had another title and author, so these values show that the reply
        // takes precedence over the card.
        QCOMPARE(videoDetail.preview().title(), QStringLiteral("视频"));
        QCOMPARE(videoDetail.preview().authorName(), QStringLiteral("U"));
        QCOMPARE(videoDetail.preview().likeCount(), 7);
        QCOMPARE(videoDetail.preview().commentCount(), 12);
        // The content is HTML; plainText() gives it without the paragraph tags.
        QCOMPARE(videoDetail.plainText(), QStringLiteral("简介"));
        QCOMPARE(videoDetail.commentAreaId(), std::optional<qint64>(900));

        // An article reply nests its main fields under article but leaves user and view_count
        // beside it. The detail has to be gathered from both levels.
        KelvuTest::api().setReply(
            QStringLiteral("/v1/article/get"),
            FakeReply::envelope(parsed("{'article': {'id': 43, 'title': '文章', 'content': '<p>正文</p>',"
                                       " 'comment_area_id': 901}, 'user': {'name': 'W'}, 'view_count': 5}")));
        const ContentPreview article = card(43, 0);
        const ContentDetail articleDetail = KELVU_AWAIT(m_repository.getDetail(article));
        QCOMPARE(articleDetail.preview().title(), QStringLiteral("文章"));
        QCOMPARE(articleDetail.preview().authorName(), QStringLiteral("W"));
        QCOMPARE(articleDetail.preview().viewCount(), 5);
        QCOMPARE(articleDetail.preview().type(), 0);
        // The markup is kept in content(), so callers can choose between this and the plain text
        // checked for the video.
        QCOMPARE(articleDetail.content(), QStringLiteral("<p>正文</p>"));
        QCOMPARE(articleDetail.commentAreaId(), std::optional<qint64>(901));

        // An article reply read for a video finds nothing of the article's in data itself.
        const ContentDetail mismatched = KELVU_AWAIT(m_repository.getDetail(card(43, 3)));
        // A card of type 3 is also looked up at the article path, where the reply set above is
        // still in place. The result keeps the card's type but takes the title from the nested
        // article, not from the card.
        QCOMPARE(mismatched.preview().type(), 3);
        QCOMPARE(mismatched.preview().title(), QStringLiteral("文章"));
    }

    // Flattens the nested parts into one list of addresses, each marked with the part it belongs
    // to.
    void playAddresses()
    {
        KelvuTest::api().setReply(
            QStringLiteral("/v1/video/getPlayAddress"),
            FakeReply::envelope(parsed("{'videos': [{'video_url': [{'url': 'https://v.test/1.mp4', 'name': '1080P',"
                                       " 'label': '高清'}, {'url': '', 'name': '720P'}]}, {'video_url': [{'url':"
                                       " 'https://v.test/2.mp4', 'name': null}]}]}")));
        const QList<VideoQuality> qualities = KELVU_AWAIT(m_repository.getVideoQualities(42));
        // Three addresses were sent; the one with an empty url is dropped.
        QCOMPARE(qualities.size(), 2);
        QCOMPARE(qualities[0].part(), 1);
        QCOMPARE(qualities[0].name(), QStringLiteral("1080P"));
        QCOMPARE(qualities[0].label(), QStringLiteral("高清"));
        // Parts are numbered from 1 by their position in videos, so the address in the second
        // element belongs to part 2, although it is that element's first.
        QCOMPARE(qualities[1].part(), 2);
        // A null name is replaced by a default label, so there is something to display.
        QCOMPARE(qualities[1].name(), QStringLiteral("默认清晰度"));
        QCOMPARE(qualities[1].url(), QStringLiteral("https://v.test/2.mp4"));
    }

    void bulletComments_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QStringList>("items"); // "ms:text"
        // A row is an array with the time in seconds first and the text fifth: 1.5 with 'a'
        // becomes "1500:a". A row that is too short, one that is not an array and one with empty
        // text are dropped without losing the others.
        QTest::newRow("bad rows dropped")
            << parsed("{'list': [[1.5, 1, 255, 0, 'a'], [2, 1], 'x', [3, 1, 1, 0, ''], [4, 1, 1, 0, 'b']]}")
            << QStringList{"1500:a", "4000:b"};
        // Only an array under list is read. A bare array, which the card lists do accept, gives an
        // empty result here, and so does an object under list.
        QTest::newRow("bare array not read") << parsed("[[1, 1, 1, 0, 'a']]") << QStringList{};
        QTest::newRow("list not an array") << parsed("{'list': {'0': [1, 1, 1, 0, 'a']}}") << QStringList{};
    }
    void bulletComments()
    {
        QFETCH(Json, data);
        QFETCH(QStringList, items);
        KelvuTest::api().setReply(QStringLiteral("/v1/danmaku/get_normal"), FakeReply::envelope(data));
        QStringList read;
        // The item's time counts milliseconds, so the seconds of the reply appear multiplied by
        // 1000.
        for (const DanmakuItem &item : KELVU_AWAIT(m_repository.getDanmaku(42, 1)))
            read.append(QStringLiteral("%1:%2").arg(item.time().count()).arg(item.text()));
        QCOMPARE(read, items);
    }

    // Only a real JSON true means yes. The number 1 and the text '1' both read as false, and
    // missing data is a plain no instead of a failure.
    void favourite_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << parsed("{'is_favorite': true}") << true;
        QTest::newRow("1") << parsed("{'is_favorite': 1}") << false;
        QTest::newRow("text 1") << parsed("{'is_favorite': '1'}") << false;
        QTest::newRow("false") << parsed("{'is_favorite': false}") << false;
        QTest::newRow("no data") << Json() << false;
    }
    void favourite()
    {
        QFETCH(Json, data);
        QFETCH(bool, expected);
        KelvuTest::api().setReply(QStringLiteral("/v1/favorite/is_favorite"), FakeReply::envelope(data));
        QCOMPARE(KELVU_AWAIT(m_repository.isFavorite(42, 1)), expected);
    }

    void reactionStatus()
    {
        // The two reactions sit inside a status object. Unlike the favourite flag, is_active is
        // accepted as the number 1, and when it is missing, as for dislike, the reaction counts as
        // not given.
        KelvuTest::api().setReply(
            QStringLiteral("/v1/like/status"),
            FakeReply::envelope(parsed("{'status': {'like': {'is_active': 1, 'count': 10}, 'dislike': {'count': 2}}}")));
        const ResourceReactionStatus status = KELVU_AWAIT(m_repository.getReactionStatus(42, 1));
        QVERIFY(status.liked());
        QVERIFY(!status.disliked());
        QCOMPARE(status.likeCount(), 10);
        QCOMPARE(status.dislikeCount(), 2);
    }

    void favouriteFolders()
    {
        const QString path = QStringLiteral("/v1/favorite/get_favorite_list");
        // Elements with id 0 or of the wrong kind are skipped. A folder with a valid id but no
        // name is kept and gets a default name.
        KelvuTest::api().setReply(path, FakeReply::envelope(parsed("{'list': [{'id': 1, 'name': '默认收藏夹', 'count': 3},"
                                                                   " {'id': 0}, 'x', {'id': 2}]}")));
        const QList<FavoriteFolder> folders = KELVU_AWAIT(m_repository.getFavoriteFolders(77));
        QCOMPARE(folders.size(), 2);
        QCOMPARE(folders[0].name(), QStringLiteral("默认收藏夹"));
        QCOMPARE(folders[0].count(), 3);
        QCOMPARE(folders[1].name(), QStringLiteral("未命名收藏夹"));

        // Folders are read only from list: the same kind of element in a bare array is not picked
        // up, and the result is empty without an error.
        KelvuTest::api().setReply(path, FakeReply::envelope(parsed("[{'id': 1}]")));
        QVERIFY(KELVU_AWAIT(m_repository.getFavoriteFolders(77)).isEmpty());
    }

    void favouriteItemsAndHistory()
    {
        KelvuTest::api().setReply(QStringLiteral("/v1/favorite/get_favorite_item"),
                                  FakeReply::envelope(parsed("{'list': [{'id': 3}, {'id': 8}]}")));
        const FavoriteItemsPage items = KELVU_AWAIT(m_repository.getFavoriteItemsPage(9));
        QCOMPARE(idsOf(items.items()), (QList<qint64>{3, 8}));
        // The cursor is the id of the last item on the page, and it is what the next
        // getFavoriteItemsPage call takes as its second argument.
        QCOMPARE(items.lastId(), std::optional<qint64>(8));

        KelvuTest::api().setReply(QStringLiteral("/v1/history/get"),
                                  FakeReply::envelope(parsed("{'list': [{'id': 3, 'view_time': '2024-05-01 08:00:00'}],"
                                                             " 'total': 30}")));
        const HistoryPage history = KELVU_AWAIT(m_repository.getHistory());
        QCOMPARE(idsOf(history.items()), QList<qint64>{3});
        // History continues by time and not by id: the view_time of its last item is the text that
        // getHistory sends back as start_time.
        QCOMPARE(history.nextCursor(), std::optional<QString>(QStringLiteral("2024-05-01 08:00:00")));
        // One of 30 entries has been read, so there is more to ask for.
        QVERIFY(history.hasMore());
        QCOMPARE(history.total(), std::optional<qint64>(30));
    }

    // On success reward() returns the service's message. The rows separate a message that is given
    // from one that is missing or null.
    void rewardMessage_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("message shown") << FakeReply::envelope(Json(), 1, QStringLiteral("投币成功，经验 +10")) << "投币成功，经验 +10";
        // A success never reads as the failure default: the row words it.
        QTest::newRow("no message") << FakeReply::json(parsed("{'code': 1}")) << "";
        QTest::newRow("null message") << FakeReply::json(parsed("{'code': 1, 'msg': null}")) << "";
    }
    // The whole reply is a column here, because two rows need an envelope without a usable
    // message.
    void rewardMessage()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        KelvuTest::api().setReply(QStringLiteral("/v1/reward/reward"), reply);
        QCOMPARE(KELVU_AWAIT(m_repository.reward(1, 42, 1)), message);
    }

    // The rows cover how a failed call reaches the caller: as a KelvuApiException with a readable
    // message and, where the service gave one, a code.
    void failures_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("code"); // -1: none
        const Call recommendations = [](HomeRepository &r) -> QCoro::Task<> { co_await r.getRecommendations(); };
        const Call detail = [](HomeRepository &r) -> QCoro::Task<> {
            const ContentPreview video = card(42, 1);
            co_await r.getDetail(video);
        };
        const Call qualities = [](HomeRepository &r) -> QCoro::Task<> { co_await r.getVideoQualities(42); };
        const Call send = [](HomeRepository &r) -> QCoro::Task<> {
            co_await r.sendDanmaku(QStringLiteral("a"), 1, 42, 1.0);
        };
        const Call reward = [](HomeRepository &r) -> QCoro::Task<> { co_await r.reward(1, 42, 1); };
        // The JSON breaks off in the middle, although the HTTP status is 200. The status alone
        // must not make the reply count as a success.
        QTest::newRow("malformed reply") << recommendations << "/v1/recommend/get"
                                         << FakeReply::raw("{\"code\": 1, \"data\": [", 200, "application/json")
                                         << "服务器返回格式异常" << -1;
        // The body cannot be read as an envelope, so the message is the general one about format,
        // and the HTTP status 502 is not passed on as the code.
        QTest::newRow("HTML error page") << detail << "/v1/video/get"
                                         << FakeReply::raw("<html>bad gateway</html>", 502, "text/html")
                                         << "服务器返回格式异常" << -1;
        // Here the service's own message and code come through unchanged, which lets callers react
        // to a particular code.
        QTest::newRow("envelope error") << qualities << "/v1/video/getPlayAddress"
                                        << FakeReply::failure(404, QStringLiteral("视频不存在")) << "视频不存在" << 404;
        // This reply is valid JSON but an array at the top level, so it gets a message different
        // from that of text that cannot be parsed.
        QTest::newRow("not an object") << recommendations << "/v1/recommend/get"
                                       << FakeReply::json(parsed("[{'id': 1}]")) << "服务器返回了无法识别的数据" << -1;
        QTest::newRow("post refused") << send << "/v1/danmaku/send_normal"
                                      << FakeReply::failure(401, QStringLiteral("请先登录"), 401) << "请先登录" << 401;
        // Zero is a real code of the service. That is why -1, and not 0, marks a row without a
        // code.
        QTest::newRow("reward refused") << reward << "/v1/reward/reward"
                                        << FakeReply::failure(0, QStringLiteral("硬币不足")) << "硬币不足" << 0;
    }
    void failures()
    {
        QFETCH(Call, call);
        QFETCH(QString, path);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        QFETCH(int, code);
        KelvuTest::api().setReply(path, reply);
        const KelvuApiException error = KELVU_AWAIT_FAILURE(KelvuApiException, call(m_repository));
        QCOMPARE(error.message(), message);
        // Translates the column's -1 into an empty optional, so "no code" and "code 0" are checked
        // as different results.
        QCOMPARE(error.code(), code < 0 ? std::nullopt : std::optional<int>(code));
    }
};

// As the class with Q_OBJECT is defined in this .cpp file, the generated .moc has to be included
// after it.
KELVU_TEST_MAIN(TestContentEndpoints)
#include "tst_content_endpoints.moc"
