/*
 * Runs AppController's operations against a fake service and checks the requests they send, the
 * results and failures they return, and how QML awaits them. Each test builds its own Fixture and
 * shares the fake service behind KelvuTest::api(), which init() resets. The order within a test
 * matters: the reply for a path is set first, then the operation runs, then the recorded requests
 * or the outcome are read. The argument table stores each call as a std::function, so one test
 * body serves all its rows.
 */
#include "app/controller_fixture.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <functional>
#include <stdexcept>

using namespace ControllerTest;

using Call = std::function<QCoro::Task<>(AppController &)>;
// QTest finds the type of a data column through the metatype system. The macro specialises a Qt
// template, so it has to stay at global scope, outside the namespace below.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Json)

namespace {

// JSON fixtures are written with single quotes.
Json q(const char *text)
{
    // Each single quote is replaced, so a fixture string cannot contain an apostrophe. The text
    // {'id':'7'} is parsed as {"id":"7"}.
    std::optional<Json> parsed = JsonText::parse(QByteArray(text).replace('\'', '"'));
    // A malformed fixture ends the whole run here, before the empty optional could be dereferenced
    // below.
    if (!parsed)
        qFatal("fixture is not JSON: %s", text);
    return *parsed;
}

ContentPreview video(qint64 id)
{
    // Only id and type are set, which is what the rows using a preview look for:
    // relatedContent(video(7)) must send resource_id 7 and resource_type 1.
    ContentPreview::Fields fields;
    fields.id = id;
    fields.type = ContentPreview::videoType;
    return ContentPreview(fields);
}

// Runs an operation for its request alone.
template<typename T>
QCoro::Task<> drop(QCoro::Task<T> task)
{
    // The value is discarded, but an exception still travels to whoever awaits the returned task.
    // This turns a Task<T> into the Task<> that Call requires.
    co_await std::move(task);
}

QString text(const Json &value)
{
    // Strings lose their JSON quotes and other values are dumped, so a query value and a body
    // field can be compared as plain text. Both the string "5" and the number 5 become 5.
    return value.is_string() ? JsonText::toQString(value.get<std::string>()) : JsonText::dump(value);
}

} // namespace

