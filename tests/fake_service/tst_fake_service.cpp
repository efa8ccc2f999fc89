/*
 * Tests the fake service from three sides: over HTTP as a client sees it, in process through the
 * demo's routes, and with a raw server that breaks its connections. The HTTP tests send through
 * fetch(), which copies a finished reply into an Outcome, and then compare that with what the
 * service recorded. The demo tests each build a Demo, read the same post, comment area or member
 * through several routes and expect one answer. Loops over seed data count or check for entries in
 * several places, so that an empty seed can't pass for agreement.
 */
#include "fake_service/fake_service.h"
#include "fake_service/raw_fault_server.h"
#include "core/common/value_converters.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QCoroNetworkReply>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

namespace {
struct Outcome
{
    // Stays 0 when the connection ended before a status line came, as the attribute is then an
    // invalid QVariant and toInt() gives 0.
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
};

// The request, method and body are taken by value because the coroutine reads them from its own
// frame, while callers pass temporaries. The manager is only referenced and has to outlive the
// task.
QCoro::Task<Outcome> fetch(QNetworkAccessManager &network, QNetworkRequest request, QByteArray method = "GET",
                           QByteArray body = {})
{
    // The caller of sendCustomRequest() owns the reply. Holding it here frees it once the outcome
    // is copied, where the manager would otherwise keep it for as long as it lives itself.
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    // Resumes when the reply has finished, with or without an error. A network error isn't thrown,
    // so the tests can read it from the outcome.
    co_await reply.get();
    Outcome outcome;
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.error = reply->error();
    // An aborted reply may already be closed, and QIODevice only warns when asked to read then.
    // The body stays empty in that case.
    if (reply->isOpen())
        outcome.body = reply->readAll();
    co_return outcome;
}

// Base and path are joined as text, so the query keeps its order, its repeated keys and its
// percent escapes. The path brings its own leading slash, and the base must not end in one.
QNetworkRequest requestTo(const QUrl &base, const QString &pathAndQuery)
{
    return QNetworkRequest(QUrl(base.toString() + pathAndQuery));
}

// The demo's routes, asked in process as the signed-in demo member (a token the login routes never issued)
// or as the account signed in.
class Demo
{
public:
    Demo() { installDemoRoutes(m_api, m_latest); }

    // Account and password go into the form body unescaped, so they must hold no "&", "%" or "+".
    // A sign-in without a token in its reply clears the one held before: later requests then go
    // out with an empty token, not as the default member.
    bool signIn(const QString &account, const QString &password)
    {
        FakeRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/v1/auth/login");
        request.body = "account=" + account.toUtf8() + "&password=" + password.toUtf8();
        const std::optional<Json> reply = JsonText::parse(m_api.routeReply(request).body);
        m_token = reply ? asText(pick(pick(*reply, {"data"}), {"access_token"})).toUtf8() : QByteArray();
        return !m_token.isEmpty();
    }

