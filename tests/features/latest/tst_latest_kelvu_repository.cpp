/*
 * Exercises the client for the latest feed and its marks by sending real HTTP requests to local
 * fake servers and checking both what was sent and what came back. A typical test sets a reply on
 * the shared fake service, awaits one repository call through outcomeOf, and compares the
 * resulting Outcome with a row of its data table. Transport tests instead point the current
 * ServiceConfig at a server that misbehaves on purpose, while the seeded tests install routes that
 * remember marks and serve pages. The fake service and the current ServiceConfig are shared by all
 * tests, so the first is reset before each run and the second is restored by a scope guard.
 * Replies have to be set before the call that needs them.
 */
#include "core/network/service_config.h"
#include "fake_service/fake_service.h"
#include "fake_service/raw_fault_server.h"
#include "fake_service/routes/latest_routes.h"
#include "features/latest/latest_kelvu_repository.h"
#include "support/await_task.h"
#include "support/refused_port.h"
#include "support/resident_memory.h"
#include "support/stalled_listener.h"
#include "support/test_main.h"
#include "support/timer_bounds.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSet>
#include <type_traits>

using namespace std::chrono_literals;

// The controller keeps a status failure out of the list's error text by its type alone.
static_assert(std::is_base_of_v<KelvuError, LatestKelvuException>);
static_assert(std::is_base_of_v<KelvuError, LatestHttpException>);
// Neither failure type derives from the other, so a handler for one can't catch the other, and the
// order of the two handlers in outcomeOf doesn't decide how a failure is classified.
static_assert(!std::is_base_of_v<LatestKelvuException, LatestHttpException>);
static_assert(!std::is_base_of_v<LatestHttpException, LatestKelvuException>);

namespace {

// JSON fixtures are written with single quotes.
QByteArray q(const char *text)
{
    // Every apostrophe becomes a double quote, so a fixture whose text needs a real apostrophe
    // can't go through here. Double quotes already in the text pass unchanged.
    return QByteArray(text).replace('\'', '"');
}

// The paths come from the same constants as the fake service's routes, so a renamed route can't
// leave these tests setting replies on a path nobody asks for.
const QString feedPath = QString::fromLatin1(LatestRoutes::feedPath);
const QString legacyPath = QString::fromLatin1(LatestRoutes::legacyFeedPath);
const QString markPath = QString::fromLatin1(LatestRoutes::markPath);
const QString cancelPath = QString::fromLatin1(LatestRoutes::cancelMarkPath);

// Compared as a whole on feed, older-contract and mark requests, so the client has to send exactly
// this text on each of them.
const QByteArray userAgent = "Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/131.0.0.0 Mobile Safari/537.36";
// The message texts are compared exactly, so a change of wording in the repository has to be made
// here too. This one stands for an error status on the feed, whatever the body says.
const QString unavailable = QStringLiteral("最新内容服务不可用");
// Covers a feed reply whose code isn't 1 and that brings no msg, a connection dropped before the
// reply is complete, and a redirect to another host.
const QString requestFailed = QStringLiteral("最新内容服务请求失败");
const QString connectFailed = QStringLiteral("无法连接到最新内容服务，请检查网络后重试");
const QString timedOut = QStringLiteral("最新内容服务请求超时，请稍后重试");
const QString badFormat = QStringLiteral("最新内容服务返回格式异常");
// Used for a 401 on mark and cancel only; a 401 on the feed gives the general unavailable text.
const QString sessionExpired = QStringLiteral("登录状态已失效，请重新登录后再操作");

// Refused means a LatestKelvuException, which covers transport errors and unreadable replies as
// well as the service's own refusals. HttpStatus means a LatestHttpException.
enum class Kind { Success, Refused, HttpStatus };

// How an operation ended: its value, one of the two failures, or anything else (a hang included).
template<typename T>
struct Outcome
{
    // At most one of the three optionals is set, because outcomeOf either stores the returned
    // value or enters a single handler.
    std::optional<T> value;
    std::optional<LatestKelvuException> refused;
    std::optional<LatestHttpException> http;
    // Filled for an exception of neither expected type. Tests look at it before kind(), because
    // kind() has no case of its own for it.
    QString unexpected;

