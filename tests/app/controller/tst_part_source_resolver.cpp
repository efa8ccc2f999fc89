/*
 * Checks how resolvePartSources turns a play-address reply into one URL per video part for a
 * requested quality key. Each data row queues a fake reply, awaits the resolver through a
 * fixture's controller, then compares the result as "part:url" strings and inspects the recorded
 * request. The fake API is shared by the tests, so it is reset before each one and must hold its
 * reply before the resolver runs.
 */
#include "app/controller/part_source_resolver.h"
#include "controller_fixture.h"
#include "support/json_fixtures.h"

#include <QPointer>

namespace {

const QString playAddressPath = QStringLiteral("/v1/video/getPlayAddress");

// JSON fixtures are written with single quotes.
Json q(const char *text)
{
    // Every single quote is replaced, so a fixture text cannot contain an apostrophe.
    std::optional<Json> parsed = JsonText::parse(QByteArray(text).replace('\'', '"'));
    // qFatal aborts the run, so the dereference below never sees an empty optional.
    if (!parsed)
        qFatal("fixture is not JSON: %s", text);
    return *parsed;
}

// "part:url" for each source, in order.
QStringList described(const QList<DownloadPartSource> &sources)
{
    QStringList texts;
    for (const DownloadPartSource &source : sources)
        texts.append(QString::number(source.part) + u':' + source.url);
    return texts;
}

} // namespace

class TestPartSourceResolver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every data row too, so replies and recorded requests do not carry
    // over.
    void init() { KelvuTest::api().reset(); }

    void findsTheAddressesOfAQualityKey_data()
    {
        QTest::addColumn<Json>("videos");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("sources");

        const Json twoParts = q("[{'part':1,'video_url':[{'name':'1080P','label':'高清','url':'http://a/1-1080'},"
                                "{'name':'720P','label':'清晰','url':'http://a/1-720'}]},"
                                "{'part':2,'video_url':[{'name':'720P','label':'清晰','url':'http://a/2-720'},"
                                "{'name':'1080P','label':'高清','url':'http://a/2-1080'}]}]");
        // Part 2 lists 720P first, so taking the first entry of each part would fail here.
        QTest::newRow("both parts offer it, part 1 first")
            << twoParts << "1080p" << QStringList{"1:http://a/1-1080", "2:http://a/2-1080"};
        QTest::newRow("no quality gives the key") << twoParts << "360p" << QStringList{};
        // Keys are lower case: the name 1080P is reached by 1080p, and asking for 1080P finds
        // nothing.
        QTest::newRow("the key, not the name, must match") << twoParts << "1080P" << QStringList{};

        // A part without the quality is left out; it neither falls back to 360P nor fails the
        // call.
        QTest::newRow("only one part offers it")
            << q("[{'part':1,'video_url':[{'name':'720P','label':'','url':'http://a/1-720'}]},"
                 "{'part':2,'video_url':[{'name':'360P','label':'','url':'http://a/2-360'}]}]")
            << "720p" << QStringList{"1:http://a/1-720"};
        // The name holds no digits, so 1080p has to come from the label 1080, which lacks the P.
        QTest::newRow("the resolution may stand in the label")
            << q("[{'part':1,'video_url':[{'name':'超清','label':'1080','url':'http://a/1-hd'}]}]") << "1080p"
            << QStringList{"1:http://a/1-hd"};
        QTest::newRow("a quality named without a resolution")
            << q("[{'part':1,'video_url':[{'name':'Origin','label':'原画','url':'http://a/1-o'}]}]") << "origin"
            << QStringList{"1:http://a/1-o"};
        QTest::newRow("no parts") << Json::array() << "1080p" << QStringList{};
    }
    void findsTheAddressesOfAQualityKey()
    {
        QFETCH(Json, videos);
        QFETCH(QString, key);
        QFETCH(QStringList, sources);
        Json data = Json::object();
        data["videos"] = videos;
        KelvuTest::api().setReply(playAddressPath, FakeReply::envelope(data));

        ControllerTest::Fixture fixture;
        // QPointer does not own the controller, so the fixture must outlive the await.
        const QPointer<AppController> controller(fixture.controller.get());
        const QList<DownloadPartSource> found = KELVU_AWAIT(resolvePartSources(controller, 42, key));
        QCOMPARE(described(found), sources);
        const FakeRequest request = KelvuTest::api().lastRequest(playAddressPath);
        QCOMPARE(request.queryValue(QStringLiteral("id")), QStringLiteral("42"));
    }

    void aFailedPlayAddressRequestFailsIt()
    {
        KelvuTest::api().setReply(playAddressPath, FakeReply::failure(404, QStringLiteral("视频不存在或已删除")));
        ControllerTest::Fixture fixture;
        const QPointer<AppController> controller(fixture.controller.get());
        const auto error =
            KELVU_AWAIT_FAILURE(KelvuApiException, resolvePartSources(controller, 42, QStringLiteral("1080p")));
        // The server's message must reach the caller unchanged.
        QCOMPARE(error.message(), QStringLiteral("视频不存在或已删除"));
    }

    void aControllerThatIsGoneFailsIt()
    {
        const QPointer<AppController> gone;
        KELVU_AWAIT_FAILURE(std::logic_error, resolvePartSources(gone, 42, "1080p"));
        // The null controller must be noticed before a request is sent, not just when the reply
        // arrives.
        QVERIFY(KelvuTest::api().requestsTo(playAddressPath).isEmpty());
    }
};

KELVU_TEST_MAIN(TestPartSourceResolver)
#include "tst_part_source_resolver.moc"