    // The query is given as decoded pairs, so nothing here is percent-escaped. A reply that isn't
    // JSON gives a null value.
    Json data(const QString &path, const QList<QPair<QString, QString>> &query = {}) const
    {
        FakeRequest request;
        request.method = "GET";
        request.path = path;
        request.query = query;
        return answer(request);
    }
    // Callable on a const Demo although the routes may change what they hold: after a like, the
    // same const object answers with a higher count.
    Json post(const QString &path, const Json &body) const
    {
        FakeRequest request;
        request.method = "POST";
        request.path = path;
        request.body = JsonText::dumpUtf8(body);
        return answer(request);
    }
    // Every comment of the area, replies included.
    QList<Json> comments(qint64 areaId) const
    {
        QList<Json> all;
        // Copied, not referenced: the value that "list" sits in is a temporary and is gone after
        // this line. A null answer turns into an empty list here, and the loop doesn't run.
        const Json list = data(QStringLiteral("/v1/comment/list"), {{"area_id", QString::number(areaId)}})["list"];
        for (const Json &comment : list) {
            all.append(comment);
            // Replies aren't part of the comment list, so each comment costs one more request.
            // They are appended straight after the comment they belong to.
            const Json replies = data(QStringLiteral("/v1/comment/reply_list"),
                                      {{"comment_id", QString::number(asInt(pick(comment, {"id"})).value_or(0))}});
            for (const Json &reply : replies)
                all.append(reply);
        }
        return all;
    }
    // Reads the total the route reports instead of counting the list. An answer without a total
    // gives -1, which keeps it apart from an area with 0 comments.
    qint64 heldComments(qint64 areaId) const
    {
        return asInt(pick(data(QStringLiteral("/v1/comment/list"), {{"area_id", QString::number(areaId)}}), {"total"}))
            .value_or(-1);
    }

private:
    // Takes its own copy of the request to add the token to. Sign-in doesn't pass through here, so
    // it is sent without one.
    Json answer(FakeRequest request) const
    {
        request.headers.append(qMakePair(QByteArrayLiteral("authorization"), m_token));
        const std::optional<Json> reply = JsonText::parse(m_api.routeReply(request).body);
        return reply ? pick(*reply, {"data"}) : Json();
    }

    FakeService m_api;
    FakeService m_latest;
    // Sent until signIn() replaces it. theDemoActsAsTheMemberSignedIn expects the routes to take
    // it for member 10001.
    QByteArray m_token = QByteArrayLiteral("token-10001");
};

// A field that is missing or no integer shows up as -1 in a comparison, instead of an empty
// optional being read.
qint64 number(const Json &value)
{
    return asInt(value).value_or(-1);
}

// A member's works, newest first, after the cursor (0: the first page).
Json worksPage(const Demo &demo, bool videos, const QString &author, qint64 cursor)
{
    // The cursor has a different name for each kind, "vid" for videos and "aid" for articles. An
    // empty page tells the caller that the works have ended.
    return demo.data(videos ? QStringLiteral("/v1/video/user_list") : QStringLiteral("/v1/article/user_list"),
                     {{"user_id", author}, {videos ? "vid" : "aid", QString::number(cursor)}})["list"];
}

// Every object of the value that names a member: an "id" with a "name" or "username", a mention in a text.
void collectNamed(const Json &value, QList<QPair<qint64, QString>> &named)
{
    // Walks the value depth first and appends each find without removing duplicates, so a member
    // named in five places is checked five times. Objects that aren't members match too if they
    // have an id and a name; the caller sorts them out by id.
    if (value.is_object()) {
        const Json &name = pick(value, {"name", "username"});
        if (value.contains("id") && name.is_string())
            named.append({number(pick(value, {"id"})), asText(name)});
        // A mention keeps its name under "value", so the rule above doesn't match it when the walk
        // reaches the mention object itself.
        if (const Json &mention = pick(value, {"mention"}); mention.is_object())
            named.append({number(pick(mention, {"id"})), asText(pick(mention, {"value"}))});
        for (const auto &[key, item] : value.items())
            collectNamed(item, named);
    } else if (value.is_array()) {
        for (const Json &item : value)
            collectNamed(item, named);
    } else if (value.is_string()) {
        // Comment texts are Quill documents of their own, with mentions as embeds or as "[@id:name]".
        const QString text = asText(value);
        // Plain text can be valid JSON as well, "12" for one, so only an object counts as a
        // document.
        if (const std::optional<Json> document = JsonText::parse(text.toUtf8()); document && document->is_object())
            collectNamed(*document, named);
        // "[@12:ab]" gives id 12 and name "ab"; the name ends at the first "]". The raw text is
        // searched even when it was a document, so a token inside one can be found twice, which
        // adds to the count but not to the set of names compared.
        static const QRegularExpression token(QStringLiteral("\\[@(\\d+):([^\\]]+)\\]"));
        for (auto it = token.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            named.append({match.captured(1).toLongLong(), match.captured(2)});
        }
    }
}
} // namespace