    // HttpStatus is what remains when neither value nor refused is set, so an outcome that holds
    // only an unexpected text also ends up there. The answer is meaningful once unexpected is
    // known to be empty.
    Kind kind() const { return value ? Kind::Success : refused ? Kind::Refused : Kind::HttpStatus; }
    // Empty on success and also for an unexpected exception, which is why failure output joins
    // message() with unexpected.
    QString message() const { return refused ? refused->message() : http ? http->message() : QString(); }
};

// Takes the task by value because a QCoro task can be moved but not copied. The timeout bounds the
// wait, so a reply that never comes ends up as an outcome instead of blocking the whole run.
template<typename T>
Outcome<T> outcomeOf(QCoro::Task<T> task, int timeoutMs = 5000)
{
    Outcome<T> outcome;
    try {
        outcome.value = KelvuTest::await(std::move(task), timeoutMs);
    } catch (const LatestKelvuException &error) {
        // The exception is copied because the caught object is gone once the handler ends, while
        // the outcome is inspected by the caller later.
        outcome.refused = error;
    } catch (const LatestHttpException &error) {
        outcome.http = error;
    } catch (const std::exception &error) {
        // Handlers are tried in order, so this general one has to stay after the two specific
        // ones.
        outcome.unexpected = QString::fromUtf8(error.what());
    }
    return outcome;
}

QStringList stableIds(const LatestKelvuPage &page)
{
    // Order and repeats are kept, so comparing the list checks both: two usable items with id 3
    // give video-3 twice.
    QStringList ids;
    for (const LatestKelvuItem &item : page.items)
        ids.append(item.stableId());
    return ids;
}

// Points the repository at another server for the length of a test.
class LatestBaseOverride
{
public:
    explicit LatestBaseOverride(const QUrl &base) : m_saved(ServiceConfig::current())
    {
        // Starts from a copy of the current configuration so that only latestBase differs and
        // every other setting stays as it was.
        ServiceConfig config = m_saved;
        config.latestBase = base;
        ServiceConfig::setCurrent(config);
    }
    // A failing QVERIFY or QCOMPARE returns from the test at once. Restoring in the destructor
    // covers that path too; otherwise one failed row would leave later tests talking to a server
    // that no longer exists.
    ~LatestBaseOverride() { ServiceConfig::setCurrent(m_saved); }

private:
    // Captured in the constructor's initializer, before setCurrent replaces the configuration, so
    // it holds the settings from before the override.
    ServiceConfig m_saved;
};

enum class Operation { Feed, Mark, Cancel };
// A body past the cap is a malformed reply and is not read on; a body that stops arriving, one timed out.
enum class Fault { RefusedPort, ConnectStall, ClosedWithoutReply, BodyCutShort, HugeAnnounced, HugeUnannounced, BodyStall };

// The repository's own limits, scaled down 30 times: a 30-second stall limit becomes one second.
LatestKelvuRepository::Settings scaledSettings()
{
    // The connection limit is set to 300 ms, short enough for the stalled-connection rows to
    // finish quickly.
    LatestKelvuRepository::Settings settings{300ms};
    // Derived from the default settings instead of being written out, so it follows a change of
    // the real limit: 30 s / 30 = 1000 ms. The trickle test checks that number before relying on
    // it.
    settings.replyLimits.bodyStall = LatestKelvuRepository::Settings().replyLimits.bodyStall / 30;
    return settings;
}

// Runs one operation and reduces its result to what every operation shares.
Outcome<bool> run(LatestKelvuRepository &repository, Operation operation, int timeoutMs = 5000)
{
    // A generic lambda, because the feed yields an Outcome of a page and the marks an Outcome of a
    // mark result. Both become Outcome<bool>, so one test body can check every operation.
    const auto reduce = [](auto outcome) {
        Outcome<bool> reduced;
        if (outcome.value)
            reduced.value = true;
        // Both failures and the unexpected text are carried over as they are, so kind() and
        // message() answer the same as on the original outcome.
        reduced.refused = outcome.refused;
        reduced.http = outcome.http;
        reduced.unexpected = outcome.unexpected;
        return reduced;
    };
    switch (operation) {
    case Operation::Feed:
        return reduce(outcomeOf(repository.getLatest(QStringLiteral("1001")), timeoutMs));
    case Operation::Mark:
        return reduce(outcomeOf(repository.markItem(4101, QStringLiteral("video"), QStringLiteral("1001")), timeoutMs));
    case Operation::Cancel:
        // Cancel leaves the switch for the return below it, so the function has a return on every
        // path, even for a value outside the enumeration.
        break;
    }
    return reduce(outcomeOf(repository.cancelMark(4101, QStringLiteral("video"), QStringLiteral("1001")), timeoutMs));
}

} // namespace

// QTest columns and QFETCH pass values through Qt's meta type system, which has to know these
// enums. The macro specializes a Qt template, so it stands at global scope, after the anonymous
// namespace has closed.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Fault)

class TestLatestKelvuRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and again before every data row, so replies and
    // recorded requests of one row can't affect the next. It resets only the latest service; the
    // redirect test resets the second one itself.
    void init() { KelvuTest::latest().reset(); }

    void feedRequest_data()
    {
        QTest::addColumn<QString>("user");
        // A null QVariant stands for an absent cursor, which a plain double column couldn't tell
        // apart from a cursor of 0.
        QTest::addColumn<QVariant>("before"); // null: none
        QTest::addColumn<QByteArray>("rawQuery");
        // The raw query is compared byte for byte, so both the order (limit, before, user) and the
        // number format count. An empty user leaves the parameter out instead of sending it empty.
        QTest::newRow("a visitor's first page") << QString() << QVariant() << QByteArray("limit=20");
        QTest::newRow("a member's first page") << QStringLiteral("1001") << QVariant() << QByteArray("limit=20&user=1001");
        // The cursor 1700.0 has to go out as 1700.0 and not as 1700, so a fraction of zero is
        // still written.
        QTest::newRow("whole seconds keep their fraction")
            << QStringLiteral("1001") << QVariant(1700.0) << QByteArray("limit=20&before=1700.0&user=1001");
        QTest::newRow("a quarter second") << QString() << QVariant(1700.25) << QByteArray("limit=20&before=1700.25");
        // Thirteen significant digits have to survive. A default conversion with six digits would
        // turn this cursor into something like 1.7e+09 and lose the position in the feed.
        QTest::newRow("an epoch time with milliseconds")
            << QString() << QVariant(1700000000.123) << QByteArray("limit=20&before=1700000000.123");
    }
    void feedRequest()
    {
        QFETCH(QString, user);
        QFETCH(QVariant, before);
        QFETCH(QByteArray, rawQuery);

        // An empty list is enough for success here, since this test is about the request and not
        // about the items.
        KelvuTest::latest().setReply(feedPath, FakeReply::envelope(Json::object({{"list", Json::array()}})));
        LatestKelvuRepository repository;
        // Turns the null marker of the table into nullopt, which asks for the first page.
        const std::optional<double> seconds = before.isNull() ? std::nullopt : std::optional(before.toDouble());
        const Outcome<LatestKelvuPage> outcome = outcomeOf(repository.getLatest(user, seconds));
        QVERIFY2(outcome.value, qPrintable(outcome.message() + outcome.unexpected));

        const FakeRequest request = KelvuTest::latest().lastRequest(feedPath);
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.rawQuery, rawQuery);
        QCOMPARE(request.header("accept"), QByteArray("application/json"));
        QCOMPARE(request.header("user-agent"), userAgent);
        // A user is given in some rows, yet the request must carry no authorization header; the
        // member is named by the query alone.
        QVERIFY(!request.hasHeader("authorization"));
        QVERIFY(!request.hasHeader("content-type"));
    }

    void feedReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QVariant>("nextBefore"); // null: none
        QTest::addColumn<QString>("message");

        // The three helpers fill the columns that don't matter for their kind with neutral values,
        // so each row shows only its input and its expected result.
        const auto page = [](const char *row, const QByteArray &body, const QStringList &ids, const QVariant &next) {
            QTest::newRow(row) << 200 << body << Kind::Success << ids << next << QString();
        };
        const auto refused = [](const char *row, int status, const QByteArray &body, const QString &message) {
            QTest::newRow(row) << status << body << Kind::Refused << QStringList() << QVariant() << message;
        };
        // Takes no message, because every status failure of the feed is expected to give the same
        // text.
        const auto status = [](const char *row, int status, const QByteArray &body) {
            QTest::newRow(row) << status << body << Kind::HttpStatus << QStringList() << QVariant() << unavailable;
        };

        page("empty list and null next_before", q("{'code':1,'data':{'list':[],'next_before':null}}"), {}, {});
        // The given cursor wins over the item's own time: the result is 1700.5 although the last
        // item says 5. The item has no type, and its stable id becomes feed-1.
        page("next_before as given", q("{'code':1,'data':{'list':[{'id':1,'created_at':5}],'next_before':1700.5}}"),
             {QStringLiteral("feed-1")}, 1700.5);
        page("next_before as text", q("{'code':1,'data':{'list':[],'next_before':'1700.25'}}"), {}, 1700.25);
        // The fallback reads the last item, not the first, and accepts a time written as text:
        // '1700000100.5' gives 1700000100.5.
        page("without next_before: the last item's seconds",
             q("{'code':1,'data':{'list':[{'id':1,'type':'video','created_at':1700000200},"
               "{'id':2,'type':'article','created_at':'1700000100.5'}]}}"),
             {QStringLiteral("video-1"), QStringLiteral("article-2")}, 1700000100.5);
        // A text that is no number counts as a missing cursor, so the last item's time is used.
        // Here the time comes from created_at_timestamp instead of created_at.
        page("unreadable next_before: the last item's seconds",
             q("{'code':1,'data':{'list':[{'id':1,'created_at_timestamp':1700000000.25}],'next_before':'later'}}"),
             {QStringLiteral("feed-1")}, 1700000000.25);
        // Number parsers commonly accept the text NaN, so it needs its own check. As a cursor it
        // would order before or after nothing and could not continue the feed.
        page("a cursor that is no finite number: the last item's seconds",
             q("{'code':1,'data':{'list':[{'id':1,'created_at':1700000000}],'next_before':'NaN'}}"),
             {QStringLiteral("feed-1")}, 1700000000.0);
        // Only the last item counts. Taking 1700000200 from the first item would ask again for
        // everything older than it, including what this page already showed.
        page("last item without a time: none, even when earlier ones have one",
             q("{'code':1,'data':{'list':[{'id':1,'created_at':1700000200},{'id':2}]}}"),
             {QStringLiteral("feed-1"), QStringLiteral("feed-2")}, {});
        page("code as the text 1", q("{'code':'1','data':{'list':[{'id':4}]}}"), {QStringLiteral("feed-4")}, {});
        // An id of 0, a missing id, a non-numeric id and entries that are no objects are each
        // skipped without failing the page. Repeated ids pass through here unfiltered, so two
        // items remain out of eight entries.
        page("unusable items dropped, repeats kept",
             q("{'code':1,'data':{'list':[{'id':0},{'type':'video'},{'id':'abc'},'text',5,null,"
               "{'id':3,'type':'video'},{'id':3,'type':'video'}]}}"),
             {QStringLiteral("video-3"), QStringLiteral("video-3")}, {});
        // A wrongly typed list or data still counts as success with no items as long as the code
        // is 1, in contrast to the refused rows below.
        page("list not an array", q("{'code':1,'data':{'list':{'id':1}}}"), {}, {});
        page("data not an object", q("{'code':1,'data':[{'id':1}]}"), {}, {});

        // The spaces around the text are part of the check: msg is handed on without trimming.
        refused("code 0 with msg, unchanged", 200, q("{'code':0,'msg':' 服务维护中 '}"), QStringLiteral(" 服务维护中 "));
        refused("code 0 without msg", 200, q("{'code':0}"), requestFailed);
        // Success needs code 1. A reply without a code is refused even though it carries a usable
        // list.
        refused("no code, its msg", 200, q("{'msg':'缺少参数','data':{'list':[{'id':1}]}}"), QStringLiteral("缺少参数"));
        refused("a reply that is no object", 200, q("[{'id':1}]"), requestFailed);
        refused("malformed JSON", 200, q("{'code':1,"), badFormat);
        refused("empty body", 200, {}, badFormat);
        // 0xC3 opens a two-byte sequence and 0x28 is no continuation byte, so the text is invalid
        // UTF-8 inside otherwise well-formed JSON. It has to be refused instead of being shown
        // with replacement characters.
        refused("malformed UTF-8", 200, "{\"code\":1,\"msg\":\"\xC3\x28\"}", badFormat);

        // The status outweighs the body: a success envelope under a 500 is still a failure, and
        // its item is not shown.
        status("500 with a success envelope", 500, q("{'code':1,'data':{'list':[{'id':1}]}}"));
        status("401", 401, q("{'detail':'unauthorized'}"));
        status("502 with an HTML page", 502, "<html><body>Bad Gateway</body></html>");
    }
    void feedReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Kind, kind);
        QFETCH(QStringList, ids);
        QFETCH(QVariant, nextBefore);
        QFETCH(QString, message);

        KelvuTest::latest().setReply(feedPath, FakeReply::raw(body, status, "application/json"));
        LatestKelvuRepository repository;
        const Outcome<LatestKelvuPage> outcome = outcomeOf(repository.getLatest(QStringLiteral("1001")));
        // Checked ahead of kind(), which would report an unexpected exception as HttpStatus and
        // hide its text.
        QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(outcome.unexpected));
        QCOMPARE(outcome.kind(), kind);
        // Only a 404 leads to the older contract.
        QCOMPARE(KelvuTest::latest().requestCount(legacyPath), 0);
        if (kind == Kind::Success) {
            QCOMPARE(stableIds(*outcome.value), ids);
            // Presence is compared first, so a cursor that appears or vanishes fails here, and the
            // value below is read only when there is one.
            QCOMPARE(outcome.value->nextBefore.has_value(), !nextBefore.isNull());
            // QCOMPARE on doubles is fuzzy to about one part in 10^12, which at 1700000000 is
            // under two milliseconds, so the fractions in the table are still told apart.
            if (outcome.value->nextBefore)
                QCOMPARE(*outcome.value->nextBefore, nextBefore.toDouble());
            return;
        }
        QCOMPARE(outcome.message(), message);
        if (kind == Kind::HttpStatus)
            QCOMPARE(outcome.http->statusCode(), status);
    }

    void olderContract_data()
    {
        QTest::addColumn<QByteArray>("missingBody"); // of the 404 on the current contract
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QVariant>("nextBefore");
        QTest::addColumn<QString>("message");

        // The older contract answers with a bare array, without an envelope or a cursor. The text
        // entry 'x' is dropped, and the last item's 1700000200.5 becomes the next cursor.
        const QByteArray items = q("[{'id':5,'type':'video','created_at_timestamp':1700000300},'x',"
                                   "{'id':6,'type':'article','created_at_timestamp':1700000200.5}]");
        QTest::newRow("a bare array") << q("{'detail':'Not Found'}") << 200 << items << Kind::Success
                                      << QStringList{QStringLiteral("video-5"), QStringLiteral("article-6")}
                                      << QVariant(1700000200.5) << QString();
        // The 404 alone triggers the fallback; its body doesn't have to be JSON.
        QTest::newRow("after an HTML 404") << QByteArray("<h1>404</h1>") << 200 << items << Kind::Success
                                           << QStringList{QStringLiteral("video-5"), QStringLiteral("article-6")}
                                           << QVariant(1700000200.5) << QString();
        // An envelope isn't understood on the older path: the item inside it is ignored, and the
        // result is an empty last page, not a failure.
        QTest::newRow("an object: no items, no next page")
            << QByteArray() << 200 << q("{'code':1,'data':{'list':[{'id':1}]}}") << Kind::Success << QStringList()
            << QVariant() << QString();
        // The fallback is tried once. A second 404 is reported as a status failure, and the
        // request counts in the test confirm one request on each path.
        QTest::newRow("older contract missing too") << QByteArray() << 404 << q("{'detail':'Not Found'}")
                                                    << Kind::HttpStatus << QStringList() << QVariant() << unavailable;
        QTest::newRow("older contract failing") << QByteArray() << 500 << QByteArray() << Kind::HttpStatus
                                                << QStringList() << QVariant() << unavailable;
        QTest::newRow("older contract malformed") << QByteArray() << 200 << q("[{'id':5},") << Kind::Refused
                                                  << QStringList() << QVariant() << badFormat;
    }
    void olderContract()
    {
        QFETCH(QByteArray, missingBody);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Kind, kind);
        QFETCH(QStringList, ids);
        QFETCH(QVariant, nextBefore);
        QFETCH(QString, message);

        FakeService &latest = KelvuTest::latest();
        latest.setReply(feedPath, FakeReply::raw(missingBody, 404, "application/json"));
        latest.setReply(legacyPath, FakeReply::raw(body, status, "application/json"));
        LatestKelvuRepository repository;
        const Outcome<LatestKelvuPage> outcome = outcomeOf(repository.getLatest(QStringLiteral("1001"), 1700000400.5));
        QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(outcome.unexpected));

        // One request on each path proves that the current contract is tried first and that
        // neither is repeated.
        QCOMPARE(latest.requestCount(feedPath), 1);
        QCOMPARE(latest.requestCount(legacyPath), 1);
        const FakeRequest request = latest.lastRequest(legacyPath);
        QCOMPARE(request.method, QByteArray("GET"));
        // The cursor is carried over to the second request, but the user is not, although the call
        // named member 1001.
        QCOMPARE(request.rawQuery, QByteArray("limit=20&before=1700000400.5"));
        QCOMPARE(request.header("user-agent"), userAgent);
        QVERIFY(!request.hasHeader("authorization"));

        QCOMPARE(outcome.kind(), kind);
        if (kind == Kind::Success) {
            QCOMPARE(stableIds(*outcome.value), ids);
            QCOMPARE(outcome.value->nextBefore.has_value(), !nextBefore.isNull());
            if (outcome.value->nextBefore)
                QCOMPARE(*outcome.value->nextBefore, nextBefore.toDouble());
            return;
        }
        QCOMPARE(outcome.message(), message);
        if (kind == Kind::HttpStatus)
            QCOMPARE(outcome.http->statusCode(), status);
    }

    void markRequest_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("mark") << false << QStringLiteral("video") << q("{'id':4101,'type':'video','user':'1001'}");
        QTest::newRow("cancel") << true << QStringLiteral("feed") << q("{'id':4101,'type':'feed','user':'1001'}");
        // Pasted into the JSON unescaped, this type would close its string and add a second user
        // field with the value 2. Escaped, it stays one string, and the user sent is still 1001.
        QTest::newRow("a type text is escaped, not spliced")
            << false << QStringLiteral("动态\",\"user\":\"2") << QByteArray("{\"id\":4101,\"type\":\"动态\\\",\\\"user\\\":\\\"2\",\"user\":\"1001\"}");
    }
    void markRequest()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, type);
        QFETCH(QByteArray, body);

        const QString path = cancel ? cancelPath : markPath;
        KelvuTest::latest().setReply(path, FakeReply::envelope(Json::object({{"mark_count", 1}})));
        LatestKelvuRepository repository;
        const QString user = QStringLiteral("1001");
        // The conditional evaluates only the chosen branch, so just one of the two calls is
        // created and sent.
        const Outcome<LatestMarkResult> outcome = outcomeOf(cancel ? repository.cancelMark(4101, type, user)
                                                                   : repository.markItem(4101, type, user));
        QVERIFY2(outcome.value, qPrintable(outcome.message() + outcome.unexpected));

        const FakeRequest request = KelvuTest::latest().lastRequest(path);
        QCOMPARE(request.method, QByteArray("POST"));
        QVERIFY(request.rawQuery.isEmpty());
        // Compared as bytes, so field order, spacing and escaping are all fixed, along with the id
        // being a number and the user a string.
        QCOMPARE(request.body, body);
        QCOMPARE(request.header("content-type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(request.header("accept"), QByteArray("application/json"));
        QCOMPARE(request.header("user-agent"), userAgent);
        QVERIFY(!request.hasHeader("authorization"));
    }

    void markReplies_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("markCount");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("message");

        // Failure rows further down put 0 and false into the count and blocked columns; the test
        // returns or moves on without comparing them for those rows.
        const auto result = [](const char *row, bool cancel, const QByteArray &body, qint64 count, bool blocked) {
            QTest::newRow(row) << cancel << 200 << body << Kind::Success << count << blocked << QString();
        };
        const auto failure = [](const char *row, bool cancel, int status, const QByteArray &body, Kind kind,
                                const QString &message) {
            QTest::newRow(row) << cancel << status << body << kind << qint64(0) << false << message;
        };
        // The text for a status failure whose body offers no usable detail; 422 gives
        // 标记服务请求失败（422）.
        const auto failedWith = [](int status) { return QStringLiteral("标记服务请求失败（%1）").arg(status); };

        result("count and blocked", false, q("{'code':1,'data':{'mark_count':5,'blocked':true}}"), 5, true);
        // The data object is optional on success: without it the count is 0 and blocked is false.
        result("code 1 alone", true, q("{'code':1}"), 0, false);
        // The two fields are read with different strictness. The text '3' is accepted as a count,
        // but neither the text 'true' here nor the number 1 in the next row counts as blocked.
        result("blocked only by the boolean true", false, q("{'code':1,'data':{'mark_count':'3','blocked':'true'}}"),
               3, false);
        result("code as the text 1", true, q("{'code':'1','data':{'mark_count':2,'blocked':1}}"), 2, false);

        failure("code 0 with msg", false, 200, q("{'code':0,'msg':'你已标记过'}"), Kind::Refused,
                QStringLiteral("你已标记过"));
        failure("code 0 without msg", true, 200, q("{'code':0}"), Kind::Refused, QStringLiteral("操作失败"));
        failure("a reply that is no object", false, 200, q("[1]"), Kind::Refused, QStringLiteral("操作失败"));
        failure("malformed JSON", true, 200, q("{'code':"), Kind::Refused, badFormat);
        // A 401 gives the fixed session text even when the body has a detail, unlike the other
        // status failures, which prefer the body's detail.
        failure("401 whatever the body says", false, 401, q("{'detail':'token expired'}"), Kind::HttpStatus,
                sessionExpired);
        failure("401 without a body", true, 401, {}, Kind::HttpStatus, sessionExpired);
        failure("the body's detail", false, 403, q("{'detail':'你今天的标记次数已用完'}"), Kind::HttpStatus,
                QStringLiteral("你今天的标记次数已用完"));
        failure("the body's detail on a cancel", true, 409, q("{'detail':'帖子已被屏蔽，无法取消标记'}"),
                Kind::HttpStatus, QStringLiteral("帖子已被屏蔽，无法取消标记"));
        // A detail is shown only if it is a non-empty string in the top-level object. The list,
        // empty, numeric and nested cases from here on all fall back to the text with the status
        // number.
        failure("detail that is a list", false, 422, q("{'detail':[{'msg':'field required'}]}"), Kind::HttpStatus,
                failedWith(422));
        failure("empty detail", true, 400, q("{'detail':''}"), Kind::HttpStatus, failedWith(400));
        failure("numeric detail", false, 500, q("{'detail':42}"), Kind::HttpStatus, failedWith(500));
        failure("detail inside an array", true, 400, q("[{'detail':'x'}]"), Kind::HttpStatus, failedWith(400));
        failure("502 with an HTML page", false, 502, "<html>Bad Gateway</html>", Kind::HttpStatus, failedWith(502));
        failure("404 without a body", true, 404, {}, Kind::HttpStatus, failedWith(404));
    }
    void markReplies()
    {
        QFETCH(bool, cancel);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Kind, kind);
        QFETCH(qint64, markCount);
        QFETCH(bool, blocked);
        QFETCH(QString, message);

        const QString path = cancel ? cancelPath : markPath;
        KelvuTest::latest().setReply(path, FakeReply::raw(body, status, "application/json"));
        LatestKelvuRepository repository;
        const QString type = QStringLiteral("feed");
        const QString user = QStringLiteral("1001");
        const Outcome<LatestMarkResult> outcome = outcomeOf(cancel ? repository.cancelMark(5104, type, user)
                                                                   : repository.markItem(5104, type, user));
        QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(outcome.unexpected));
        QCOMPARE(outcome.kind(), kind);
        if (kind == Kind::Success) {
            QCOMPARE(outcome.value->markCount, markCount);
            QCOMPARE(outcome.value->blocked, blocked);
            return;
        }
        QCOMPARE(outcome.message(), message);
        // what() has to carry the same text as message(), in UTF-8, so code that catches only a
        // standard exception still gets the full message. On failure one of the two optionals is
        // set, as the kind check above established.
        QCOMPARE(QString::fromUtf8(outcome.refused ? outcome.refused->what() : outcome.http->what()), message);
        if (kind == Kind::HttpStatus)
            QCOMPARE(outcome.http->statusCode(), status);
    }

    void transportFailures_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");

        const QList<QPair<Operation, const char *>> operations = {
            {Operation::Feed, "feed"}, {Operation::Mark, "mark"}, {Operation::Cancel, "cancel"}};
        // The expected message depends on the fault alone, so each text has to be the same for
        // feed, mark and cancel.
        const QList<std::tuple<Fault, const char *, QString>> faults = {
            {Fault::RefusedPort, "unreachable", connectFailed},
            {Fault::ConnectStall, "no connection in time", connectFailed},
            {Fault::ClosedWithoutReply, "closed without a reply", requestFailed},
            {Fault::BodyCutShort, "body cut short", requestFailed},
            {Fault::HugeAnnounced, "1 GiB with its length announced", badFormat},
            {Fault::HugeUnannounced, "1 GiB without a length", badFormat},
            {Fault::BodyStall, "body stopping after its first byte", timedOut},
        };
        for (const auto &[operation, operationName] : operations) {
            for (const auto &[fault, faultName, message] : faults) {
                // Crosses 3 operations with 7 faults into 21 rows, named like "feed: unreachable".
                QTest::addRow("%s: %s", operationName, faultName) << operation << fault << message;
            }
        }
    }
    void transportFailures()
    {
        QFETCH(Operation, operation);
        QFETCH(Fault, fault);
        QFETCH(QString, message);

        // Both servers are declared outside the switch so that they outlive it and are still there
        // when the request is made. Only the one a fault needs is started.
        RawFaultServer raw;
        KelvuTest::StalledListener stalled;
        QUrl base;
        switch (fault) {
        case Fault::RefusedPort:
            base = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(KelvuTest::refusedPort()));
            break;
        case Fault::ConnectStall:
            QVERIFY(stalled.start());
            base = stalled.baseUrl();
            break;
        case Fault::ClosedWithoutReply:
        case Fault::BodyCutShort:
            QVERIFY(raw.start());
            raw.setFault(fault == Fault::BodyCutShort ? RawFaultServer::Fault::TruncatedBody
                                                      : RawFaultServer::Fault::CloseWithoutReply);
            // The complete body would succeed for all three operations, since it has both a list
            // and a mark count. The failure can therefore come only from the connection, not from
            // the content.
            raw.setResponse(RawFaultServer::httpResponse(
                200, q("{'code':1,'data':{'list':[{'id':1},{'id':2}],'mark_count':1}}")));
            // Twelve bytes reach as far as {"code":1,"d, which is also malformed JSON. The
            // expected text is still the request failure, so the broken transfer has to be noticed
            // before the body is parsed.
            raw.setBodyBytesBeforeClose(12);
            base = raw.baseUrl();
            break;
        case Fault::HugeAnnounced:
        case Fault::HugeUnannounced: {
            // 1 << 30 is 1073741824 bytes; the operand is qint64, so the shift is done in 64 bits.
            constexpr qint64 gib = qint64(1) << 30;
            QVERIFY(raw.start());
            // Without a Content-Length the body ends when the connection closes, so Connection:
            // close is what makes the unannounced variant a valid reply of unknown length.
            HeaderList headers{{"Content-Type", "application/json"}, {"Connection", "close"}};
            if (fault == Fault::HugeAnnounced)
                headers.append({"Content-Length", QByteArray::number(gib)});
            raw.setFault(RawFaultServer::Fault::StreamBody);
            // The head is followed by JSON that stops inside an open string, so the streamed
            // filler continues a string that never ends.
            raw.setResponse(RawFaultServer::httpHead(200, headers) + q("{'code':1,'data':{'list':[],'pad':'"));
            raw.setStreamedBody("0123456789abcdef", gib);
            base = raw.baseUrl();
            break;
        }
        case Fault::BodyStall:
            QVERIFY(raw.start());
            raw.setFault(RawFaultServer::Fault::DripBody);
            raw.setResponse(RawFaultServer::httpResponse(200, q("{'code':1,'data':{'list':[],'mark_count':1}}")));
            // One byte, then a pause of 60 s: far longer than the scaled stall limit of 1 s, so
            // the limit has to end the request and not the server.
            raw.setDrip(1, 60000);
            base = raw.baseUrl();
            break;
        }
        // A named object, because a temporary would restore the old address at the end of this
        // statement. It is created before the repository and destroyed after it, so the repository
        // never sees the ordinary address.
        const LatestBaseOverride pointed(base);

        const LatestKelvuRepository::Settings settings = scaledSettings();
        LatestKelvuRepository repository(settings);
        KelvuTest::ResidentPeak memory;
        QElapsedTimer elapsed;
        elapsed.start();
        // Uses the default wait of 5000 ms, which is above the 4000 ms allowed below, so a limit
        // that fires late is seen as a late refusal, not as a hang.
        const Outcome<bool> outcome = run(repository, operation);
        QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(outcome.unexpected));
        // Every fault is expected as a LatestKelvuException, even where a status line of 200 had
        // already arrived.
        QCOMPARE(outcome.kind(), Kind::Refused);
        QCOMPARE(outcome.message(), message);
        if (fault == Fault::ConnectStall || fault == Fault::BodyStall) {
            // The connection's limit is a precise timer, the body's stall limit a coarse one.
            const qint64 earliest =
                fault == Fault::ConnectStall
                    ? KelvuTest::earliestFiringMs(settings.connectTimeout.count(), Qt::PreciseTimer)
                    : KelvuTest::earliestFiringMs(settings.replyLimits.bodyStall.count());
            // The lower bound shows that the limit itself ended the request and not some earlier
            // error. It isn't the plain limit because Qt lets a coarse timer fire up to about 5 %
            // early, which is 50 ms on 1000 ms.
            QVERIFY2(elapsed.elapsed() >= earliest && elapsed.elapsed() < 4000,
                     qPrintable(QString::number(elapsed.elapsed())));
        }
        // Bounds the growth at 48 MiB, so a client that buffered the gigabyte before rejecting it
        // would fail here even with the right message.
        const qint64 growth = memory.growthKiB();
        QVERIFY2(growth < 48 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(growth)));
        // 64 MiB is a sixteenth of the gigabyte on offer. Staying below it shows that the client
        // stopped the transfer instead of reading on and discarding the bytes.
        QVERIFY2(raw.streamedBytes() < 64 * 1024 * 1024, qPrintable(QString::number(raw.streamedBytes())));
    }

    // A body that keeps arriving is read to its end however long it takes: here three stall limits (90
    // seconds of the real ones), a byte at a time, well within each limit.
    void aTricklingReplyIsReadToItsEnd_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("feed") << Operation::Feed;
        QTest::newRow("mark") << Operation::Mark;
    }
    void aTricklingReplyIsReadToItsEnd()
    {
        QFETCH(Operation, operation);
        const QByteArray body = q("{'code':1,'data':{'list':[],'mark_count':1}}");
        const LatestKelvuRepository::Settings settings = scaledSettings();
        const qint64 stallMs = settings.replyLimits.bodyStall.count();
        // Fixes the number on which the drip interval and the final time check rest.
        QCOMPARE(stallMs, 1000);
        // A limit on the whole body would end this slow reply, so the scaled settings must not
        // have one.
        QVERIFY(!settings.replyLimits.bodyTotal);
        RawFaultServer raw;
        QVERIFY(raw.start());
        raw.setFault(RawFaultServer::Fault::DripBody);
        raw.setResponse(RawFaultServer::httpResponse(200, body));
        // The body has 44 bytes, so 3 * 1000 / 44 gives a gap of 68 ms between bytes. Each gap is
        // far below the 1000 ms stall limit, while 43 of them add up to 2924 ms.
        raw.setDrip(1, int(3 * stallMs / body.size()));
        const LatestBaseOverride pointed(raw.baseUrl());

        LatestKelvuRepository repository(settings);
        QElapsedTimer elapsed;
        elapsed.start();
        // The reply takes about three seconds by design, so the wait is raised from the default
        // 5000 ms to leave room for a slow machine.
        const Outcome<bool> outcome = run(repository, operation, 20000);
        QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(outcome.unexpected));
        QVERIFY2(outcome.value, qPrintable(outcome.message()));
        // Past twice the stall limit, where the old limit on the whole body ended it: the server's drips are
        // precise single shots, and their gaps add up to nearly three limits.
        QVERIFY2(elapsed.elapsed() > 2 * stallMs, qPrintable(QString::number(elapsed.elapsed())));
    }

    // The service never learns the member's token, and keeps no cookie with the client.
    void noCredentialsOnAnyRequest()
    {
        FakeService &latest = KelvuTest::latest();
        // Queued replies are used in order: the first feed request is answered with a cookie for
        // every path, and the second gets the 404 that leads to the older contract.
        latest.enqueueReply(feedPath, FakeReply::envelope(Json::object({{"list", Json::array()}}))
                                          .withHeader("Set-Cookie", "session=abc; Path=/"));
        latest.enqueueReply(feedPath, FakeReply::json(Json::object({{"detail", "Not Found"}}), 404));
        latest.setReply(legacyPath, FakeReply::json(Json::array()));
        latest.setReply(markPath, FakeReply::envelope(Json::object({{"mark_count", 1}})));
        latest.setReply(cancelPath, FakeReply::envelope(Json::object({{"mark_count", 0}})));

        // One repository makes all the calls, since a cookie kept from the first reply could show
        // up only on later requests of the same client.
        LatestKelvuRepository repository;
        QVERIFY(outcomeOf(repository.getLatest(QStringLiteral("1001"))).value);
        QVERIFY(outcomeOf(repository.getLatest(QStringLiteral("1001"), 1700.0)).value);
        QVERIFY(outcomeOf(repository.markItem(1, QStringLiteral("video"), QStringLiteral("1001"))).value);
        QVERIFY(outcomeOf(repository.cancelMark(1, QStringLiteral("video"), QStringLiteral("1001"))).value);

        const QList<FakeRequest> requests = latest.requests();
        // Four calls make five requests, because the second feed call goes to both the current and
        // the older path. The count ensures that the loop really covers the fallback.
        QCOMPARE(requests.size(), 5);
        for (const FakeRequest &request : requests) {
            QVERIFY2(!request.hasHeader("authorization"), qPrintable(request.path));
            QVERIFY2(!request.hasHeader("cookie"), qPrintable(request.path));
            QCOMPARE(request.header("user-agent"), userAgent);
        }
    }

    void redirects_data()
    {
        QTest::addColumn<bool>("sameOrigin");
        QTest::newRow("to the same origin") << true;
        QTest::newRow("to another host") << false;
    }
    void redirects()
    {
        QFETCH(bool, sameOrigin);

        FakeService &latest = KelvuTest::latest();
        FakeService &other = KelvuTest::api();
        // init() resets only the latest service, and the check at the end needs this one to have
        // no recorded requests from before.
        other.reset();
        // A relative Location stays on the same origin, while the absolute one leads to the second
        // fake service.
        const QString target = sameOrigin ? QStringLiteral("/moved") : other.baseUrl().toString() + QStringLiteral("/moved");
        latest.setReply(feedPath, FakeReply::raw({}, 302, {}).withHeader("Location", target.toUtf8()));
        const FakeReply moved = FakeReply::envelope(Json::object({{"list", Json::array({Json::object({{"id", 8}})})}}));
        latest.setReply(QStringLiteral("/moved"), moved);
        // The other service would answer with a good page as well, so a failure in that row comes
        // from the client's refusal to follow and not from a missing target.
        other.setReply(QStringLiteral("/moved"), moved);

        LatestKelvuRepository repository;
        const Outcome<LatestKelvuPage> outcome = outcomeOf(repository.getLatest(QStringLiteral("1001")));
        QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(outcome.unexpected));
        if (sameOrigin) {
            QVERIFY(outcome.value);
            QCOMPARE(stableIds(*outcome.value), QStringList{QStringLiteral("feed-8")});
        } else {
            QCOMPARE(outcome.message(), requestFailed);
            // The refusal has to come before any contact: the other host must not see even a
            // single request.
            QVERIFY(other.requests().isEmpty());
        }
    }

    // The seeded service pages by "before" to its end, knows each member's marks and hides blocked items.
    void seededFeedPages()
    {
        FakeService &latest = KelvuTest::latest();
        installLatestRoutes(latest);
        LatestKelvuRepository repository;

        const Outcome<LatestKelvuPage> first = outcomeOf(repository.getLatest(QStringLiteral("1001")));
        QVERIFY2(first.value, qPrintable(first.message() + first.unexpected));
        QCOMPARE(first.value->items.size(), LatestKelvuRepository::pageSize);
        QVERIFY(first.value->nextBefore);
        // Hands the cursor back unchanged, as a caller loading the next page would.
        const Outcome<LatestKelvuPage> second =
            outcomeOf(repository.getLatest(QStringLiteral("1001"), first.value->nextBefore));
        QVERIFY2(second.value, qPrintable(second.message() + second.unexpected));
        QVERIFY(!second.value->items.isEmpty());

        // Both pages are joined so that the checks for order and repeats also cover the boundary
        // between them.
        QList<LatestKelvuItem> items = first.value->items + second.value->items;
        QSet<QString> ids;
        QSet<QString> types;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const LatestKelvuItem &item = items.at(i);
            ids.insert(item.stableId());
            types.insert(item.type());
            // The time has to be present before the next check dereferences it. Since each item
            // passes here first, the previous one is known to have a time as well.
            QVERIFY2(item.publishedAt(), qPrintable(item.stableId()));
            // Strictly newer than its successor, so equal times fail too. With a cursor that is
            // only a time, items sharing one could be lost or repeated between pages.
            if (i > 0)
                QVERIFY2(*items.at(i - 1).publishedAt() > *item.publishedAt(), qPrintable(item.stableId()));
            QVERIFY(!item.authorName().isEmpty());
            QVERIFY(item.authorId().value_or(0) > 0);
            QVERIFY(item.authorAvatar().startsWith(latest.baseUrl().toString()));
        }
        // The set drops repeats, so equal sizes prove that no item came twice, not even across the
        // two pages.
        QCOMPARE(ids.size(), items.size());
        QCOMPARE(types, (QSet<QString>{QStringLiteral("video"), QStringLiteral("article"), QStringLiteral("feed")}));
        QVERIFY(!ids.contains(QStringLiteral("feed-5109"))); // blocked by five members

        // Past the end the page is empty and offers nothing further.
        const Outcome<LatestKelvuPage> end =
            outcomeOf(repository.getLatest(QStringLiteral("1001"), second.value->nextBefore));
        QVERIFY(end.value);
        QVERIFY(end.value->items.isEmpty());
        QVERIFY(!end.value->nextBefore);
    }

    void seededMarksPerMember()
    {
        FakeService &latest = KelvuTest::latest();
        installLatestRoutes(latest);
        LatestKelvuRepository repository;
        // Looks at the first page only and makes a fresh request each time, so it sees the
        // service's state after the latest mark. It returns nullopt for a failed request as well
        // as for an absent item. Callers that expect the item use value(), which throws if there
        // is none.
        const auto find = [&](const QString &user, const QString &stableId) -> std::optional<LatestKelvuItem> {
            const Outcome<LatestKelvuPage> page = outcomeOf(repository.getLatest(user));
            if (!page.value)
                return std::nullopt;
            for (const LatestKelvuItem &item : page.value->items) {
                if (item.stableId() == stableId)
                    return item;
            }
            return std::nullopt;
        };

        // Marks belong to the member who made them.
        QVERIFY(find(QStringLiteral("1001"), QStringLiteral("video-4107")).value().markedByMe());
        QVERIFY(!find(QStringLiteral("1002"), QStringLiteral("video-4107")).value().markedByMe());
        // An empty user is a visitor, who still sees the total. The two marks belong to 1001 and
        // 1003: the first is shown above, the second by the cancel below.
        QCOMPARE(find(QString(), QStringLiteral("video-4107")).value().markCount(), qint64(2));

        const Outcome<LatestMarkResult> marked =
            outcomeOf(repository.markItem(4101, QStringLiteral("video"), QStringLiteral("1002")));
        QVERIFY(marked.value);
        // The item had no marks before, so this one brings it to 1; the two lookups below show it
        // for 1002 only.
        QCOMPARE(marked.value->markCount, qint64(1));
        QVERIFY(!marked.value->blocked);
        QVERIFY(find(QStringLiteral("1002"), QStringLiteral("video-4101")).value().markedByMe());
        QVERIFY(!find(QStringLiteral("1001"), QStringLiteral("video-4101")).value().markedByMe());

        const Outcome<LatestMarkResult> cancelled =
            outcomeOf(repository.cancelMark(4107, QStringLiteral("video"), QStringLiteral("1003")));
        QVERIFY(cancelled.value);
        // Withdrawing the mark of 1003 takes the count from 2 to 1 and leaves that of 1001.
        QCOMPARE(cancelled.value->markCount, qint64(1));
        const Outcome<LatestMarkResult> notMarked =
            outcomeOf(repository.cancelMark(4107, QStringLiteral("video"), QStringLiteral("1002")));
        // The service refuses this inside a normal reply, with its own msg, so it arrives as
        // Refused and not as a status failure.
        QCOMPARE(notMarked.message(), QStringLiteral("你还没有标记过该帖子"));
        QCOMPARE(notMarked.kind(), Kind::Refused);

        // The fifth member blocks the item: it leaves the feed and its marks can no longer be withdrawn.
        const Outcome<LatestMarkResult> fifth =
            outcomeOf(repository.markItem(5104, QStringLiteral("feed"), QStringLiteral("1005")));
        QVERIFY(fifth.value);
        // The count reaches blockAt with this mark, so the seed holds one mark fewer, and the same
        // reply already reports the item as blocked.
        QCOMPARE(fifth.value->markCount, qint64(LatestRoutes::blockAt));
        QVERIFY(fifth.value->blocked);
        QVERIFY(!find(QStringLiteral("1005"), QStringLiteral("feed-5104")));
        const Outcome<LatestMarkResult> tooLate =
            outcomeOf(repository.cancelMark(5104, QStringLiteral("feed"), QStringLiteral("1005")));
        // Unlike the cancel without a mark, this comes back as an error status whose detail is
        // shown. Member 1005 did mark the item, so blocking is the only reason left.
        QCOMPARE(tooLate.kind(), Kind::HttpStatus);
        QCOMPARE(tooLate.message(), QStringLiteral("帖子已被屏蔽，无法取消标记"));

        // A visitor cannot mark.
        const Outcome<LatestMarkResult> visitor = outcomeOf(repository.markItem(4101, QStringLiteral("video"), QString()));
        QCOMPARE(visitor.kind(), Kind::HttpStatus);
        QCOMPARE(visitor.http->statusCode(), 401);
        QCOMPARE(visitor.message(), sessionExpired);
    }

    void seededOlderContract()
    {
        FakeService &latest = KelvuTest::latest();
        installLatestRoutes(latest);
        // Set after the seeded routes are installed so that this 404 answers for the current path,
        // while the older path keeps its seeded items.
        latest.setReply(feedPath, FakeReply::json(Json::object({{"detail", "Not Found"}}), 404));
        LatestKelvuRepository repository;

        const Outcome<LatestKelvuPage> page = outcomeOf(repository.getLatest(QStringLiteral("1001")));
        QVERIFY2(page.value, qPrintable(page.message() + page.unexpected));
        QCOMPARE(page.value->items.size(), LatestKelvuRepository::pageSize);
        for (const LatestKelvuItem &item : page.value->items) {
            QVERIFY(!item.markedByMe()); // the older contract knows no members
            QVERIFY(!item.authorName().isEmpty());
            QVERIFY(!item.content().isEmpty());
            QVERIFY(!item.sourceUrl().isEmpty());
        }
        QVERIFY(page.value->nextBefore);
        // The older contract sends no cursor, so it has to be derived from the last item. Dividing
        // by 1000.0 keeps the milliseconds as a fraction, which an integer division would cut off.
        QCOMPARE(*page.value->nextBefore, page.value->items.constLast().publishedAt()->toMSecsSinceEpoch() / 1000.0);
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same translation unit, where the class is already complete.
KELVU_TEST_MAIN(TestLatestKelvuRepository)
#include "tst_latest_kelvu_repository.moc"
