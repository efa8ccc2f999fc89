/*
 * Checks the post and comment calls of HomeRepository from both ends: the request each call puts
 * on the wire, and what the caller gets back from a reply. The tables hold each call as a
 * coroutine that takes the repository and drops its result, so one test body can run many
 * different operations. Those tests script a single reply on KelvuTest::api(), while the two
 * seeded tests install a whole set of feed routes and read back what their own actions changed.
 * The fake service is shared by all tests and reset before each one, so a test must set its
 * replies or routes before its first call.
 */
#include "core/network/kelvu_api_client.h"
#include "fake_service/fake_service.h"
#include "features/home/repository/home_repository.h"
#include "features/home/repository/invalid_argument_error.h"
#include "features/home/rich_text/comment_delta.h"
#include "support/await_task.h"
#include "support/json_fixtures.h"
#include "support/test_main.h"

#include <functional>

// Both seeded tests call this first; the table tests script single replies with setReply instead.
void installFeedRoutes(FakeService &api);

using Call = std::function<QCoro::Task<>(HomeRepository &)>;
// Qt Test stores table cells by metatype, so addColumn and QFETCH need Call and the optional
// identifier declared here before any table uses them.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

using KelvuTest::parsed;
using KelvuTest::body;

// A JSON body as the client writes it: compact, keys in the given order.
template<typename Record>
QList<qint64> idsOf(const QList<Record> &records)
{
    // Page order and duplicates are kept, so comparing the result with a list checks the order of
    // a page as well as its contents.
    QList<qint64> ids;
    for (const Record &record : records)
        ids.append(record.id());
    return ids;
}

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once per row; the
// column names in the two must match exactly, since QFETCH looks cells up by name.
class TestFeeds : public QObject
{
    Q_OBJECT

private:
    // Must stay declared before m_repository, which is built from it: members are created in
    // declaration order and destroyed in reverse, so the client outlives its user.
    KelvuApiClient m_client;
    HomeRepository m_repository{m_client};

private Q_SLOTS:
    // Qt Test runs this before every table row, not just once per slot. That is what lets
    // requests() demand exactly one recorded request and forwardRefusedBeforeSending() demand
    // none.
    void init() { KelvuTest::api().reset(); }