class TestFakeService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so every one starts
    // on a reset service.
    void init() { KelvuTest::api().reset(); }

    void recordsQueryOrderHeadersAndBody()
    {
        FakeService &api = KelvuTest::api();
        // The query repeats "b", has its keys out of alphabetical order and mixes an escape with a
        // plus, so a service that sorted, merged or half decoded it would fail the checks below.
        QNetworkRequest request = requestTo(api.baseUrl(), QStringLiteral("/v1/echo?b=2&a=%E4%BD%A0+x&b=1"));
        request.setRawHeader("X-First", "1");
        request.setRawHeader("Content-Type", "application/json");
        const Outcome outcome =
            KELVU_AWAIT(fetch(m_network, request, "POST", QByteArrayLiteral("{\"k\":\"值\"}")));
        // No route is set for this path. The 404 shows that a request is recorded even when
        // nothing answers it.
        QCOMPARE(outcome.status, 404);

        QCOMPARE(api.requestCount(QStringLiteral("/v1/echo")), 1);
        const FakeRequest recorded = api.lastRequest(QStringLiteral("/v1/echo"));
        QCOMPARE(recorded.method, QByteArray("POST"));
        // Decoded, "%E4%BD%A0+x" reads "你 x": the plus stands for a space. rawQuery below keeps
        // the text as it was sent.
        const QList<QPair<QString, QString>> expected = {{"b", "2"}, {"a", "你 x"}, {"b", "1"}};
        QCOMPARE(recorded.query, expected);
        QCOMPARE(recorded.rawQuery, QByteArray("b=2&a=%E4%BD%A0+x&b=1"));
        // Sent as X-First and looked up in lower case, since header names don't depend on case.
        QCOMPARE(recorded.header("x-first"), QByteArray("1"));
        QCOMPARE(recorded.body, QByteArray("{\"k\":\"值\"}"));
        QCOMPARE(recorded.jsonBody()->at("k").get<std::string>(), std::string("值"));
    }

    void scriptedRepliesWinOverRoutes()
    {
        FakeService &api = KelvuTest::api();
        api.route(QStringLiteral("/v1/thing"), [](const FakeRequest &) {
            return FakeReply::envelope(Json("from route"));
        });
        // Good for one request: the first fetch gets this 500 although a route exists, the second
        // falls through to the route and its 200.
        api.enqueueReply(QStringLiteral("/v1/thing"), FakeReply::failure(7, QStringLiteral("once"), 500));

        const Outcome first = KELVU_AWAIT(fetch(m_network, requestTo(api.baseUrl(), "/v1/thing")));
        QCOMPARE(first.status, 500);
        QCOMPARE(JsonText::parse(first.body)->at("msg").get<std::string>(), std::string("once"));

        const Outcome second = KELVU_AWAIT(fetch(m_network, requestTo(api.baseUrl(), "/v1/thing")));
        QCOMPARE(second.status, 200);
        QCOMPARE(JsonText::parse(second.body)->at("data").get<std::string>(), std::string("from route"));
    }

    void heldRepliesAreReleasedInAnyOrder()
    {
        FakeService &api = KelvuTest::api();
        api.route(QStringLiteral("/v1/slow"), [](const FakeRequest &request) {
            return FakeReply::envelope(Json(JsonText::toStd(request.queryValue(QStringLiteral("n")))));
        });
        api.holdReplies(QStringLiteral("/v1/slow"));

        QList<QByteArray> order;
        // The tasks reach the captures through this closure, so it needs a name and has to live
        // until both are done. A lambda called on the spot would leave them with dangling
        // references. The number is a by-value parameter and lives in each task's own frame.
        auto one = [&](QString n) -> QCoro::Task<> {
            const Outcome outcome = co_await fetch(m_network, requestTo(api.baseUrl(), "/v1/slow?n=" + n));
            order.append(QByteArray::fromStdString(JsonText::parse(outcome.body)->at("data").get<std::string>()));
        };
        // A QCoro task runs at once up to its first suspension, so both requests are under way
        // before either is awaited.
        auto first = one(QStringLiteral("1"));
        auto second = one(QStringLiteral("2"));
        // Both have to be held before one is picked by index; with only one there, index 1 would
        // name nothing.
        QVERIFY(api.waitForRequests(QStringLiteral("/v1/slow"), 2));
        QCOMPARE(api.heldCount(QStringLiteral("/v1/slow")), 2);
        // Lets the later request go first. The earlier one keeps index 0, which is released only
        // after the second task is done, so the order "2", "1" doesn't depend on timing.
        api.releaseHeld(QStringLiteral("/v1/slow"), 1);
        KELVU_AWAIT(std::move(second));
        api.releaseHeld(QStringLiteral("/v1/slow"), 0);
        KELVU_AWAIT(std::move(first));
        QCOMPARE(order, (QList<QByteArray>{"2", "1"}));
    }

    // What a video or an article counts as its comments is what its comment tab lists, on its card and its
    // page alike; a post's count is its area's too.
    void theDemosCommentCountsAreTheCommentsHeld()
    {
        const Demo demo;
        const Json seed = loadSeed(QStringLiteral("home_content.json"));
        int withComments = 0;
        for (const bool videos : {true, false}) {
            for (const Json &item : seed[videos ? "videos" : "articles"]) {
                const QString id = QString::number(number(pick(item, {"id"})));
                const QString path = videos ? QStringLiteral("/v1/video/get") : QStringLiteral("/v1/article/get");
                const Json detail = demo.data(path, {{"id", id}, {"html", "1"}});
                // The video route answers with the video itself, the article route wraps it in
                // "article". The reference stays valid because detail lives to the end of the
                // iteration.
                const Json &body = videos ? detail : pick(detail, {"article"});
                const qint64 held = demo.heldComments(number(pick(item, {"comment_area_id"})));
                QVERIFY2(number(pick(body, {"comment_count"})) == held, qPrintable(id));
                withComments += held > 0 ? 1 : 0;
            }
        }
        // If no area held a comment, every comparison above would be 0 against 0 and prove
        // nothing.
        QVERIFY(withComments > 0);
        const Json hot = demo.data(QStringLiteral("/v1/leaderboards/hot"))["list"];
        QVERIFY(!hot.empty());
        for (const Json &card : hot) {
            // Type 1 is a video in this list, and any other card is looked up as an article.
            const bool video = number(pick(card, {"type"})) == 1;
            const QString path = video ? QStringLiteral("/v1/video/get") : QStringLiteral("/v1/article/get");
            const Json detail = demo.data(path, {{"id", QString::number(number(pick(card, {"id"})))}});
            const Json &body = video ? detail : pick(detail, {"article"});
            QCOMPARE(number(pick(card, {"comment_count"})), number(pick(body, {"comment_count"})));
        }
        const Json feeds = demo.data(QStringLiteral("/v1/feeds/new_reply_list"), {{"size", "50"}})["feeds"];
        for (const Json &entry : feeds) {
            const Json &feed = pick(entry, {"feed"});
            const qint64 held = demo.heldComments(number(pick(feed, {"comment_area_id"})));
            QVERIFY2(number(pick(feed, {"comment_count"})) == held, qPrintable(QString::number(number(pick(feed, {"id"})))));
        }
    }

    // A post's likes are the same on its card, its page and its reactions; the member's like counts once on
    // each.
    void theDemosPostLikesAgree()
    {
        const Demo demo;
        // Takes "like_count" where the feed has one, otherwise the count inside its "like_status".
        const auto likesOf = [](const Json &feed) {
            const Json &like = asMap(pick(asMap(pick(feed, {"like_status"})), {"like"}));
            return asInt(pick(feed, {"like_count"})).value_or(number(pick(like, {"count"})));
        };
        // The card, the page and the reactions of each post.
        const auto counts = [&] {
            // Asks all the routes again on each call, so calls before and after a like can be
            // compared. Each post's id maps to its three counts in the order card, page,
            // reactions.
            QHash<qint64, QList<qint64>> seen;
            const Json feeds = demo.data(QStringLiteral("/v1/feeds/new_reply_list"), {{"size", "50"}})["feeds"];
            for (const Json &entry : feeds) {
                const Json &card = pick(entry, {"feed"});
                const QString id = QString::number(number(pick(card, {"id"})));
                const Json page = demo.data(QStringLiteral("/v1/feeds/get"), {{"id", id}});
                const Json status = demo.data(QStringLiteral("/v1/like/status"), {{"id", id}, {"type", "3"}});
                const qint64 reacted = number(pick(pick(pick(status, {"status"}), {"like"}), {"count"}));
                seen.insert(number(pick(card, {"id"})), {likesOf(card), likesOf(page), reacted});
            }
            return seen;
        };
        const QHash<qint64, QList<qint64>> before = counts();
        // The seed's number of posts. It also catches a list cut short and repeated ids, which the
        // hash would merge; adding a post to the seed means changing it.
        QCOMPARE(before.size(), 12);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(it.value() == QList<qint64>(3, it.value().first()), qPrintable(QString::number(it.key())));

        demo.post(QStringLiteral("/v1/like/like"), Json{{"id", 20012}, {"type", 3}});
        // first() needs a filled list, so post 20012 has to stay in the seed. With 5 likes before,
        // all three places must show 6 after the like and 5 again after the cancel.
        const qint64 liked = before.value(20012).first() + 1;
        QCOMPARE(counts().value(20012), QList<qint64>(3, liked));
        demo.post(QStringLiteral("/v1/like/cancel"), Json{{"id", 20012}, {"type", 3}});
        QCOMPARE(counts().value(20012), before.value(20012));
    }

    // What a member does is theirs: the follows, posts and comments of the account whose token is sent; a
    // token the login routes never issued stands for the seed's member.
    void theDemoActsAsTheMemberSignedIn_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<qint64>("member");
        QTest::newRow("another account") << QStringLiteral("chenhaoran") << QStringLiteral("haoran888") << qint64(10002);
        // An empty account skips signIn(), so the Demo keeps the token it starts with.
        QTest::newRow("no issued token") << QString() << QString() << qint64(10001);
    }
    void theDemoActsAsTheMemberSignedIn()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(qint64, member);
        Demo demo;
        if (!account.isEmpty())
            QVERIFY(demo.signIn(account, password));
        const auto follows = [&](qint64 id) {
            return number(pick(demo.data(QStringLiteral("/v1/follow/status"), {{"user_id", QString::number(id)}}), {"status"}));
        };
        // Neither member may follow 10020 in the seed, otherwise the 1 below wouldn't show that
        // the post worked.
        QCOMPARE(follows(10020), 0);
        demo.post(QStringLiteral("/v1/follow/follow"), Json{{"user_id", 10020}});
        QCOMPARE(follows(10020), 1);
        const Json fans = demo.data(QStringLiteral("/v1/follow/list"), {{"user_id", "10020"}, {"type", "fans"}, {"last_id", "-1"}});
        // The newest fan is expected first. at() throws on an empty list instead of giving a null
        // value.
        QCOMPARE(number(pick(pick(fans, {"list"}).at(0), {"id"})), member);

        demo.post(QStringLiteral("/v1/feeds/forward"), Json{{"resource_id", 20003}, {"resource_type", 3}, {"content", "看海"}});
        // The forward has to appear as a post of its own at the head of the list, with an author
        // and a comment area that the next checks use.
        const Json newest = pick(demo.data(QStringLiteral("/v1/feeds/list")), {"list"}).at(0);
        QCOMPARE(asText(pick(newest, {"content"})), QStringLiteral("看海"));
        QCOMPARE(number(pick(pick(newest, {"user"}), {"id"})), member);
        const qint64 area = number(pick(newest, {"comment_area_id"}));
        demo.post(QStringLiteral("/v1/comment/create"), Json{{"area_id", area}, {"content", "自己评论一下"}});
        const QList<Json> comments = demo.comments(area);
        // The area came with the new post and starts empty, so the one comment in it is the one
        // just made.
        QCOMPARE(comments.size(), 1);
        QCOMPARE(number(pick(comments.first(), {"user_id"})), member);
    }

    // A member has one name, the one the member's profile shows, wherever the demo names them: posts,
    // comments and replies with their mentions, conversations, notifications, the sign-in ranking, and the
    // accounts the demo logs in with.
    void everyMemberHasOneName()
    {
        const Demo demo;
        // The seed's profiles are the reference. The login accounts and the profile route are
        // compared with it directly, while all other places are first gathered in "named" and
        // compared at the end.
        QHash<qint64, QString> members;
        const Json profiles = loadSeed(QStringLiteral("user_members.json"))["members"];
        for (const Json &member : profiles)
            members.insert(number(pick(member, {"id"})), asText(pick(member, {"name"})));
        const Json accounts = loadSeed(QStringLiteral("auth_members.json"))["members"];
        // An account whose id has no profile is compared with an empty name and fails.
        for (const Json &account : accounts)
            QCOMPARE(asText(pick(account, {"name"})), members.value(number(pick(account, {"id"}))));
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            const Json profile = demo.data(QStringLiteral("/v1/user/get_user"), {{"id", QString::number(it.key())}});
            QCOMPARE(asText(pick(profile, {"name"})), it.value());
        }

        QList<QPair<qint64, QString>> named;
        const Json feeds = demo.data(QStringLiteral("/v1/feeds/new_reply_list"), {{"size", "50"}})["feeds"];
        collectNamed(feeds, named);
        QList<qint64> areas;
        for (const Json &entry : feeds)
            areas.append(number(pick(pick(entry, {"feed"}), {"comment_area_id"})));
        const Json seed = loadSeed(QStringLiteral("home_content.json"));
        for (const char *kind : {"videos", "articles"}) {
            for (const Json &item : seed[kind])
                areas.append(number(pick(item, {"comment_area_id"})));
        }
        for (const qint64 area : std::as_const(areas)) {
            for (const Json &comment : demo.comments(area))
                collectNamed(comment, named);
        }
        const Json conversations = demo.data(QStringLiteral("/v1/message/list"));
        collectNamed(conversations, named);
        // The list only shows each conversation's peer, so the messages are fetched peer by peer.
        for (const Json &row : pick(conversations, {"list"})) {
            const QString peer = QString::number(number(pick(pick(row, {"user"}), {"id"})));
            collectNamed(demo.data(QStringLiteral("/v1/message/record"), {{"uid", peer}}), named);
        }
        for (const char *type : {"1", "2", "3"})
            collectNamed(demo.data(QStringLiteral("/v1/notify/get"), {{"type", QString::fromLatin1(type)}}), named);
        collectNamed(demo.data(QStringLiteral("/v1/sign/sign_rank_today")), named);

        int checked = 0;
        for (const auto &[id, name] : std::as_const(named)) {
            // Leaves out whatever collectNamed() picked up that has an id and a name but no
            // profile in the seed.
            if (!members.contains(id))
                continue;
            QVERIFY2(name == members.value(id),
                     qPrintable(QStringLiteral("%1 is %2, not %3").arg(id).arg(members.value(id), name)));
            ++checked;
        }
        // Since unknown ids are skipped, a walk that found next to nothing would pass without this
        // floor.
        QVERIFY(checked > 40);
    }

    // A card's author opens a profile that lists the author's videos and articles of the home tab.
    void everyAuthorHasAProfileWithTheirWorks()
    {
        const Demo demo;
        const Json seed = loadSeed(QStringLiteral("home_content.json"));
        for (const bool videos : {true, false}) {
            for (const Json &item : seed[videos ? "videos" : "articles"]) {
                const QString author = QString::number(number(pick(item, {"user_id"})));
                const Json profile = demo.data(QStringLiteral("/v1/user/get_user"), {{"id", author}});
                QVERIFY2(!asText(pick(profile, {"name"})).isEmpty(), qPrintable(author));
                // Newest first, a page at a time from the last id seen.
                const qint64 id = number(pick(item, {"id"}));
                bool listed = false;
                qint64 cursor = 0;
                // Each work moves the cursor to its id, so after a page with ids 30, 20 and 10 the
                // next one starts after 10. The loop ends when the work is found, before another
                // page is asked for, or at the first empty page. It relies on the route never
                // returning the cursor's own work again.
                for (Json page; !listed && !(page = worksPage(demo, videos, author, cursor)).empty();) {
                    for (const Json &work : page) {
                        listed = listed || number(pick(work, {"id"})) == id;
                        cursor = number(pick(work, {"id"}));
                    }
                }
                QVERIFY2(listed, qPrintable(QStringLiteral("%1 lists no %2").arg(author).arg(id)));
            }
        }
    }

    void seedDataIsEmbedded()
    {
        // The greeting is Chinese so that the check also covers the file's encoding.
        const Json seed = loadSeed(QStringLiteral("selftest.json"));
        QCOMPARE(seed.at("greeting").get<std::string>(), std::string("你好"));
        // Key order of the file survives.
        QCOMPARE(seed.begin().key(), std::string("greeting"));
    }

    void rawFaults_data()
    {
        // Both enums pass through the table as int; rawFaults() casts the fault back and compares
        // the error as a number.
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("expectedError");
        QTest::newRow("close without reply")
            << int(RawFaultServer::Fault::CloseWithoutReply) << int(QNetworkReply::RemoteHostClosedError);
        QTest::newRow("body cut short")
            << int(RawFaultServer::Fault::TruncatedBody) << int(QNetworkReply::RemoteHostClosedError);
        // Nothing arrives here, so the request's own transfer timeout aborts it, which Qt reports
        // as a canceled operation.
        QTest::newRow("stall before the head")
            << int(RawFaultServer::Fault::StallBeforeHead) << int(QNetworkReply::OperationCanceledError);
        QTest::newRow("slow drip") << int(RawFaultServer::Fault::SlowDrip) << int(QNetworkReply::NoError);
    }
    void rawFaults()
    {
        QFETCH(int, fault);
        QFETCH(int, expectedError);
        RawFaultServer server;
        QVERIFY(server.start());
        server.setFault(RawFaultServer::Fault(fault));
        server.setResponse(RawFaultServer::httpResponse(200, QByteArrayLiteral("0123456789")));
        // Fewer than the ten bytes of the body, so the cut falls in the middle of it. All settings
        // are made for every row, whichever fault is under test.
        server.setBodyBytesBeforeClose(4);
        server.setDrip(3, 5);

        QNetworkRequest request = requestTo(server.baseUrl(), QStringLiteral("/media"));
        // Only the stall needs a limit to end; the others end by themselves.
        request.setTransferTimeout(RawFaultServer::Fault(fault) == RawFaultServer::Fault::StallBeforeHead ? 300 : 0);
        const Outcome outcome = KELVU_AWAIT(fetch(m_network, request));
        QCOMPARE(int(outcome.error), expectedError);
        // Qt retries a request once when a fresh connection closes before any reply.
        QVERIFY(server.connectionCount() >= 1);
        // value(0) gives an empty head if none was recorded, so the check fails instead of reading
        // past the list.
        QVERIFY(server.requestHeads().value(0).startsWith("GET /media HTTP/1.1\r\n"));
        // The drip is the one fault that ends without an error, so only there must the whole body
        // have arrived.
        if (RawFaultServer::Fault(fault) == RawFaultServer::Fault::SlowDrip)
            QCOMPARE(outcome.body, QByteArray("0123456789"));
    }

private:
    // A member, so that it outlives the tasks that hold a reference to it.
    QNetworkAccessManager m_network;
};

KELVU_TEST_MAIN(TestFakeService)
#include "tst_fake_service.moc"
