/*
 * Drives AppController through its operations against a fake HTTP service and checks the requests,
 * results, failures and QML-visible behaviour that follow. The two argument tables pair a callable
 * with a path and the fields it should send; their test bodies await the callable on a fresh
 * Fixture and pass the recorded request to compareSent. The fake service is shared by all the
 * tests, so init() resets it before they count requests. Replies have to be set before an
 * operation starts, because the operation consumes them while it is awaited. The remaining tests
 * cover the read-back after blocking, pass-through of outcomes, self-deleting pending results and
 * a small QML page.
 */
#include "app/controller/controller_fixture.h"
#include "support/json_fixtures.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <functional>
#include <stdexcept>

using namespace ControllerTest;

using Call = std::function<QCoro::Task<>(AppController &)>;
// Registers the callable with Qt's metatype system, through which addColumn<Call>() and QFETCH
// store and read a column. The macro has to stand at global scope, outside the anonymous namespace
// below.
Q_DECLARE_METATYPE(Call)

namespace {

// JSON fixtures are written with single quotes.
Json q(const char *text)
{
    // Every single quote becomes a double quote, including an escaped one inside a value. The
    // fixture text '[\'a.png\']' turns into "[\"a.png\"]", which parses to the string ["a.png"],
    // not to an array. A value therefore cannot contain a literal apostrophe.
    std::optional<Json> parsed = JsonText::parse(QByteArray(text).replace('\'', '"'));
    // qFatal ends the whole run, so the dereference below is reached only with a parsed value. A
    // typo in a fixture stops the program instead of counting as a failed comparison.
    if (!parsed)
        qFatal("fixture is not JSON: %s", text);
    return *parsed;
}

ContentPreview video(qint64 id)
{
    // Only the id and the type are set, since the calls that take a preview are checked for
    // nothing else. For example, video(7) is expected to travel as resource_id 7 with
    // resource_type 1.
    ContentPreview::Fields fields;
    fields.id = id;
    fields.type = ContentPreview::videoType;
    return ContentPreview(fields);
}

// Runs an operation for its request alone.
template<typename T>
QCoro::Task<> drop(QCoro::Task<T> task)
{
    // The result is discarded, which gives operations of different result types the one signature
    // that Call needs. The task is taken by value, so the coroutine frame owns it until it ends,
    // and an exception it throws still reaches whoever awaits the wrapper.
    co_await std::move(task);
}

QString text(const Json &value)
{
    // A string yields its bare characters and anything else its JSON text, so the number 7 and the
    // string '7' both compare as "7", and true compares as "true". This lets one table describe
    // query text, form text and typed JSON fields, but it also means a row does not tell a number
    // from its string form.
    return value.is_string() ? JsonText::toQString(value.get<std::string>()) : JsonText::dump(value);
}

// Where each expected argument went: query values of a GET, fields of a form or JSON body. A null expected
// value says the key is left out.
void compareSent(const FakeRequest &request, const Json &sent)
{
    // A prefix match accepts a content type that carries a parameter such as a charset after the
    // media type.
    const bool form = request.header("content-type").startsWith("application/x-www-form-urlencoded");
    // A request without a JSON body falls back to an empty object, so the lookups below find no
    // key instead of dereferencing nothing.
    const Json body = request.jsonBody().value_or(Json::object());
    QHash<QString, QString> fields;
    // Inserting into a hash keeps the last value when a form repeats a key.
    for (const auto &[key, value] : request.formFields())
        fields.insert(key, value);
    // Only the expected keys are visited. A field that is sent but not listed goes unnoticed
    // unless the row lists it as null, and an expected {} checks no field at all.
    for (auto it = sent.begin(); it != sent.end(); ++it) {
        const QString key = JsonText::toQString(it.key());
        // The method is looked at first, then the content type; anything else is treated as JSON.
        // Presence is tested apart from the value so that a missing key is reported by name and is
        // not mistaken for an empty value.
        const bool present = request.method == "GET" ? request.hasQuery(key)
                           : form                    ? fields.contains(key)
                                                     : body.contains(it.key());
        // Null asks for absence, not for a JSON null: a body that carried the key with a null
        // value would fail here.
        if (it.value().is_null()) {
            QVERIFY2(!present, qPrintable(key));
            continue;
        }
        // The check macros return from this helper alone, not from the calling test. Both callers
        // invoke it as their last statement, so nothing runs on after a failure.
        QVERIFY2(present, qPrintable(key));
        const QString actual = request.method == "GET" ? request.queryValue(key)
                             : form                    ? fields.value(key)
                                                       : text(body.value(it.key(), Json()));
        QCOMPARE(actual, text(it.value()));
    }
}

CommentSpans runs(const QString &plain)
{
    // One plain run is enough here: the rows that use it check the ids and images around the text,
    // not the text itself.
    return {CommentSpan::plain(plain)};
}

// An upload credential as the service encodes it.
Json uploadAuthData()
{
    // The object is written as UTF-8 JSON and then as Base64. Base64 is pure ASCII, so the Latin-1
    // conversion loses nothing.
    const auto encoded = [](const Json &object) { return JsonText::toStd(QString::fromLatin1(JsonText::dumpUtf8(object).toBase64())); };
    // The video id stays readable, while the other two fields are strings that must be decoded
    // from Base64 before their JSON can be parsed.
    return Json{{"VideoId", "v-1"},
                {"UploadAuth", encoded(Json{{"AccessKeyId", "id"}, {"AccessKeySecret", "secret"}, {"SecurityToken", "t"}})},
                {"UploadAddress", encoded(Json{{"Endpoint", "oss.example"}, {"Bucket", "b"}, {"FileName", "f.mp4"}})}};
}

} // namespace