class TestAppControllerForwarders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row as well as each plain test. Without it, the check for exactly one
    // request in argumentOrder() would also count those of earlier rows.
    void init() { KelvuTest::api().reset(); }

    // Each forwarder hands its arguments to the repository in its own order; the request shows where each
    // argument went.
    void argumentOrder_data()
    {
        // The values streamed into a row must follow the order of these three columns.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Json>("sent"); // query values of a GET, body fields of a POST

        // Operations that return a value go through drop(); those that already return Task<> are
        // passed on as they are.
        QTest::newRow("contentDetail") << Call([](AppController &c) { return drop(c.contentDetail(video(7))); })
                                       << "/v1/video/get" << q("{'id':'7'}");
        QTest::newRow("relatedContent") << Call([](AppController &c) { return drop(c.relatedContent(video(7))); })
                                        << "/v1/recommend/related" << q("{'resource_id':'7','resource_type':'1'}");
        QTest::newRow("videoQualities") << Call([](AppController &c) { return drop(c.videoQualities(11)); })
                                        << "/v1/video/getPlayAddress" << q("{'id':'11'}");
        QTest::newRow("danmaku: video, part") << Call([](AppController &c) { return drop(c.danmaku(11, 2)); })
                                              << "/v1/danmaku/get_normal" << q("{'id':'11','part':'2'}");
        // The video, part and time differ from one another, so two swapped arguments would show up
        // under the wrong key.
        QTest::newRow("sendDanmaku: text, video, part, seconds")
            << Call([](AppController &c) { return c.sendDanmaku(QStringLiteral("好"), 11, 2, 3.5); })
            << "/v1/danmaku/send_normal" << q("{'content':'好','video_id':11,'part':2,'time':3.5}");
        QTest::newRow("reactionStatus: resource, type")
            << Call([](AppController &c) { return drop(c.reactionStatus(5, 0)); }) << "/v1/like/status"
            << q("{'id':'5','type':'0'}");
        // The action selects the end of the path, while the resource and type travel in the body.
        // The three setReaction rows cover one action each.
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
        // With articles on and videos off, one article request carrying cursor 40 is expected.
        // Swapped cursors would send 50, and an additional video request would break the request
        // count.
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
        // An empty object is enough as data, because only the request is examined.
        api.setReply(path, FakeReply::envelope(Json::object()));
        KelvuTest::await(call(*f.controller));

        QCOMPARE(api.requests().size(), 1);
        const FakeRequest request = api.lastRequest(path);
        QCOMPARE(request.path, path);
        // A request without a JSON body counts as an empty object, so a missing field reads as
        // null and fails the comparison instead of dereferencing nothing.
        const Json body = request.jsonBody().value_or(Json::object());
        // Only the keys listed in the row are compared; further ones in the request are ignored.
        for (auto it = sent.begin(); it != sent.end(); ++it) {
            const QString key = JsonText::toQString(it.key());
            const QString actual = request.method == "GET" ? request.queryValue(key) : text(body.value(it.key(), Json()));
            QCOMPARE(actual, text(it.value()));
        }
    }

    // Results and failures are the repository's own; nothing is caught or kept, nobody is notified.
    void resultsAndFailuresPassThrough()
    {
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        // The spy is attached after the fixture is built, so it counts only what the three
        // operations below cause.
        QSignalSpy changed(&controller, &AppController::changed);

        // The reply has null data, so the text that reward() returns can only come from the
        // envelope's message.
        api.setReply(QStringLiteral("/v1/reward/reward"), FakeReply::envelope(Json(), 1, QStringLiteral("投币成功")));
        QCOMPARE(KelvuTest::await(controller.reward(21, 0, 2)), QStringLiteral("投币成功"));
        api.setReply(QStringLiteral("/v1/favorite/is_favorite"), FakeReply::envelope(q("{'is_favorite':true}")));
        QVERIFY(KelvuTest::await(controller.isFavorite(9, 1)));

        api.setReply(QStringLiteral("/v1/like/status"), FakeReply::failure(3, QStringLiteral("资源不存在")));
        QCOMPARE(KelvuTest::awaitFailure<KelvuApiException>(controller.reactionStatus(5, 0)).message(),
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
        // The object deletes itself, so a QPointer is needed to see it go; a raw pointer would
        // dangle.
        QPointer<PendingResult> reward(controller.startReward(21, 0, 2));
        // Attaching the spy after the start works only because the result is reported later, from
        // the event loop.
        QSignalSpy rewarded(reward.get(), &PendingResult::finished);
        QVERIFY(rewarded.wait());
        QCOMPARE(rewarded.at(0).at(0).toString(), QStringLiteral("投币成功"));
        QVERIFY(reward->succeeded());
        QVERIFY(KelvuTest::waitUntil([&] { return reward.isNull(); }, 1000));
        // The spy outlives the object, so this also rules out a second report before its
        // destruction.
        QCOMPARE(rewarded.size(), 1);

        // The unknown action must be refused before anything is sent, so the request count taken
        // here has to be the same afterwards.
        const int requests = int(api.requests().size());
        QPointer<PendingResult> refused(controller.startSetReaction(QStringLiteral("love"), 5, 0));
        QSignalSpy failed(refused.get(), &PendingResult::failed);
        QVERIFY(!refused->done());
        QVERIFY(failed.wait());
        QVERIFY(!refused->succeeded());
        QCOMPARE(int(api.requests().size()), requests);

        api.setReply(QStringLiteral("/v1/like/status"), FakeReply::failure(3, QStringLiteral("资源不存在")));
        QPointer<PendingResult> status(controller.startReactionStatus(5, 0));
        QSignalSpy statusFailed(status.get(), &PendingResult::failed);
        QVERIFY(statusFailed.wait());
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

        // Locals are destroyed in reverse order: the page goes before the engine, and the engine
        // before the fixture that owns the controller.
        QQmlEngine engine;
        // Set before the component is created, so the page's bindings find the controller when
        // they are first evaluated.
        engine.rootContext()->setContextProperty(QStringLiteral("controller"), f.controller.get());
        QQmlComponent component(&engine);
        component.setData("import QtQml\n"
                          "QtObject {\n"
                          "  property int tab: controller.homeTab\n"
                          "  property bool signedIn: controller.signedIn\n"
                          "  property int shown: controller.homeItems.count\n"
                          "  property var fresh: undefined\n"
                          "  function refresh() { controller.startRefreshHome().finished.connect(function (n) { fresh = n }) }\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        QCOMPARE(page->property("tab").toInt(), 0);
        QVERIFY(!page->property("signedIn").toBool());

        // This returns before the refresh has ended. The property fresh stays undefined, and so
        // invalid as a QVariant, until the finished handler stores the number of new items.
        QMetaObject::invokeMethod(page.get(), "refresh");
        QVERIFY(KelvuTest::waitUntil([&] { return page->property("fresh").isValid(); }, 5000));
        QCOMPARE(page->property("fresh").toInt(), 1);
        QCOMPARE(page->property("shown").toInt(), 1);
        // No call touches the page here; its tab changes from 0 to 2 through the binding alone.
        f.controller->openMessagesTab(1);
        QCOMPARE(page->property("tab").toInt(), 2);
    }
};

KELVU_TEST_MAIN(TestAppControllerForwarders)
#include "tst_app_controller_forwarders.moc"
