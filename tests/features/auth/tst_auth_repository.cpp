/*
 * Tests AuthRepository through a real KelvuApiClient over HTTP, for the larger part against a fake
 * service and table by table. A login takes two requests: the first yields a token, the second
 * asks for the user information with that token, and only if it is accepted does the client take
 * the token over. restore() runs the second step alone with a token given to it, and returns a
 * TokenCheck where login() throws. Many tests therefore put an earlier token into the client and
 * look at which one it has afterwards. The requests recorded by the fake service show what was
 * sent.
 */
#include "core/network/kelvu_api_client.h"
#include "core/network/service_config.h"
#include "fake_service/fake_service.h"
#include "fake_service/raw_fault_server.h"
#include "features/auth/auth_repository.h"
#include "support/await_task.h"
#include "support/json_fixtures.h"
#include "support/refused_port.h"
#include "support/test_main.h"

#include <QHostAddress>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <stdexcept>

// Declared by hand, so the signature has to match the definition or the test does not link.
void installAuthRoutes(FakeService &api);

// Test tables find the type of a column through Qt's metatype system, which has to know these two
// before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(TokenCheck::Outcome)

using namespace std::chrono_literals;

namespace {

const QString loginPath = QStringLiteral("/v1/auth/login");
const QString smsLoginPath = QStringLiteral("/v1/auth/login_by_sms");
const QString sendCodePath = QStringLiteral("/v1/auth/send_login_code");
const QString userInfoPath = QStringLiteral("/v1/user/info");

// JSON fixtures are written with single quotes.
Json q(const char *text)
{
    // Replacing is blind: an apostrophe inside a text would become a double quote and break the
    // JSON. A fixture that does not parse aborts the whole run, since its row could say nothing
    // about the repository.
    std::optional<Json> parsed = JsonText::parse(QByteArray(text).replace('\'', '"'));
    if (!parsed)
        qFatal("fixture is not JSON: %s", text);
    return *parsed;
}

// The fields of a session as JSON text, so that a failed comparison shows both sides.
QString fieldsOf(const UserSession &session)
{
    // An unset optional becomes null, so it cannot pass for 0. The texts are compared as a whole,
    // so the order of assignment has to match the expected strings. The access token is left out
    // and is compared separately.
    Json fields = Json::object();
    fields["userId"] = session.userId ? Json(*session.userId) : Json();
    fields["name"] = JsonText::toStd(session.name);
    fields["avatarUrl"] = JsonText::toStd(session.avatarUrl);
    fields["levelId"] = session.levelId ? Json(*session.levelId) : Json();
    fields["exp"] = session.exp ? Json(*session.exp) : Json();
    fields["nekoCoin"] = session.nekoCoin ? Json(*session.nekoCoin) : Json();
    return JsonText::dump(fields);
}

// Lets the tables name the CDN base by a marker, because its address is known only from the
// current configuration.
QString cdn(QString text)
{
    return text.replace(QStringLiteral("CDN"), ServiceConfig::current().cdnBase);
}

// A reply that passes the check: login is true, and the member is given only an id and a name, the
// rest of the session staying unset.
FakeReply memberInfo(qint64 id = 7, const char *name = "测试用户")
{
    Json user = Json::object();
    user["id"] = id;
    user["name"] = name;
    Json data = Json::object();
    data["login"] = true;
    data["user"] = user;
    return FakeReply::envelope(data);
}

// Gives the failure instead of letting it escape, and nullopt when the task succeeds; the task's
// result is dropped. Another kind of exception is not caught and fails the test.
template<typename T>
std::optional<KelvuApiException> apiFailureOf(QCoro::Task<T> task)
{
    try {
        KelvuTest::await(std::move(task));
    } catch (const KelvuApiException &error) {
        return error;
    }
    return std::nullopt;
}

// Points the global configuration at another service for one scope. The destructor puts the saved
// copy back even when a failed QVERIFY returns early, so the following tests reach the fake
// service again.
class ApiBaseOverride
{
public:
    explicit ApiBaseOverride(const QUrl &base) : m_saved(ServiceConfig::current())
    {
        ServiceConfig config = m_saved;
        config.apiBase = base;
        ServiceConfig::setCurrent(config);
    }
    ~ApiBaseOverride() { ServiceConfig::setCurrent(m_saved); }

private:
    ServiceConfig m_saved;
};

} // namespace

class TestAuthRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { installAuthRoutes(KelvuTest::api()); }
    // Runs before each table row as well, so replies and request counts start afresh. The routes
    // from initTestCase() are installed once and have to outlast it, as the seeded tests depend on
    // them.
    void init() { KelvuTest::api().reset(); }

    // The seeded members: a password login gives a token that the service accepts later; a token it never
    // issued is refused.
    void seededMemberLogsInAndIsRestoredLater()
    {
        auto &api = KelvuTest::api();
        KelvuApiClient client;
        AuthRepository auth(client);

        const UserSession session =
            KELVU_AWAIT(auth.login(QStringLiteral("linxiaoyu"), QStringLiteral("xiaoyu2024")));
        QCOMPARE(fieldsOf(session),
                 cdn(QStringLiteral("{\"userId\":10001,\"name\":\"林晓雨\",\"avatarUrl\":\"CDN/static/avatar/10001.png\","
                                    "\"levelId\":4,\"exp\":2380,\"nekoCoin\":128.5}")));
        QVERIFY(!session.accessToken.isEmpty());
        QCOMPARE(client.accessToken(), session.accessToken);

        const FakeRequest login = api.lastRequest(loginPath);
        QCOMPARE(login.method, QByteArray("POST"));
        const QList<QPair<QString, QString>> fields = {{QStringLiteral("account"), QStringLiteral("linxiaoyu")},
                                                       {QStringLiteral("password"), QStringLiteral("xiaoyu2024")}};
        QCOMPARE(login.formFields(), fields);
        // The user information was asked for with the token just issued, though the client had
        // none before the login.
        QCOMPARE(api.lastRequest(userInfoPath).header("authorization"), session.accessToken.toUtf8());

        // The avatar the demo shows is served.
        QNetworkAccessManager network;
        // A plain network manager without the client's headers is used, so the image has to be
        // served without a token.
        QNetworkReply *avatar = network.get(QNetworkRequest(QUrl(session.avatarUrl)));
        QVERIFY(KelvuTest::waitUntil([avatar] { return avatar->isFinished(); }));
        QCOMPARE(avatar->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(!QImage::fromData(avatar->readAll(), "PNG").isNull());
        avatar->deleteLater();

        // A new client without a token, as after a later start: all it gets is the saved token.
        KelvuApiClient later;
        AuthRepository laterAuth(later);
        const TokenCheck accepted = KELVU_AWAIT(laterAuth.restore(session.accessToken));
        QVERIFY(accepted.accepted());
        QCOMPARE(fieldsOf(*accepted.session), fieldsOf(session));
        QCOMPARE(later.accessToken(), session.accessToken);

        // Refusal is a result here, not an exception, and the token accepted just before stays in
        // the client.
        const TokenCheck refused = KELVU_AWAIT(laterAuth.restore(QStringLiteral("kv.10001.never-issued")));
        QVERIFY(refused.refused());
        QCOMPARE(refused.message, QStringLiteral("登录已失效，请重新登录"));
        QCOMPARE(later.accessToken(), session.accessToken);
    }

    void seededLoginFailures_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "chenhaoran" << "haoran" << QStringLiteral("账号或密码错误");
        QTest::newRow("unknown account") << "nobody" << "haoran888" << QStringLiteral("账号或密码错误");
        // With the trailing blank cut this would be the right password, so the failure shows that
        // it is sent as typed.
        QTest::newRow("password with a blank is not trimmed")
            << "chenhaoran" << "haoran888 " << QStringLiteral("账号或密码错误");
    }
    void seededLoginFailures()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, message);

        KelvuApiClient client;
        // A token set beforehand makes an unwanted change visible; an empty one would not show if
        // the failed login had cleared it.
        client.setAccessToken(QStringLiteral("first-member"));
        AuthRepository auth(client);
        const std::optional<KelvuApiException> failure = apiFailureOf(auth.login(account, password));
        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
        QCOMPARE(client.accessToken(), QStringLiteral("first-member"));
        // The login stops at its first request, as there is no token to check.
        QCOMPARE(KelvuTest::api().requestCount(userInfoPath), 0);
    }

    // Where the login reply keeps the token, and what happens without one.
    void loginReplyToken_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("token"); // empty: the login fails for want of a token

        QTest::newRow("access_token") << q("{'access_token':'abc'}") << "abc";
        QTest::newRow("token only") << q("{'token':'from-token'}") << "from-token";
        QTest::newRow("access_token wins") << q("{'access_token':'a','token':'b'}") << "a";
        // A null counts as missing, so the next key is tried; an empty text counts as present, so
        // that login fails although token holds a value.
        QTest::newRow("null access_token falls through") << q("{'access_token':null,'token':'b'}") << "b";
        QTest::newRow("number written as text") << q("{'access_token':12345}") << "12345";
        QTest::newRow("no token") << q("{'expires_in':3600}") << "";
        QTest::newRow("empty access_token does not fall through") << q("{'access_token':'','token':'b'}") << "";
        QTest::newRow("data not an object") << q("['access_token']") << "";
        QTest::newRow("no data") << Json() << "";
    }
    void loginReplyToken()
    {
        QFETCH(Json, data);
        QFETCH(QString, token);

        auto &api = KelvuTest::api();
        api.setReply(loginPath, FakeReply::envelope(data));
        api.setReply(userInfoPath, memberInfo());
        KelvuApiClient client;
        client.setAccessToken(QStringLiteral("previous"));
        AuthRepository auth(client);

        if (token.isEmpty()) {
            const std::optional<KelvuApiException> failure =
                apiFailureOf(auth.login(QStringLiteral("a"), QStringLiteral("p")));
            QVERIFY(failure);
            QCOMPARE(failure->message(), QStringLiteral("登录响应中没有 access_token"));
            // The service reported success and the repository found the token missing, so there is
            // no service code to pass on.
            QVERIFY(!failure->code());
            QCOMPARE(client.accessToken(), QStringLiteral("previous"));
            QCOMPARE(api.requestCount(userInfoPath), 0);
        } else {
            const UserSession session = KELVU_AWAIT(auth.login(QStringLiteral("a"), QStringLiteral("p")));
            QCOMPARE(session.accessToken, token);
            QCOMPARE(client.accessToken(), token);
            QCOMPARE(api.lastRequest(userInfoPath).header("authorization"), token.toUtf8());
        }
        // The login request itself carries the token the client had.
        QCOMPARE(api.lastRequest(loginPath).header("authorization"), QByteArray("previous"));
    }

    // A login whose user-information check fails passes the failure on and leaves the previous token.
    void failedCheckAfterLoginKeepsPreviousToken_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<FakeReply>("userInfo");
        QTest::addColumn<QString>("message");

        QTest::newRow("signed in, not logged in")
            << "first-member" << FakeReply::envelope(q("{'login':false}")) << QStringLiteral("登录状态校验失败");
        // Here the empty text is the previous state: a failed login must not leave the new token
        // with a signed-out client.
        QTest::newRow("signed out, not logged in")
            << "" << FakeReply::envelope(q("{'login':false}")) << QStringLiteral("登录状态校验失败");
        QTest::newRow("refused")
            << "first-member" << FakeReply::failure(401, QStringLiteral("登录已失效"), 401)
            << QStringLiteral("登录已失效");
        QTest::newRow("bad gateway")
            << "first-member" << FakeReply::raw("<html>Bad Gateway</html>", 502, "text/html")
            << QStringLiteral("服务器返回格式异常");
    }
    void failedCheckAfterLoginKeepsPreviousToken()
    {
        QFETCH(QString, previous);
        QFETCH(FakeReply, userInfo);
        QFETCH(QString, message);

        auto &api = KelvuTest::api();
        api.setReply(loginPath, FakeReply::envelope(q("{'access_token':'second-member'}")));
        api.setReply(userInfoPath, userInfo);
        KelvuApiClient client;
        client.setAccessToken(previous);
        AuthRepository auth(client);

        const std::optional<KelvuApiException> failure =
            apiFailureOf(auth.login(QStringLiteral("second"), QStringLiteral("p")));
        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
        QCOMPARE(client.accessToken(), previous);
        // The check itself travels with the new token; only the request carries it, not the
        // client.
        QCOMPARE(api.lastRequest(userInfoPath).header("authorization"), QByteArray("second-member"));
    }

    // Only the JSON value true says that the member is logged in.
    void loginFlagIsStrict_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("true") << q("{'login':true}") << true;
        // Number and text rows guard against a loose conversion, which would take both as true.
        QTest::newRow("1") << q("{'login':1}") << false;
        QTest::newRow("text true") << q("{'login':'true'}") << false;
        QTest::newRow("false") << q("{'login':false}") << false;
        QTest::newRow("null") << q("{'login':null}") << false;
        QTest::newRow("missing") << q("{'user':{'id':1}}") << false;
        // The flag is looked for directly in data, so one inside the member object does not count.
        QTest::newRow("inside the member object") << q("{'user':{'login':true}}") << false;
        QTest::newRow("data not an object") << q("[true]") << false;
    }
    void loginFlagIsStrict()
    {
        QFETCH(Json, data);
        QFETCH(bool, accepted);

        KelvuTest::api().setReply(userInfoPath, FakeReply::envelope(data));
        KelvuApiClient client;
        AuthRepository auth(client);
        const TokenCheck check = KELVU_AWAIT(auth.restore(QStringLiteral("candidate")));
        QCOMPARE(check.accepted(), accepted);
        if (!accepted) {
            QVERIFY(check.refused());
            QCOMPARE(check.message, QStringLiteral("登录状态校验失败"));
            QVERIFY(client.accessToken().isEmpty());
        }
    }

    // Each row gives a user-information reply and the session read from it. The member's fields
    // come from user, from user_info or from data itself, and a field tries its keys in turn: name
    // then username, id then user_id.
    void sessionFields_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("fields");

        // The id 99 beside the user object is not used: once the object is there, it is the only
        // source.
        QTest::newRow("user object")
            << q("{'login':true,'user':{'id':5,'name':'甲','avatar':'https://img.example.com/a.png','level_id':3,"
                 "'exp':100,'neko_coin':1.5},'id':99}")
            << "{'userId':5,'name':'甲','avatarUrl':'https://img.example.com/a.png','levelId':3,'exp':100,"
               "'nekoCoin':1.5}";
        // The avatar's blanks are trimmed and its leading // gets https: in front. Numbers written
        // as text convert, '123' to 123 and '12.5' to 12.5, while 'abc' leaves exp unset without
        // failing the check.
        QTest::newRow("user_info with fallback keys and texts")
            << q("{'login':true,'user_info':{'user_id':'123','username':'乙','user_avatar':' //cdn.example.com/b.png ',"
                 "'level_badge':'3','exp':'abc','neko_coin':'12.5'}}")
            << "{'userId':123,'name':'乙','avatarUrl':'https://cdn.example.com/b.png','levelId':3,'exp':null,"
               "'nekoCoin':12.5}";
        QTest::newRow("member at the top of data")
            << q("{'login':true,'id':9,'name':'丙','avatar':'/static/c.png'}")
            << "{'userId':9,'name':'丙','avatarUrl':'CDN/static/c.png','levelId':null,'exp':null,'nekoCoin':null}";
        // The real number 123.9 is cut to 123, not rounded to 124. A relative path gets the slash
        // it lacks between it and the base.
        QTest::newRow("static path, real id, null name")
            << q("{'login':true,'user':{'id':123.9,'name':null,'username':'丁','avatar':'static/d.png'}}")
            << "{'userId':123,'name':'丁','avatarUrl':'CDN/static/d.png','levelId':null,'exp':null,'nekoCoin':null}";
        // The id is present as 'abc', so user_id 4 is not tried and userId stays unset; level_id
        // blocks level_badge in the same way. NaN is refused as a number, and a member without
        // name keys gets the default name.
        QTest::newRow("a present value that does not convert does not fall through")
            << q("{'login':true,'user':{'id':'abc','user_id':4,'level_id':'x','level_badge':2,'neko_coin':'NaN'}}")
            << "{'userId':null,'name':'已登录用户','avatarUrl':'','levelId':null,'exp':null,'nekoCoin':null}";
        // An empty name is kept as it is, whereas a missing one gets the default.
        QTest::newRow("hexadecimal and padded texts are no decimal integers")
            << q("{'login':true,'user':{'id':'0x1F','exp':' 7','name':''}}")
            << "{'userId':null,'name':'','avatarUrl':'','levelId':null,'exp':null,'nekoCoin':null}";
        // A user key of the wrong type still blocks the fallback to data, so id 4 and the name
        // next to it are ignored.
        QTest::newRow("user that is not an object")
            << q("{'login':true,'user':'someone','id':4,'name':'戊'}")
            << "{'userId':null,'name':'已登录用户','avatarUrl':'','levelId':null,'exp':null,'nekoCoin':null}";
    }
    void sessionFields()
    {
        QFETCH(Json, data);
        QFETCH(QString, fields);

        KelvuTest::api().setReply(userInfoPath, FakeReply::envelope(data));
        KelvuApiClient client;
        AuthRepository auth(client);
        const TokenCheck check = KELVU_AWAIT(auth.restore(QStringLiteral("candidate")));
        QVERIFY(check.accepted());
        QCOMPARE(check.session->accessToken, QStringLiteral("candidate"));
        QCOMPARE(fieldsOf(*check.session), cdn(fields.replace(u'\'', u'"')));
    }

    // Refused and unreachable checks are told apart; neither touches the client's token.
    void restoreOutcomes_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<TokenCheck::Outcome>("outcome");
        QTest::addColumn<QString>("message");
        using O = TokenCheck::Outcome;

        QTest::newRow("accepted") << memberInfo() << O::Accepted << QString();
        // failure() takes the envelope's code first and the HTTP status last, 200 if left out.
        // Refused means the service gave a verdict on the token; Unreachable means it gave none,
        // so the token may still be good.
        QTest::newRow("401 refused") << FakeReply::failure(401, QStringLiteral("登录已失效"), 401) << O::Refused
                                     << QStringLiteral("登录已失效");
        QTest::newRow("envelope error under 200") << FakeReply::failure(1001, QStringLiteral("未登录")) << O::Refused
                                                  << QStringLiteral("未登录");
        QTest::newRow("not logged in") << FakeReply::envelope(q("{'login':false}")) << O::Refused
                                       << QStringLiteral("登录状态校验失败");
        QTest::newRow("502 page") << FakeReply::raw("<html>Bad Gateway</html>", 502, "text/html") << O::Unreachable
                                  << QStringLiteral("服务器返回格式异常");
        QTest::newRow("500 envelope") << FakeReply::failure(500, QStringLiteral("服务器内部错误"), 500)
                                      << O::Unreachable << QStringLiteral("服务器内部错误");
        // The HTTP status 503 outweighs the 401 in the envelope: a service under maintenance has
        // not judged the token.
        QTest::newRow("503 whatever its code") << FakeReply::failure(401, QStringLiteral("维护中"), 503)
                                               << O::Unreachable << QStringLiteral("维护中");
        // The other way round, a code of 503 under HTTP 200 also counts as a server fault, unlike
        // the 1001 above.
        QTest::newRow("5xx code under 200") << FakeReply::failure(503, QStringLiteral("服务繁忙")) << O::Unreachable
                                            << QStringLiteral("服务繁忙");
        // Although 429 is a 4xx status, it concerns the rate of requests and not the token.
        QTest::newRow("rate limited") << FakeReply::failure(429, QStringLiteral("请求过于频繁"), 429)
                                      << O::Unreachable << QStringLiteral("请求过于频繁");
        QTest::newRow("not an object") << FakeReply::json(q("[1]")) << O::Unreachable
                                       << QStringLiteral("服务器返回了无法识别的数据");
    }
    void restoreOutcomes()
    {
        QFETCH(FakeReply, reply);
        QFETCH(TokenCheck::Outcome, outcome);
        QFETCH(QString, message);

        auto &api = KelvuTest::api();
        api.setReply(userInfoPath, reply);
        KelvuApiClient client;
        client.setAccessToken(QStringLiteral("current"));
        AuthRepository auth(client);

        const TokenCheck check = KELVU_AWAIT(auth.restore(QStringLiteral("candidate")));
        QCOMPARE(check.outcome, outcome);
        QCOMPARE(check.message, message);
        QCOMPARE(check.session.has_value(), outcome == TokenCheck::Outcome::Accepted);
        QCOMPARE(client.accessToken(), check.accepted() ? QStringLiteral("candidate") : QStringLiteral("current"));
        QCOMPARE(api.lastRequest(userInfoPath).header("authorization"), QByteArray("candidate"));
    }

    void restoreWithoutService_data()
    {
        QTest::addColumn<bool>("refusedPort");
        QTest::addColumn<QString>("message");
        QTest::newRow("connection refused") << true << QStringLiteral("无法连接到 Kelvu，请检查网络后重试");
        QTest::newRow("closed without reply") << false << QStringLiteral("网络请求失败，请稍后重试");
    }
    void restoreWithoutService()
    {
        QFETCH(bool, refusedPort);
        QFETCH(QString, message);

        RawFaultServer raw;
        // The refused port is the default target; the second row replaces it with a server that
        // takes the connection and then closes it. A connection that was made fails with another
        // message than one that was not.
        QUrl base = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(KelvuTest::refusedPort()));
        if (!refusedPort) {
            QVERIFY(raw.start());
            raw.setFault(RawFaultServer::Fault::CloseWithoutReply);
            base = raw.baseUrl();
        }
        const ApiBaseOverride pointed(base);

        KelvuApiClient client(KelvuApiClient::Settings{500ms});
        client.setAccessToken(QStringLiteral("current"));
        AuthRepository auth(client);
        const TokenCheck check = KELVU_AWAIT(auth.restore(QStringLiteral("candidate")));
        QVERIFY(check.unreachable());
        QCOMPARE(check.message, message);
        QCOMPARE(client.accessToken(), QStringLiteral("current"));
    }

    // While a candidate is checked, other requests keep carrying the signed-in member's token.
    void candidateTokenTravelsAlone()
    {
        auto &api = KelvuTest::api();
        // Id 8 differs from memberInfo()'s default 7, which ties the session below to this reply.
        api.setReply(userInfoPath, memberInfo(8));
        api.setReply(QStringLiteral("/v1/other"), FakeReply::envelope(Json()));
        // The hold keeps the check open, so the second request surely falls inside it.
        api.holdReplies(userInfoPath);
        KelvuApiClient client;
        client.setAccessToken(QStringLiteral("member-a"));
        AuthRepository auth(client);

        // A QCoro task starts running when it is called, so the request goes out while the test
        // keeps the task for later.
        QCoro::Task<TokenCheck> check = auth.restore(QStringLiteral("member-b"));
        QVERIFY(api.waitForRequests(userInfoPath, 1));
        QCOMPARE(client.accessToken(), QStringLiteral("member-a"));
        KELVU_AWAIT(client.get(QStringLiteral("/v1/other")));
        QCOMPARE(api.lastRequest(QStringLiteral("/v1/other")).header("authorization"), QByteArray("member-a"));

        api.releaseAllHeld(userInfoPath);
        const TokenCheck done = KELVU_AWAIT(std::move(check));
        QVERIFY(done.accepted());
        QCOMPARE(done.session->userId, std::optional<qint64>(8));
        QCOMPARE(client.accessToken(), QStringLiteral("member-b"));
        QCOMPARE(api.lastRequest(userInfoPath).header("authorization"), QByteArray("member-b"));
    }

    void smsCodeIsSentAsNumber_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("body");
        // A JSON number has no leading zero, so the six characters 012345 go out as the five
        // digits 12345.
        QTest::newRow("leading zero") << "012345" << QByteArray("{\"phone\":\"13812345601\",\"code\":12345}");
        QTest::newRow("six digits") << "246810" << QByteArray("{\"phone\":\"13812345601\",\"code\":246810}");
    }
    void smsCodeIsSentAsNumber()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, body);

        auto &api = KelvuTest::api();
        api.setReply(smsLoginPath, FakeReply::envelope(q("{'token':'sms-token'}")));
        api.setReply(userInfoPath, memberInfo());
        KelvuApiClient client;
        AuthRepository auth(client);
        const UserSession session = KELVU_AWAIT(auth.loginBySms(QStringLiteral("13812345601"), code));
        QCOMPARE(session.accessToken, QStringLiteral("sms-token"));
        QCOMPARE(client.accessToken(), QStringLiteral("sms-token"));

        const FakeRequest request = api.lastRequest(smsLoginPath);
        QCOMPARE(request.body, body);
        QCOMPARE(request.header("content-type"), QByteArray("application/json; charset=utf-8"));
    }

    // A code that is not a plain decimal integer is a caller's error: it raises
    // std::invalid_argument before any request, and not the KelvuApiException of a failed service
    // call.
    void smsCodeThatIsNoNumberSendsNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("letters") << "12a456";
        QTest::newRow("empty") << "";
        QTest::newRow("blank around") << " 123456";
        QTest::newRow("hexadecimal") << "0x1F";
        QTest::newRow("fraction") << "1.5";
        // This exceeds both the signed limit of 9223372036854775807 and the unsigned
        // 18446744073709551615, so the conversion has to fail instead of wrapping.
        QTest::newRow("past 64 bits") << "99999999999999999999";
    }
    void smsCodeThatIsNoNumberSendsNothing()
    {
        QFETCH(QString, code);

        KelvuApiClient client;
        client.setAccessToken(QStringLiteral("current"));
        AuthRepository auth(client);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 KelvuTest::await(auth.loginBySms(QStringLiteral("13812345601"), code)));
        QCOMPARE(KelvuTest::api().requestCount(smsLoginPath), 0);
        QCOMPARE(client.accessToken(), QStringLiteral("current"));
    }

    // The seeded SMS flow: a code is sent, then the login with it succeeds once.
    void seededSmsLogin()
    {
        auto &api = KelvuTest::api();
        KelvuApiClient client;
        AuthRepository auth(client);
        const QString phone = QStringLiteral("13712345603");

        // The right code is refused because none has been sent to this phone yet.
        std::optional<KelvuApiException> failure = apiFailureOf(auth.loginBySms(phone, QStringLiteral("246810")));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("验证码错误或已过期"));

        QCOMPARE(KELVU_AWAIT(auth.sendLoginCode(phone)), QStringLiteral("验证码已发送"));
        QCOMPARE(api.lastRequest(sendCodePath).body, QByteArray("{\"phone\":\"13712345603\"}"));
        // A wrong code does not use up the one that was sent, as the next login with it shows.
        failure = apiFailureOf(auth.loginBySms(phone, QStringLiteral("135790")));
        QVERIFY(failure);
        QVERIFY(client.accessToken().isEmpty());

        const UserSession session = KELVU_AWAIT(auth.loginBySms(phone, QStringLiteral("246810")));
        QCOMPARE(session.name, QStringLiteral("周梦琪"));
        QCOMPARE(session.avatarUrl, cdn(QStringLiteral("CDN/static/avatar/10003.png")));
        QCOMPARE(client.accessToken(), session.accessToken);
    }

    // The call returns the service's message as text for the user; a failure carries its message
    // in the exception.
    void sendLoginCode_data()
    {
        QTest::addColumn<FakeReply>("reply"); // none: the seeded route answers
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fails");
        // A success never reads as the failure default.
        QTest::newRow("success without msg") << FakeReply::json(q("{'code':1}")) << "13812345601" << QString() << false;
        QTest::newRow("service's message") << FakeReply::envelope(Json(), 1, QStringLiteral("短信已发出"))
                                           << "13812345601" << QStringLiteral("短信已发出") << false;
        QTest::newRow("malformed phone") << FakeReply() << "12345" << QStringLiteral("手机号格式不正确") << true;
        QTest::newRow("unknown phone") << FakeReply() << "13000000000" << QStringLiteral("该手机号尚未注册") << true;
    }
    void sendLoginCode()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, phone);
        QFETCH(QString, message);
        QFETCH(bool, fails);

        // An empty body marks a row without its own reply; setting that empty reply would hide the
        // seeded route, which checks the phone.
        if (!reply.body.isEmpty())
            KelvuTest::api().setReply(sendCodePath, reply);
        KelvuApiClient client;
        AuthRepository auth(client);
        if (fails) {
            const std::optional<KelvuApiException> failure = apiFailureOf(auth.sendLoginCode(phone));
            QVERIFY(failure);
            QCOMPARE(failure->message(), message);
        } else {
            QCOMPARE(KELVU_AWAIT(auth.sendLoginCode(phone)), message);
        }
    }
};

KELVU_TEST_MAIN(TestAuthRepository)
#include "tst_auth_repository.moc"