// Qt Test calls a slot ending in _data once to fill a table, then runs the slot of the same name
// once per row. Column names in QFETCH must match those given to addColumn, and the values of a
// row must follow the column order and types.
class TestAppControllerForwarders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every other path answers with an empty success, so an operation of two requests completes.
    void initTestCase()
    {
        // Registered once, before the first init(). A test then sets the reply of the path it is
        // about, and this route serves any further request the operation makes.
        KelvuTest::api().route(QStringLiteral("/v1/*"),
                               [](const FakeRequest &) { return FakeReply::envelope(Json::object()); });
    }
    // Runs before each row as well as before each plain test. The exact request counts further
    // down rely on it, since requests of an earlier row would otherwise be counted too.
    void init() { KelvuTest::api().reset(); }

    // Each forwarder hands its arguments to the repository in its own order; the request shows where each
    // argument went.
    void argumentOrder_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Json>("sent"); // query values of a GET, body fields of a POST

        // The lambda is wrapped in Call explicitly because a row value must have exactly the type
        // of its column; a bare lambda has a type of its own. The lambda is not a coroutine, it
        // just returns the task.
        QTest::newRow("contentDetail") << Call([](AppController &c) { return drop(c.contentDetail(video(7))); })
                                       << "/v1/video/get" << q("{'id':'7'}");
        QTest::newRow("relatedContent") << Call([](AppController &c) { return drop(c.relatedContent(video(7))); })
                                        << "/v1/recommend/related" << q("{'resource_id':'7','resource_type':'1'}");
        QTest::newRow("videoQualities") << Call([](AppController &c) { return drop(c.videoQualities(11)); })
                                        << "/v1/video/getPlayAddress" << q("{'id':'11'}");
        // Neighbouring arguments get different numbers throughout these rows, so a swap shows:
        // exchanging the two here would send id 2 and part 11.
        QTest::newRow("danmaku: video, part") << Call([](AppController &c) { return drop(c.danmaku(11, 2)); })
                                              << "/v1/danmaku/get_normal" << q("{'id':'11','part':'2'}");
        QTest::newRow("sendDanmaku: text, video, part, seconds")
            << Call([](AppController &c) { return c.sendDanmaku(QStringLiteral("好"), 11, 2, 3.5); })
            << "/v1/danmaku/send_normal" << q("{'content':'好','video_id':11,'part':2,'time':3.5}");
        QTest::newRow("reactionStatus: resource, type")
            << Call([](AppController &c) { return drop(c.reactionStatus(5, 0)); }) << "/v1/like/status"
            << q("{'id':'5','type':'0'}");
        // The action selects the path and does not appear among the checked fields: cancel,
        // dislike and like each have their own endpoint, while id and type keep the same places.
        QTest::newRow("setReaction cancel")
            << Call([](AppController &c) { return c.setReaction(ReactionAction::cancel, 5, 1); })
            << "/v1/like/cancel" << q("{'id':5,'type':1}");
        QTest::newRow("setReaction dislike")
            << Call([](AppController &c) { return c.setReaction(ReactionAction::dislike, 6, 0); })
            << "/v1/like/dislike" << q("{'id':6,'type':0}");
        QTest::newRow("setReaction like")
            << Call([](AppController &c) { return c.setReaction(ReactionAction::like, 6, 3); }) << "/v1/like/like"
            << q("{'id':6,'type':3}");
        QTest::newRow("isFavorite: resource, type") << Call([](AppController &c) { return drop(c.isFavorite(9, 1)); })
                                                    << "/v1/favorite/is_favorite"
                                                    << q("{'resource_id':'9','resource_type':'1'}");
        QTest::newRow("addFavorite: folder, resource, type")
            << Call([](AppController &c) { return c.addFavorite(3, 9, 1); }) << "/v1/favorite/add_favorite"
            << q("{'list_id':3,'resource_id':9,'type':1}");
        QTest::newRow("removeFavorite: folder, resource, type")
            << Call([](AppController &c) { return c.removeFavorite(4, 8, 0); })
            << "/v1/favorite/remove_favorite_by_resource" << q("{'list_id':4,'resource_id':8,'type':0}");
        QTest::newRow("reward: resource, type, coins")
            << Call([](AppController &c) { return drop(c.reward(21, 0, 2)); }) << "/v1/reward/reward"
            << q("{'id':21,'type':0,'count':2}");
        // Articles are wanted and videos are not, so just the article list may be asked. The
        // article cursor 40 must arrive as last_id; 50 there would mean the cursors were swapped,
        // and a second request for videos would break the count of one in the test body.
        QTest::newRow("tagContents: tag, articles, videos, article cursor, video cursor")
            << Call([](AppController &c) { return drop(c.tagContents(QStringLiteral("标签"), true, false, 40, 50)); })
            << "/v1/tag/article_list" << q("{'tag':'标签','last_id':'40'}");
    }
    void argumentOrder()
    {
        QFETCH(Call, call);
        QFETCH(QString, path);
        QFETCH(Json, sent);

        Fixture f;
        auto &api = KelvuTest::api();
        api.setReply(path, FakeReply::envelope(Json::object()));
        KELVU_AWAIT(call(*f.controller));

        // The total is compared, not the count for this path, so an extra request to any other
        // path fails the row.
        QCOMPARE(api.requests().size(), 1);
        const FakeRequest request = api.lastRequest(path);
        QCOMPARE(request.path, path);
        compareSent(request, sent);
    }

    // The community and creator forwarders, the same way: each argument in its place, the defaults filled.
    void communityArgumentOrder_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Json>("sent");
        QTest::addColumn<Json>("reply"); // the data of a reply that the operation accepts
        QTest::addColumn<int>("requests");

        const Json any = Json::object();
        // Taking Call as a parameter converts each lambda to the column type, which spares the
        // rows the explicit wrapping. Reply and request count come last because most rows accept
        // the defaults: an empty object and one request.
        const auto row = [&](const char *name, Call call, const char *path, const char *sent, Json reply = Json::object(),
                             int requests = 1) {
            QTest::newRow(name) << call << QString::fromLatin1(path) << q(sent) << reply << requests;
        };
        row("feedDetail", [](AppController &c) { return drop(c.feedDetail(5)); }, "/v1/feeds/get", "{'id':'5'}");
        // The cursor comes before the user: 30 must arrive as start_id and 7 as user_id. The null
        // demands that no follow key is sent.
        row("userFeeds: cursor, user; never the following list",
            [](AppController &c) { return drop(c.userFeeds(30, 7)); }, "/v1/feeds/list",
            "{'start_id':'30','user_id':'7','follow':null}");
        // The two lists are encoded differently: images travel as the text of a JSON array,
        // ["a.png"], and tags as one comma-joined string, t1,t2.
        row("createFeed: text, images, tags",
            [](AppController &c) {
                return c.createFeed(QStringLiteral("你好"), {QStringLiteral("a.png")},
                                    {QStringLiteral("t1"), QStringLiteral("t2")});
            },
            "/v1/feeds/create", "{'images':'[\\'a.png\\']','tags':'t1,t2'}");
        row("forwardFeed: text, resource, type",
            [](AppController &c) { return c.forwardFeed(QStringLiteral("转发"), 9, 1); }, "/v1/feeds/forward",
            "{'resource_id':9,'resource_type':1}");
        row("deleteFeed", [](AppController &c) { return c.deleteFeed(9); }, "/v1/feeds/delete", "{'id':9}");
        row("comments: page 1 by default", [](AppController &c) { return drop(c.comments(25000)); },
            "/v1/comment/list", "{'area_id':'25000','page':'1'}");
        row("comments: area, page", [](AppController &c) { return drop(c.comments(25000, 3)); }, "/v1/comment/list",
            "{'area_id':'25000','page':'3'}");
        row("commentReplies: comment, page", [](AppController &c) { return drop(c.commentReplies(31, 2)); },
            "/v1/comment/reply_list", "{'comment_id':'31','page':'2'}");
        row("createComment: area, runs, images",
            [](AppController &c) { return c.createComment(25000, runs(QStringLiteral("好")), {QStringLiteral("x.png")}); },
            "/v1/comment/create", "{'area_id':25000,'images':'[\\'x.png\\']'}");
        row("createCommentReply: comment, runs",
            [](AppController &c) { return c.createCommentReply(31, runs(QStringLiteral("好"))); },
            "/v1/comment/create_reply", "{'comment_id':31}");
        row("deleteComment", [](AppController &c) { return c.deleteComment(31); }, "/v1/comment/delete",
            "{'comment_id':31}");
        // The flag picks the endpoint, like for true and cancel for false. The type 4 is not an
        // argument of the call; it is filled in on the way to the request.
        row("setCommentReaction liked", [](AppController &c) { return c.setCommentReaction(31, true); },
            "/v1/like/like", "{'id':31,'type':4}");
        row("setCommentReaction not liked", [](AppController &c) { return c.setCommentReaction(31, false); },
            "/v1/like/cancel", "{'id':31,'type':4}");
        row("commentAreaInfo", [](AppController &c) { return drop(c.commentAreaInfo(25000)); },
            "/v1/comment/area_info", "{'area_id':'25000'}");
        row("commentAreaId", [](AppController &c) { return drop(c.commentAreaId(31)); }, "/v1/comment/get",
            "{'id':'31'}");
        row("commentResource", [](AppController &c) { return drop(c.commentResource(31)); },
            "/v1/comment/get_resource", "{'id':'31'}");

        // Two requests in total, of which the test body allows one on this path. The other gets
        // its answer from the fallback route.
        row("userProfile, with its follow counts", [](AppController &c) { return drop(c.userProfile(7)); },
            "/v1/user/get_user", "{'id':'7'}", any, 2);
        row("followStatus", [](AppController &c) { return drop(c.followStatus(7)); }, "/v1/follow/status",
            "{'user_id':'7'}");
        // The flag is inverted on the wire: false sends unfollow as 1, while true, in the next
        // row, leaves the key out altogether and does not send 0.
        row("setFollow: unfollow, user", [](AppController &c) { return drop(c.setFollow(false, 7)); },
            "/v1/follow/follow", "{'user_id':7,'unfollow':1}");
        row("setFollow: follow, user", [](AppController &c) { return drop(c.setFollow(true, 7)); },
            "/v1/follow/follow", "{'user_id':7,'unfollow':null}");
        row("followList: last id -1 by default",
            [](AppController &c) { return drop(c.followList(QStringLiteral("fans"), 7)); },
            "/v1/follow/list", "{'type':'fans','user_id':'7','last_id':'-1'}");
        row("followList: kind, user, last id",
            [](AppController &c) { return drop(c.followList(QStringLiteral("follow"), 7, 40)); }, "/v1/follow/list",
            "{'type':'follow','user_id':'7','last_id':'40'}");
        row("userVideos: user, cursor", [](AppController &c) { return drop(c.userVideos(7, 12)); },
            "/v1/video/user_list", "{'user_id':'7','vid':'12'}");
        row("userArticles: user, cursor", [](AppController &c) { return drop(c.userArticles(7, 13)); },
            "/v1/article/user_list", "{'user_id':'7','aid':'13'}");
        row("blacklist", [](AppController &c) { return drop(c.blacklist()); }, "/v1/blacklist/get", "{}");
        // The answer for one member comes from the same list request as blacklist() above. The
        // empty object means that only the path and the counts are checked.
        row("isUserBlocked", [](AppController &c) { return drop(c.isUserBlocked(7)); }, "/v1/blacklist/get", "{}");
        row("searchUsers: the first page", [](AppController &c) { return drop(c.searchUsers(QStringLiteral("猫"))); },
            "/v1/search/user", "{'user':'猫','page':'1'}");
        row("updateUserAvatar", [](AppController &c) { return c.updateUserAvatar(QStringLiteral("/static/a.png")); },
            "/v1/user/set_avatar", "{'avatar':'/static/a.png'}");
        row("updateUserName", [](AppController &c) { return c.updateUserName(QStringLiteral("新名")); },
            "/v1/user/set_name", "{'name':'新名'}");
        row("updateUserBio", [](AppController &c) { return c.updateUserBio(QStringLiteral("简介")); },
            "/v1/user/set_bio", "{'bio':'简介'}");
        row("updateUserGender", [](AppController &c) { return c.updateUserGender(2); }, "/v1/user/set_gender",
            "{'gender':2}");

        row("notifications: kind, page", [](AppController &c) { return drop(c.notifications(2, 3)); },
            "/v1/notify/get", "{'type':'2','page':'3'}");
        row("siteNotifications", [](AppController &c) { return drop(c.siteNotifications(2)); }, "/v1/notify/site",
            "{'page':'2'}");
        row("messageConversations", [](AppController &c) { return drop(c.messageConversations(2)); },
            "/v1/message/list", "{'page':'2'}");
        row("messageRecord: no cursor, the newest", [](AppController &c) { return drop(c.messageRecord(8)); },
            "/v1/message/record", "{'uid':'8','msg_id':null}");
        // A null QString has to behave like the omitted argument: msg_id is left out, not sent as
        // an empty value.
        row("messageRecord: an empty cursor, the newest",
            [](AppController &c) { return drop(c.messageRecord(8, QString())); }, "/v1/message/record",
            "{'uid':'8','msg_id':null}");
        row("messageRecord: other member, cursor",
            [](AppController &c) { return drop(c.messageRecord(8, QStringLiteral("17-2"))); }, "/v1/message/record",
            "{'uid':'8','msg_id':'17-2'}");
        row("sendMessage: runs, images, receiver",
            [](AppController &c) { return c.sendMessage(runs(QStringLiteral("在吗")), {}, 8); }, "/v1/message/send",
            "{'to_uid':'8'}");
        row("removeMessageConversation", [](AppController &c) { return drop(c.removeMessageConversation(8)); },
            "/v1/message/list_remove", "{'uid':8}");

        row("submissionPage: kind, page", [](AppController &c) { return drop(c.submissionPage(1, 2)); },
            "/v1/contribute/list", "{'type':'1','page':'2'}");
        row("submissionDetail", [](AppController &c) { return drop(c.submissionDetail(6)); }, "/v1/contribute/get",
            "{'contribute_id':'6'}");
        // The second argument chooses the endpoint, 1 for the video path and 0 for the article
        // path, and the id is sent as contribute_id in both cases.
        row("deleteSubmission: a video", [](AppController &c) { return c.deleteSubmission(6, 1); },
            "/v1/contribute/video/delete", "{'contribute_id':6}");
        row("deleteSubmission: an article", [](AppController &c) { return c.deleteSubmission(6, 0); },
            "/v1/contribute/article/delete", "{'contribute_id':6}");
        // The reply carries a file path because the operation reads its result from there. The
        // uploaded bytes are not compared.
        row("uploadImage", [](AppController &c) { return drop(c.uploadImage(QByteArray("png"), QStringLiteral("a.png"))); },
            "/v1/media/upload_image", "{}", q("{'file':{'file_path':'/static/a.png'}}"));
        // An empty reply would not do here, as the operation has to decode a credential, so the
        // row supplies an encoded one.
        row("videoUploadAuth: file name, size",
            [](AppController &c) { return drop(c.videoUploadAuth(QStringLiteral("clip.mp4"), 1024)); },
            "/v1/contribute/video/get_upload_auth", "{'file_name':'clip.mp4','file_size':1024}", uploadAuthData());
        row("completeVideoUpload", [](AppController &c) { return drop(c.completeVideoUpload(QStringLiteral("v-1"))); },
            "/v1/contribute/video/upload_complete", "{'videoId':'v-1'}", q("{'id':77}"));
        // The null makes sure that a creation carries no submission id, which is what sets it
        // apart from the update below.
        row("createVideoSubmission: category, title, summary, cover, copyright, tags, parts",
            [](AppController &c) {
                return c.createVideoSubmission(3, QStringLiteral("标题"), QStringLiteral("简介"), QStringLiteral("/c.png"), 1,
                                               {QStringLiteral("t")},
                                               {SubmissionVideoPart::direct(77, QStringLiteral("P1"))});
            },
            "/v1/contribute/video/create", "{'cid':3,'title':'标题','cover':'/c.png','copyright':1,'contribute_id':null}");
        // Submission and category are neighbouring integers that the compiler would let trade
        // places; 6 and 3 must arrive as contribute_id and cid respectively.
        row("updateVideoSubmission: submission first",
            [](AppController &c) {
                return c.updateVideoSubmission(6, 3, QStringLiteral("标题"), QStringLiteral("简介"), QStringLiteral("/c.png"), 2,
                                               {QStringLiteral("t")},
                                               {SubmissionVideoPart::direct(77, QStringLiteral("P1"))});
            },
            "/v1/contribute/video/update", "{'contribute_id':6,'cid':3,'title':'标题','copyright':2}");
        row("createArticleSubmission: category, title, content, cover, copyright, draft, tags",
            [](AppController &c) {
                return c.createArticleSubmission(3, QStringLiteral("标题"), QStringLiteral("正文"), QStringLiteral("/c.png"), 1,
                                                 true, {QStringLiteral("t")});
            },
            "/v1/contribute/article/create",
            "{'cid':3,'title':'标题','content':'正文','cover':'/c.png','copyright':1,'draft':true,'contribute_id':null}");
        row("updateArticleSubmission: submission first",
            [](AppController &c) {
                return c.updateArticleSubmission(6, 3, QStringLiteral("标题"), QStringLiteral("正文"), QStringLiteral("/c.png"),
                                                 1, false, {QStringLiteral("t")});
            },
            "/v1/contribute/article/update", "{'contribute_id':6,'cid':3,'title':'标题','content':'正文','draft':false}");
    }
    void communityArgumentOrder()
    {
        QFETCH(Call, call);
        QFETCH(QString, path);
        QFETCH(Json, sent);
        QFETCH(Json, reply);
        QFETCH(int, requests);

        Fixture f;
        auto &api = KelvuTest::api();
        api.setReply(path, FakeReply::envelope(reply));
        KELVU_AWAIT(call(*f.controller));

        // The total catches stray requests, and the count per path catches a repeated one. For
        // userProfile these are 2 and 1; for the other rows both are 1.
        QCOMPARE(api.requests().size(), requests);
        QCOMPARE(api.requestCount(path), 1);
        compareSent(api.lastRequest(path), sent);
    }

    // Blocking reads the list back: a service that accepts the change but lists the member as before fails
    // the operation, and a refused change sends no check.
    void setBlocked_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("listed"); // the blacklist after the change
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("failure");

        // The member being changed is 7 in every row. An empty failure text means that the
        // operation must succeed.
        QTest::newRow("blocked and listed") << true << "[7]" << false << "";
        QTest::newRow("blocked but not listed") << true << "[8]" << false << "黑名单状态校验失败，请刷新后重试";
        QTest::newRow("unblocked and gone") << false << "[]" << false << "";
        QTest::newRow("unblocked but still listed") << false << "[7]" << false << "黑名单状态校验失败，请刷新后重试";
        // The list would confirm the change, yet the operation must still fail, with the service's
        // own message, because a refusal ends it before the list is read.
        QTest::newRow("the change refused") << true << "[7]" << true << "操作过于频繁";
    }
    void setBlocked()
    {
        QFETCH(bool, blocked);
        QFETCH(QString, listed);
        QFETCH(bool, refused);
        QFETCH(QString, failure);

        Fixture f;
        auto &api = KelvuTest::api();
        const QString changePath = blocked ? QStringLiteral("/v1/blacklist/add") : QStringLiteral("/v1/blacklist/delete");
        api.setReply(changePath, refused ? FakeReply::failure(2, QStringLiteral("操作过于频繁"))
                                         : FakeReply::envelope(Json()));
        // The reply is fixed before the change is sent, so it stands for the list as the service
        // reports it afterwards. The dereference relies on each row holding valid JSON.
        api.setReply(QStringLiteral("/v1/blacklist/get"), FakeReply::envelope(*JsonText::parse(listed.toUtf8())));

        if (failure.isEmpty()) {
            KELVU_AWAIT(f.controller->setBlocked(blocked, 7));
        } else {
            const KelvuApiException error = KELVU_AWAIT_FAILURE(KelvuApiException, f.controller->setBlocked(blocked, 7));
            QCOMPARE(error.message(), failure);
            // A refusal by the service carries its code. A failed read-back is found on this side
            // after both replies succeeded, so that exception has none.
            QCOMPARE(error.code().has_value(), refused);
        }
        // The extra parentheses keep the comma inside the braces from splitting the macro
        // argument.
        QCOMPARE(api.lastRequest(changePath).jsonBody().value_or(Json()), (Json{{"user_id", 7}}));
        // An accepted change is verified with exactly one read of the list, a refused one with
        // none.
        QCOMPARE(api.requestCount(QStringLiteral("/v1/blacklist/get")), refused ? 0 : 1);
    }

    // Results and failures are the repository's own; nothing is caught or kept, nobody is notified.
    void resultsAndFailuresPassThrough()
    {
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        // Watches all three operations below, the failing one included; the count at the end must
        // still be zero.
        QSignalSpy changed(&controller, &AppController::changed);

        // The data is null, so the text returned by reward() can only be the message of the
        // envelope.
        api.setReply(QStringLiteral("/v1/reward/reward"), FakeReply::envelope(Json(), 1, QStringLiteral("投币成功")));
        QCOMPARE(KELVU_AWAIT(controller.reward(21, 0, 2)), QStringLiteral("投币成功"));
        api.setReply(QStringLiteral("/v1/favorite/is_favorite"), FakeReply::envelope(q("{'is_favorite':true}")));
        QVERIFY(KELVU_AWAIT(controller.isFavorite(9, 1)));

        api.setReply(QStringLiteral("/v1/like/status"), FakeReply::failure(3, QStringLiteral("资源不存在")));
        QCOMPARE(KELVU_AWAIT_FAILURE(KelvuApiException, controller.reactionStatus(5, 0)).message(),
                 QStringLiteral("资源不存在"));
        QCOMPARE(changed.size(), 0);
    }

    // What QML awaits reports once, after the call returned (even for an operation that ended at once), and
    // then frees itself.
    void pendingResultsForQml()
    {
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;

        api.setReply(QStringLiteral("/v1/reward/reward"), FakeReply::envelope(Json(), 1, QStringLiteral("投币成功")));
        // The result deletes itself after reporting, so it is held through a QPointer, which turns
        // null at that moment where a plain pointer would dangle.
        QPointer<PendingResult> reward(controller.startReward(21, 0, 2));
        // Connecting after the start is sound because the signal comes only after the call has
        // returned. Were it emitted during the call, the wait below would time out.
        QSignalSpy rewarded(reward.get(), &PendingResult::finished);
        QVERIFY2(rewarded.wait(KelvuTest::defaultTimeoutMs), "the end of the reward");
        QCOMPARE(rewarded.at(0).at(0).toString(), QStringLiteral("投币成功"));
        QVERIFY(reward->succeeded());
        QVERIFY(KelvuTest::waitUntil([&] { return reward.isNull(); }));
        // The spy outlives the object it watched, so the count taken after the deletion shows that
        // no second signal came.
        QCOMPARE(rewarded.size(), 1);

        const int requests = int(api.requests().size());
        // An unknown reaction name is refused without a request, so the outcome is known at once.
        // It must still be pending on return, or a caller would have no chance to connect.
        QPointer<PendingResult> refused(controller.startSetReaction(QStringLiteral("love"), 5, 0));
        QSignalSpy failed(refused.get(), &PendingResult::failed);
        QVERIFY(!refused->done());
        QVERIFY2(failed.wait(KelvuTest::defaultTimeoutMs), "the refusal of the unknown reaction");
        QVERIFY(!refused->succeeded());
        // Equal to the count taken before the call, which shows that the name was rejected before
        // anything was sent.
        QCOMPARE(int(api.requests().size()), requests);

        api.setReply(QStringLiteral("/v1/like/status"), FakeReply::failure(3, QStringLiteral("资源不存在")));
        QPointer<PendingResult> status(controller.startReactionStatus(5, 0));
        QSignalSpy statusFailed(status.get(), &PendingResult::failed);
        QVERIFY2(statusFailed.wait(KelvuTest::defaultTimeoutMs), "the failure of the reaction status");
        QCOMPARE(statusFailed.at(0).at(0).toString(), QStringLiteral("资源不存在"));
        QCOMPARE(status->errorMessage(), QStringLiteral("资源不存在"));
    }

    // A page reaches the controller from QML: its values, its lists and an awaited operation.
    void qmlUsesTheController()
    {
        Fixture f;
        auto &api = KelvuTest::api();
        Json card = Json::object();
        card["id"] = 3;
        card["type"] = 1;
        card["title"] = "推荐";
        Json data = Json::object();
        data["list"] = Json::array({card});
        api.setReply(QStringLiteral("/v1/recommend/get"), FakeReply::envelope(data));

        QQmlEngine engine;
        // Has to come before create(), which evaluates the bindings that refer to this name.
        // Engine and page are declared after the fixture and are thus destroyed first, while the
        // controller still exists.
        engine.rootContext()->setContextProperty(QStringLiteral("controller"), f.controller.get());
        QQmlComponent component(&engine);
        // The property fresh starts out undefined, which reads as an invalid QVariant from C++, so
        // a valid value later shows that finished was delivered. The handler is connected after
        // startRefreshHome() returns and depends on the deferred signal.
        component.setData("import QtQml\n"
                          "QtObject {\n"
                          "  property int tab: controller.homeTab\n"
                          "  property bool signedIn: controller.signedIn\n"
                          "  property int shown: controller.homeItems.count\n"
                          "  property var fresh: undefined\n"
                          "  function refresh() { controller.startRefreshHome().finished.connect(function (n) { fresh = n }) }\n"
                          "}\n",
                          QUrl());
        // create() returns null when the text does not compile, and the component then holds the
        // reason. The caller owns the object, hence the unique_ptr.
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        QCOMPARE(page->property("tab").toInt(), 0);
        QVERIFY(!page->property("signedIn").toBool());

        QMetaObject::invokeMethod(page.get(), "refresh");
        QVERIFY(KelvuTest::waitUntil([&] { return page->property("fresh").isValid(); }));
        // The single card in the reply gives 1 both as the value passed to finished and as the
        // item count bound to shown.
        QCOMPARE(page->property("fresh").toInt(), 1);
        QCOMPARE(page->property("shown").toInt(), 1);
        // Changed from C++ without touching the page: the binding must follow homeTab from 0 to 2.
        // The argument 1 is not the home tab index.
        f.controller->openMessagesTab(1);
        QCOMPARE(page->property("tab").toInt(), 2);
    }
};

// The generated file included below holds the meta-object code of the class; a Q_OBJECT class
// defined in a source file would not link without it.
KELVU_TEST_MAIN(TestAppControllerForwarders)
#include "tst_app_controller_forwarders.moc"