    // Each row names a call and the exact request it must produce. GET rows leave the body empty
    // and POST rows leave the query empty. Queries and bodies are compared as bytes, so the order
    // of their keys is part of the expectation.
    void requests_data()
    {
        // A plain literal streamed into a row becomes a QString, which suits the path column; the
        // byte columns need an explicit QByteArray or the cell would have the wrong type.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");

        // The flag appears as follow=1 only when it is true. Rows that pass false have no follow
        // key at all, rather than follow=0.
        QTest::newRow("followed members' posts")
            << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getFeeds(true, -1, 10001); })
            << QByteArray("GET") << "/v1/feeds/list" << QByteArray("start_id=-1&html=1&follow=1&user_id=10001")
            << QByteArray();
        // Leaving out the member argument leaves user_id out of the query.
        QTest::newRow("all posts from an identifier")
            << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getFeeds(false, 20010); })
            << QByteArray("GET") << "/v1/feeds/list" << QByteArray("start_id=20010&html=1") << QByteArray();
        // A start of -1 is still written as start_id=-1; it is not treated as a missing argument.
        QTest::newRow("one member's posts")
            << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getFeeds(false, -1, 10002); })
            << QByteArray("GET") << "/v1/feeds/list" << QByteArray("start_id=-1&html=1&user_id=10002") << QByteArray();
        // The caller chooses only the page. The repository adds size=20 itself.
        QTest::newRow("timeline page")
            << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getTimelineFeeds(2); })
            << QByteArray("GET") << "/v1/feeds/new_reply_list" << QByteArray("page=2&size=20&html=1") << QByteArray();
        QTest::newRow("post detail")
            << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getFeedDetail(20001); })
            << QByteArray("GET") << "/v1/feeds/get" << QByteArray("id=20001&html=1") << QByteArray();
        // The composer's tokens stay text in a post.
        QTest::newRow("new post with images and tags")
            << Call([](HomeRepository &r) -> QCoro::Task<> {
                   // The lists and the task are locals of the coroutine, so they stay alive across
                   // the suspension until the request has finished.
                   QStringList images{"https://cdn.test/a.png", "https://cdn.test/b.png"};
                   QStringList tags{"晚霞", "随手拍"};
                   // Each line of the text becomes its own insert with its own line end, so two
                   // lines give two inserts. The images travel as a JSON array written into a
                   // string, the tags as plain text joined by commas.
                   auto task = r.createFeed(QStringLiteral("今天 [ac-3]\n第二行"), images, tags);
                   co_await std::move(task);
               })
            << QByteArray("POST") << "/v1/feeds/create" << QByteArray()
            << body({{"content", "{\"ops\":[{\"insert\":\"今天 [ac-3]\\n\"},{\"insert\":\"第二行\\n\"}]}"},
                     {"images", "[\"https://cdn.test/a.png\",\"https://cdn.test/b.png\"]"},
                     {"tags", "晚霞,随手拍"}});
        // Empty lists are not handled alike: images is still sent, as the text "[]", while the
        // tags key is left out.
        QTest::newRow("new post without images or tags")
            << Call([](HomeRepository &r) -> QCoro::Task<> {
                   auto task = r.createFeed(QStringLiteral("hi"), {}, {});
                   co_await std::move(task);
               })
            << QByteArray("POST") << "/v1/feeds/create" << QByteArray()
            << body({{"content", "{\"ops\":[{\"insert\":\"hi\\n\"}]}"}, {"images", "[]"}});
        // The blanks around the text are trimmed before it is wrapped. The arguments are
        // identifier then type, but the body writes resource_type first.
        QTest::newRow("forward")
            << Call([](HomeRepository &r) -> QCoro::Task<> {
                   auto task = r.forwardFeed(QStringLiteral(" 好看 "), 29001, 1);
                   co_await std::move(task);
               })
            << QByteArray("POST") << "/v1/feeds/forward" << QByteArray()
            << body({{"content", "{\"ops\":[{\"insert\":\"好看\\n\"}]}"}, {"resource_type", 1}, {"resource_id", 29001}});
        QTest::newRow("delete post")
            << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.deleteFeed(20010); })
            << QByteArray("POST") << "/v1/feeds/delete" << QByteArray() << body({{"id", 20010}});
        // Comment lists ask for html=0 where the post calls above ask for html=1. The descending
        // order is added by the repository, since the caller gives only the area and the page.
        QTest::newRow("comments newest first")
            << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getComments(25001, 2); })
            << QByteArray("GET") << "/v1/comment/list" << QByteArray("area_id=25001&page=2&order=desc&html=0")
            << QByteArray();
        QTest::newRow("replies")
            << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getCommentReplies(30001, 1); })
            << QByteArray("GET") << "/v1/comment/reply_list" << QByteArray("comment_id=30001&page=1&html=0")
            << QByteArray();
        // The text splits into four spans: "hi ", the mention, a blank and the sticker. Both text
        // runs get a line end, giving "hi \n" and " \n". Because the last span is a sticker and
        // not text, one more insert holding only a line end closes the document.
        QTest::newRow("comment: runs in lines, images as JSON text")
            << Call([](HomeRepository &r) -> QCoro::Task<> {
                   QStringList images{"https://h.test/i.png"};
                   auto task = r.createComment(25001, images, commentSpansFromText(QStringLiteral("hi [@12:Bob] [ac-3]")));
                   co_await std::move(task);
               })
            << QByteArray("POST") << "/v1/comment/create" << QByteArray()
            << body({{"area_id", 25001},
                     {"content", "{\"ops\":[{\"insert\":\"hi \\n\"},{\"insert\":{\"mention\":{\"id\":\"12\",\"value\":"
                                 "\"Bob\"}}},{\"insert\":\" \\n\"},{\"insert\":{\"sticker\":\"ac-3\"}},{\"insert\":\"\\n\"}]}"},
                     {"images", "[\"https://h.test/i.png\"]"},
                     {"html", 1}});
        // A document that ends in text needs no extra closing insert: "ok" becomes the single
        // insert "ok\n".
        QTest::newRow("comment without images")
            << Call([](HomeRepository &r) -> QCoro::Task<> {
                   auto task = r.createComment(25001, {}, commentSpansFromText(QStringLiteral("ok")));
                   co_await std::move(task);
               })
            << QByteArray("POST") << "/v1/comment/create" << QByteArray()
            << body({{"area_id", 25001}, {"content", "{\"ops\":[{\"insert\":\"ok\\n\"}]}"}, {"images", "[]"}, {"html", 1}});
        // The blank after the mention belongs to the following text run and is kept.
        // createCommentReply takes no images, so the body carries a fixed "[]", and unlike
        // createComment it sends no html key.
        QTest::newRow("reply: runs inline, never images")
            << Call([](HomeRepository &r) -> QCoro::Task<> {
                   auto task = r.createCommentReply(30001, commentSpansFromText(QStringLiteral("[@12:Bob] 同感")));
                   co_await std::move(task);
               })
            << QByteArray("POST") << "/v1/comment/create_reply" << QByteArray()
            << body({{"comment_id", 30001},
                     {"content", "{\"ops\":[{\"insert\":{\"mention\":{\"id\":\"12\",\"value\":\"Bob\"}}},"
                                 "{\"insert\":\" 同感\\n\"}]}"},
                     {"images", "[]"}});
        QTest::newRow("delete comment")
            << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.deleteComment(30007); })
            << QByteArray("POST") << "/v1/comment/delete" << QByteArray() << body({{"comment_id", 30007}});
        // The flag selects only the path, like or cancel; the body is the same for both, with type
        // 4 marking the identifier as a comment's.
        QTest::newRow("like comment")
            << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.setCommentReaction(30001, true); })
            << QByteArray("POST") << "/v1/like/like" << QByteArray() << body({{"id", 30001}, {"type", 4}});
        QTest::newRow("unlike comment")
            << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.setCommentReaction(30001, false); })
            << QByteArray("POST") << "/v1/like/cancel" << QByteArray() << body({{"id", 30001}, {"type", 4}});
        QTest::newRow("area's resource")
            << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getCommentAreaInfo(25001); })
            << QByteArray("GET") << "/v1/comment/area_info" << QByteArray("area_id=25001") << QByteArray();
        // The area is found by fetching the comment itself, which is why this row uses the comment
        // path and commentAreaId() below tests how the area is dug out of that reply.
        QTest::newRow("comment's area")
            << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getCommentAreaId(30001); })
            << QByteArray("GET") << "/v1/comment/get" << QByteArray("id=30001&html=0") << QByteArray();
        QTest::newRow("comment's resource")
            << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getCommentResource(30001); })
            << QByteArray("GET") << "/v1/comment/get_resource" << QByteArray("id=30001") << QByteArray();
    }
    // Runs one call against an otherwise silent service and compares the recorded request with the
    // row, field by field.
    void requests()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        // Null data is enough, because the rows drop their results; the reply only has to let the
        // call finish.
        KelvuTest::api().setReply(path, FakeReply::envelope(nullptr));
        KELVU_AWAIT(call(m_repository));
        // Counted before the look-up by path, so a call that also sent a request somewhere else
        // fails here.
        QCOMPARE(KelvuTest::api().requests().size(), 1);
        const FakeRequest request = KelvuTest::api().lastRequest(path);
        QCOMPARE(request.method, method);
        QCOMPARE(request.rawQuery, query);
        QCOMPARE(request.body, body);
    }

    // Every failure of the service reaches the caller as it came.
    void failuresPropagate_data()
    {
        // The path must be the one the call really uses, or the scripted failure would never reach
        // it. The rows cover a list, a single record, a write and a look-up.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("path");
        QTest::newRow("list") << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getTimelineFeeds(1); })
                              << "/v1/feeds/new_reply_list";
        QTest::newRow("detail") << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getFeedDetail(1); })
                                << "/v1/feeds/get";
        QTest::newRow("reply")
            << Call([](HomeRepository &r) -> QCoro::Task<> {
                   // Empty spans do not stop the call on this side: the error expected is the
                   // service's KelvuApiException, so the request has to go out.
                   auto task = r.createCommentReply(1, CommentSpans());
                   co_await std::move(task);
               })
            << "/v1/comment/create_reply";
        QTest::newRow("look-up") << Call([](HomeRepository &r) -> QCoro::Task<> { co_await r.getCommentResource(1); })
                                 << "/v1/comment/get_resource";
    }
    // The message and the code are checked separately, since a layer in between could keep one and
    // lose the other.
    void failuresPropagate()
    {
        QFETCH(Call, call);
        QFETCH(QString, path);
        KelvuTest::api().setReply(path, FakeReply::failure(403, QStringLiteral("请先登录")));
        const auto error = KELVU_AWAIT_FAILURE(KelvuApiException, call(m_repository));
        QCOMPARE(error.message(), QStringLiteral("请先登录"));
        QCOMPARE(error.code(), std::optional<int>(403));
    }

    // Covers the two checks forwardFeed makes before it sends anything. They fail with
    // InvalidArgumentError, a different type from the service's own failures, and no request may
    // be recorded.
    void forwardRefusedBeforeSending()
    {
        // Blanks alone count as empty text. The type 2 passed here is refused as well, so getting
        // the content error shows that the text is checked first.
        const auto error = KELVU_AWAIT_FAILURE(InvalidArgumentError, m_repository.forwardFeed(QStringLiteral("  "), 0, 2));
        QCOMPARE(error.name(), QStringLiteral("content"));
        QCOMPARE(error.message(), QStringLiteral("转发内容不能为空"));
        // With usable text the same type 2 now reaches the second check. Types 1 and 3 are
        // accepted elsewhere in these tests.
        const auto typeError =
            KELVU_AWAIT_FAILURE(InvalidArgumentError, m_repository.forwardFeed(QStringLiteral("看"), 3, 2));
        QCOMPARE(typeError.message(), QStringLiteral("仅支持文章、视频或动态"));
        QVERIFY(KelvuTest::api().requests().isEmpty());
    }

    // Both halves of the pair must read as integers.
    void resourceLookups_data()
    {
        // When found is false the last two columns are only fillers, and the test expects an empty
        // optional.
        QTest::addColumn<Json>("data");
        QTest::addColumn<bool>("found");
        QTest::addColumn<qint64>("resourceId");
        QTest::addColumn<int>("resourceType");
        // Digits sent as text are read as a number, so '20001' counts as an integer.
        QTest::newRow("pair") << parsed("{'resource_id': '20001', 'resource_type': 3}") << true << qint64(20001) << 3;
        // Zero is a value here, not a sign of absence.
        QTest::newRow("identifier 0 still a pair")
            << parsed("{'resource_id': 0, 'resource_type': 1}") << true << qint64(0) << 1;
        QTest::newRow("only the identifier") << parsed("{'resource_id': 5}") << false << qint64(0) << 0;
        QTest::newRow("only the type") << parsed("{'resource_type': 3}") << false << qint64(0) << 0;
        QTest::newRow("unreadable identifier")
            << parsed("{'resource_id': 'x', 'resource_type': 1}") << false << qint64(0) << 0;
        QTest::newRow("type as a word") << parsed("{'resource_id': 5, 'resource_type': 'video'}") << false << qint64(0) << 0;
        // The array holds two usable integers, but values are found by key and not by position.
        QTest::newRow("not an object") << parsed("[5, 1]") << false << qint64(0) << 0;
    }
    // getCommentAreaInfo and getCommentResource must read the pair alike, so each row is served on
    // both paths and compared with the same expectation.
    void resourceLookups()
    {
        QFETCH(Json, data);
        QFETCH(bool, found);
        QFETCH(qint64, resourceId);
        QFETCH(int, resourceType);
        const std::optional<ResourceRef> expected =
            found ? std::optional<ResourceRef>(ResourceRef{resourceId, resourceType}) : std::nullopt;
        KelvuTest::api().setReply(QStringLiteral("/v1/comment/area_info"), FakeReply::envelope(data));
        KelvuTest::api().setReply(QStringLiteral("/v1/comment/get_resource"), FakeReply::envelope(data));
        QVERIFY(KELVU_AWAIT(m_repository.getCommentAreaInfo(1)) == expected);
        QVERIFY(KELVU_AWAIT(m_repository.getCommentResource(1)) == expected);
    }

    void commentAreaId_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<std::optional<qint64>>("expected");
        // The area is read from inside the comment object, and digits sent as text are accepted.
        QTest::newRow("inside the comment") << parsed("{'comment': {'comment_area_id': '25001'}}")
                                            << std::optional<qint64>(25001);
        // The same key one level up is ignored, even though its value is readable.
        QTest::newRow("outside the comment") << parsed("{'comment_area_id': 25001}") << std::optional<qint64>();
        QTest::newRow("comment not an object") << parsed("{'comment': 'x'}") << std::optional<qint64>();
        QTest::newRow("no data") << Json() << std::optional<qint64>();
    }
    void commentAreaId()
    {
        QFETCH(Json, data);
        QFETCH(std::optional<qint64>, expected);
        KelvuTest::api().setReply(QStringLiteral("/v1/comment/get"), FakeReply::envelope(data));
        QCOMPARE(KELVU_AWAIT(m_repository.getCommentAreaId(1)), expected);
    }

    // Data of the wrong type must give an empty record or list rather than an exception: text in
    // place of a post gives identifier 0 and no comment area, and text in place of a list gives no
    // comments.
    void mistypedDataGivesDefaults()
    {
        KelvuTest::api().setReply(QStringLiteral("/v1/feeds/get"), FakeReply::envelope("x"));
        const FeedDetail detail = KELVU_AWAIT(m_repository.getFeedDetail(1));
        QCOMPARE(detail.feed().id(), 0);
        QVERIFY(!detail.commentAreaId());
        KelvuTest::api().setReply(QStringLiteral("/v1/comment/list"), FakeReply::envelope(parsed("{'list': 'x'}")));
        QVERIFY(KELVU_AWAIT(m_repository.getComments(1, 1)).isEmpty());
    }

    // The seeded demo: every kind of post, comment areas with replies, and the member's own actions.
    void seededTimeline()
    {
        // Has to come first: init() has just reset the service.
        installFeedRoutes(KelvuTest::api());
        const QList<TimelineFeed> feeds = KELVU_AWAIT(m_repository.getTimelineFeeds(1));
        QCOMPARE(feeds.size(), 12);
        // The newest post leads the page, so the highest identifier is first.
        QCOMPARE(feeds.first().id(), 20012);
        // Indexed by identifier so that the checks do not depend on a post's place in the page. An
        // absent identifier would give a default post from value(), which then fails the
        // comparison.
        QHash<qint64, TimelineFeed> byId;
        for (const TimelineFeed &feed : feeds)
            byId.insert(feed.id(), feed);
        QCOMPARE(byId.value(20001).text(), QStringLiteral("今天的晚霞好看到不真实，下班路上停下来拍了好久。"));
        QCOMPARE(byId.value(20002).images().size(), 3);
        // The key is stored without the brackets it has in typed text.
        QCOMPARE(byId.value(20002).spans().last().stickerKey(), QStringLiteral("ac-3"));
        QCOMPARE(byId.value(20003).resource()->type(), 1);
        QCOMPARE(byId.value(20003).resource()->title(), QStringLiteral("外滩夜景延时摄影"));
        QCOMPARE(byId.value(20004).resource()->type(), 0);
        // Type 3 marks a forwarded post. Its resource carries the original's identifier, and the
        // original's text serves as the title.
        QCOMPARE(byId.value(20005).resource()->type(), 3);
        QCOMPARE(byId.value(20005).resource()->id(), 20001);
        QCOMPARE(byId.value(20005).resource()->title(), byId.value(20001).text());
        QVERIFY(byId.value(20006).isAutoSync());
        QCOMPARE(byId.value(20006).resource()->id(), 29003);
        // The mention is the second span, so one other span stands before it.
        QCOMPARE(byId.value(20007).spans().at(1).mentionName(), QStringLiteral("林晓雨"));
        QVERIFY(!byId.value(20008).resource());

        // Here 10001 is the member whose followed people are listed, not the author of the posts.
        const QList<TimelineFeed> followed = KELVU_AWAIT(m_repository.getFeeds(true, -1, 10001));
        QVERIFY(!followed.isEmpty());
        for (const TimelineFeed &feed : followed)
            QVERIFY2(feed.authorId() != 10001, "the member follows others, not themselves");
        const FeedDetail detail = KELVU_AWAIT(m_repository.getFeedDetail(20001));
        QCOMPARE(detail.commentAreaId(), std::optional<qint64>(25001));
        QCOMPARE(detail.tags(), (QStringList{"晚霞", "随手拍"}));

        QCOMPARE(idsOf(KELVU_AWAIT(m_repository.getComments(25001, 1))), (QList<qint64>{30003, 30002, 30001}));
        // Replies run oldest first, the opposite of the comments above them.
        QCOMPARE(idsOf(KELVU_AWAIT(m_repository.getCommentReplies(30001, 1))), (QList<qint64>{30101, 30102}));
        // A reply's identifier works as well as a top-level comment's: 30102 resolves to the post
        // and to the area that its thread hangs under.
        QVERIFY(KELVU_AWAIT(m_repository.getCommentResource(30102)) == (ResourceRef{20001, 3}));
        QCOMPARE(KELVU_AWAIT(m_repository.getCommentAreaId(30102)), std::optional<qint64>(25001));
        QVERIFY(KELVU_AWAIT(m_repository.getCommentAreaInfo(25002)) == (ResourceRef{20002, 3}));
    }

    // The steps share the state of the seeded service and depend on their order: the comment made
    // here is the one replied to and then deleted, and the forwarded post is found as the member's
    // newest.
    void seededMemberActions()
    {
        installFeedRoutes(KelvuTest::api());
        KELVU_AWAIT(m_repository.setCommentReaction(30002, true));
        // Comments come as 30003, 30002, 30001, so position 1 is the comment that was just liked.
        // The count of 3 already includes that like.
        CommunityComment liked = KELVU_AWAIT(m_repository.getComments(25001, 1)).at(1);
        QVERIFY(liked.liked());
        QCOMPARE(liked.likeCount(), 3);
        KELVU_AWAIT(m_repository.setCommentReaction(30002, false));
        QVERIFY(!KELVU_AWAIT(m_repository.getComments(25001, 1)).at(1).liked());

        KELVU_AWAIT(m_repository.createComment(25001, {}, commentSpansFromText(QStringLiteral("我也想去 [ac-2]"))));
        // Newest first means that the comment just made leads the page.
        const CommunityComment mine = KELVU_AWAIT(m_repository.getComments(25001, 1)).first();
        QCOMPARE(mine.userId(), 10001);
        // text() leaves out the sticker, and the blank before it goes too.
        QCOMPARE(mine.text(), QStringLiteral("我也想去"));
        KELVU_AWAIT(m_repository.createCommentReply(mine.id(), commentSpansFromText(QStringLiteral("+1"))));
        QCOMPARE(KELVU_AWAIT(m_repository.getCommentReplies(mine.id(), 1)).first().text(), QStringLiteral("+1"));
        KELVU_AWAIT(m_repository.deleteComment(mine.id()));
        // Back to the three seeded comments.
        QCOMPARE(KELVU_AWAIT(m_repository.getComments(25001, 1)).size(), 3);

        KELVU_AWAIT(m_repository.forwardFeed(QStringLiteral("转给大家看看"), 20001, 3));
        // The first call argument is false, so 10001 now selects the author, and the new post is
        // the first result.
        const TimelineFeed forwarded = KELVU_AWAIT(m_repository.getFeeds(false, -1, 10001)).first();
        QCOMPARE(forwarded.text(), QStringLiteral("转给大家看看"));
        QCOMPARE(forwarded.resource()->id(), 20001);
        QCOMPARE(forwarded.resource()->type(), 3);
        KELVU_AWAIT(m_repository.deleteFeed(forwarded.id()));
        // Post 20001 is another member's, so the service refuses. The forwarded copy deleted just
        // above was the member's own.
        const auto refused = KELVU_AWAIT_FAILURE(KelvuApiException, m_repository.deleteFeed(20001));
        QCOMPARE(refused.message(), QStringLiteral("只能删除自己的动态"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated .moc must be included after it or
// the program will not link.
KELVU_TEST_MAIN(TestFeeds)
#include "tst_feeds.moc"
