/*
 * Drives the feed composer and the forward page by taps and typing, then checks the notices shown,
 * the requests sent and the value the page closes with. Each test signs in, pushes its page
 * through open(), finds items by object name and then watches result, which the route's completion
 * signal fills. The app, the picture and the fake service are shared by the whole class:
 * initTestCase() sets them up once and cleanup() resets them after each test. Waits stand between
 * an action and its check because replies and page transitions arrive later.
 */
#include "core/navigation/navigation_route.h"
#include "core/navigation/navigator.h"
#include "fake_service/fake_service.h"
#include "features/home/records/timeline_feed.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The fake service holds, replaces and counts replies by path, so the tests and cleanup() must use
// the same constants for a change to be undone.
const QString uploadPath = QStringLiteral("/v1/media/upload_image");
const QString createPath = QStringLiteral("/v1/feeds/create");
const QString forwardPath = QStringLiteral("/v1/feeds/forward");

} // namespace

// The composer and the forwarder on the real root view against the demo service, the picker answering a
// small PNG.
class TestFeedPagesView : public QObject
{
    Q_OBJECT
    PageFixture app;
    // Deletes its directory when destroyed; as a member it keeps the picture on disk until the
    // last test is over.
    QTemporaryDir folder;
    QString picture;

    // What the page opened last popped with; invalid while it is shown or when it closed with nothing.
    QVariant result;

    // Pushes a page with the controller added to its properties. The map is taken by value, so the
    // insert leaves the caller's copy alone. False means that no route came back or the
    // transitions did not settle.
    bool open(const QString &name, QVariantMap properties)
    {
        properties.insert(QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller()));
        // Cleared before the push because result outlives a test: a true left by the last page
        // would satisfy the next wait on isValid() at once.
        result = QVariant();
        NavigationRoute *route = Navigator::instance()->push(name, properties);
        if (!route)
            return false;
        // A page closing with nothing delivers an invalid value, which looks the same as a page
        // still open. A test that expects no result must therefore also check which page is on
        // top.
        connect(route, &NavigationRoute::completed, this, [this](const QVariant &value) { result = value; });
        return app.waitForTransitions();
    }
    // Queues one answer for the file picker. Call it before the tap that opens the picker, once
    // per tap.
    void answerPicture()
    {
        app.platform().fileSelector.answers.append({FileSelector::PickedFile{picture, QStringLiteral("sunset.png")}});
    }
    // Narrows the items of that name to the visible ones and keeps their order, which the composer
    // test relies on when it picks a button by index.
    QList<QQuickItem *> shown(const QString &name) const
    {
        QList<QQuickItem *> found;
        for (QQuickItem *item : app.items(name)) {
            if (app.isShown(item))
                found.append(item);
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase() makes Qt Test skip every test function, so none runs without
        // the picture or the app.
        QVERIFY(folder.isValid());
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(0xe0, 0x80, 0x40));
        picture = folder.filePath(QStringLiteral("sunset.png"));
        QVERIFY(image.save(picture, "PNG"));
        QVERIFY(app.start());
    }
    // Runs after a failed test too. A QVERIFY that fails returns from the middle of a test, and
    // without this step held uploads or a canned failure would carry over into the next one.
    void cleanup()
    {
        auto &api = KelvuTest::api();
        api.stopHolding(uploadPath);
        api.clearReply(createPath);
        api.clearReply(forwardPath);
        app.finishTest();
    }

    // Two images, a third uploading; a failed publish keeps everything; a sent one pops with true.
    void composeWithImagesAndTags()
    {
        auto &api = KelvuTest::api();
        QVERIFY(app.signIn());
        QVERIFY(open(QStringLiteral("FeedComposePage"), {}));
        QVERIFY(app.typeInto(app.item(QStringLiteral("feedComposeText")), QStringLiteral("傍晚的河边")));
        QVERIFY(app.typeInto(app.item(QStringLiteral("feedComposeTags")), QStringLiteral("日常，散步")));
        for (int i = 0; i < 2; ++i) {
            answerPicture();
            QVERIFY(app.tap(QStringLiteral("feedComposeAddImage")));
            // Waits for thumbnail i + 1 before the next pick, so the two uploads run one after the
            // other.
            QVERIFY(app.waitFor([&] { return shown(QStringLiteral("feedComposeThumbnail")).size() == i + 1; }));
        }
        // Status 1 is Ready in Qt Quick's Image, so both pictures must have loaded and not merely
        // have a place in the row. The size test comes first to keep at(0) and at(1) in range.
        QVERIFY(app.waitFor([&] {
            const QList<QQuickItem *> images = app.items(QStringLiteral("feedComposeThumbnailImage"));
            return images.size() == 2 && images.at(0)->property("status").toInt() == 1
                   && images.at(1)->property("status").toInt() == 1;
        }));
        // Holding starts once two uploads are done, so just the third one stalls and the uploading
        // state lasts long enough to be checked and captured.
        api.holdReplies(uploadPath);
        answerPicture();
        QVERIFY(app.tap(QStringLiteral("feedComposeAddImage")));
        QVERIFY(app.waitFor([&] { return app.isShown(app.item(QStringLiteral("feedComposeUploading"))); }));
        QVERIFY(!app.item(QStringLiteral("feedComposeSubmit"))->isEnabled());
        // Two finished uploads and the held one make 3. The wait ensures the third request has
        // reached the service before its reply is released.
        QVERIFY(api.waitForRequests(uploadPath, 3));
        QVERIFY(app.screenshot(QStringLiteral("feed_compose_uploading")));
        api.releaseAllHeld(uploadPath);
        api.stopHolding(uploadPath);
        QVERIFY(app.waitFor([&] { return shown(QStringLiteral("feedComposeThumbnail")).size() == 3; }));

        // With three thumbnails shown, index 2 is the remove button of the third; the count must
        // then fall from 3 to 2.
        QVERIFY(app.tap(shown(QStringLiteral("feedComposeRemoveImage")).at(2)));
        QVERIFY(app.waitFor([&] { return shown(QStringLiteral("feedComposeThumbnail")).size() == 2; }));

        api.setReply(createPath, FakeReply::failure(0, QStringLiteral("内容审核中，请稍后再试")));
        QVERIFY(app.tap(QStringLiteral("feedComposeSubmit")));
        // The service's message appears behind the page's own prefix, so the notice holds both
        // parts.
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("发布失败：内容审核中，请稍后再试")); }));
        // The draft must survive the refusal: text, tags as typed, both remaining pictures, and a
        // submit button that is enabled again for the retry.
        QCOMPARE(app.item(QStringLiteral("feedComposeText"))->property("text").toString(), QStringLiteral("傍晚的河边"));
        QCOMPARE(app.item(QStringLiteral("feedComposeTags"))->property("text").toString(), QStringLiteral("日常，散步"));
        QCOMPARE(shown(QStringLiteral("feedComposeThumbnail")).size(), 2);
        QVERIFY(app.item(QStringLiteral("feedComposeSubmit"))->isEnabled());

        // Drops the canned failure so that the same draft can now go through. This submit uses
        // accessiblePress() where the first used tap(), which covers both ways to the button.
        api.clearReply(createPath);
        QVERIFY(app.accessiblePress(QStringLiteral("feedComposeSubmit")));
        QVERIFY(app.waitFor([&] { return result.isValid(); }));
        QCOMPARE(result, QVariant(true));
        QVERIFY(app.notices().contains(QStringLiteral("动态已发布")));
        const Json body = api.lastRequest(createPath).jsonBody().value_or(Json());
        // The tags were typed with a full-width comma, "日常，散步", and must be sent with an ASCII
        // one, "日常,散步".
        QCOMPARE(body.value("tags", std::string()), std::string("日常,散步"));
        QVERIFY(app.waitFor([&] { return app.topPageName().isEmpty(); }));
    }

    // The blank composer: the hint, no thumbnail row, "发布" asks for text first.
    void blankComposer()
    {
        QVERIFY(app.signIn());
        QVERIFY(open(QStringLiteral("FeedComposePage"), {}));
        QVERIFY(!app.isShown(app.item(QStringLiteral("feedComposeImages"))));
        QVERIFY(app.screenshot(QStringLiteral("feed_compose_blank")));
        QVERIFY(app.tap(QStringLiteral("feedComposeSubmit")));
        // Compares the whole list, so a second notice would fail the test as well. Once the notice
        // is up the page has handled the tap, which gives the zero request count below its
        // meaning.
        QVERIFY(app.waitFor([&] { return app.notices() == QStringList{QStringLiteral("说点什么吧")}; }));
        QCOMPARE(KelvuTest::api().requestCount(createPath), 0);
        QVERIFY(app.tap(QStringLiteral("backButton")));
        QVERIFY(app.waitFor([&] { return app.topPageName().isEmpty(); }));
        // Checked after the page has gone; earlier, an invalid result would only show that the
        // page was still open.
        QVERIFY(!result.isValid());
    }

    // The comment field has the focus; a blank one is refused; the card falls back to "未命名文章".
    void forward()
    {
        auto &api = KelvuTest::api();
        QVERIFY(app.signIn());
        // The title is two spaces rather than empty, so the fallback title has to treat blank text
        // as missing.
        QVERIFY(open(QStringLiteral("FeedForwardPage"),
                     {{QStringLiteral("resourceId"), 2001}, {QStringLiteral("resourceType"), 0},
                      {QStringLiteral("title"), QStringLiteral("  ")},
                      {QStringLiteral("cover"), api.baseUrl().toString() + QStringLiteral("/static/cover/a.png")}}));
        QQuickItem *content = app.item(QStringLiteral("feed-forward-content"));
        // app.type() names no item, unlike typeInto(), so the keys need a focused field. Typing
        // before the focus arrives would lose the words.
        QVERIFY(app.waitFor([&] { return content->hasActiveFocus(); }));
        QVERIFY(app.itemWithText(QStringLiteral("未命名文章")));
        QVERIFY(app.itemWithText(QStringLiteral("文章")));
        QVERIFY(app.tap(QStringLiteral("feed-forward-submit")));
        QVERIFY(app.waitFor([&] { return app.notices() == QStringList{QStringLiteral("说点什么吧")}; }));
        QCOMPARE(api.requestCount(forwardPath), 0);

        // No tap on the field comes first: the refused submit must have left the focus there, or
        // the second submit would be refused as blank too.
        app.type(QStringLiteral("推荐一读"));
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("feedForwardCover"))->property("status").toInt() == 1; }));
        QVERIFY(app.screenshot(QStringLiteral("feed_forward")));
        QVERIFY(app.tap(QStringLiteral("feed-forward-submit")));
        // On a timeout the failure message lists the notices, which show why the page did not
        // close.
        QVERIFY2(app.waitFor([&] { return result.isValid(); }), qPrintable(app.notices().join(u'|')));
        QCOMPARE(result, QVariant(true));
        QVERIFY(app.notices().contains(QStringLiteral("已转发到动态")));
    }

    // A forwarded video shows on the timeline as that video: its title, its cover and its figures.
    void aForwardedVideoShowsOnTheTimeline()
    {
        auto &api = KelvuTest::api();
        QVERIFY(app.signIn());
        const QString title = QStringLiteral("【4K】夏日祭烟花大会全程记录");
        QVERIFY(open(QStringLiteral("FeedForwardPage"),
                     {{QStringLiteral("resourceId"), 1001}, {QStringLiteral("resourceType"), 1},
                      {QStringLiteral("title"), title},
                      {QStringLiteral("cover"), api.baseUrl().toString() + QStringLiteral("/static/cover/v1001.png")}}));
        QQuickItem *content = app.item(QStringLiteral("feed-forward-content"));
        QVERIFY(app.waitFor([&] { return content->hasActiveFocus(); }));
        app.type(QStringLiteral("烟花季又到了"));
        QVERIFY(app.tap(QStringLiteral("feed-forward-submit")));
        QVERIFY(app.waitFor([&] { return result.isValid(); }));

        // Loads the feeds again after the post, so the timeline opened next has the forwarded
        // video to show.
        KELVU_AWAIT(app.controller().loadFeeds());
        QVERIFY(app.tap(QStringLiteral("navItem1")));
        QQuickItem *card = nullptr;
        // Finds the label with the video's title, then climbs its parents to the enclosing card.
        // Without a match, or when the parents run out, card is null and the wait goes on; on
        // success it keeps the card from the last poll.
        QVERIFY(app.waitFor([&] {
            const QList<QQuickItem *> titles = shown(QStringLiteral("resourceTitle"));
            const auto match = std::find_if(titles.begin(), titles.end(), [&](QQuickItem *label) {
                return label->property("text").toString() == title;
            });
            card = match == titles.end() ? nullptr : (*match)->parentItem();
            while (card && card->objectName() != QStringLiteral("timelineResourceCard"))
                card = card->parentItem();
            return card != nullptr;
        }));
        QQuickItem *cover = nullptr;
        // Other cards may show covers under the same name, so only one inside the found card
        // counts.
        for (QQuickItem *item : app.items(QStringLiteral("resourceCover"))) {
            if (card->isAncestorOf(item))
                cover = item;
        }
        QVERIFY(cover);
        QVERIFY(app.waitFor([&] { return cover->property("status").toInt() == 1; }));
        // The forward page was given no figures, just id, type, title and cover, so these numbers
        // must have come from the video's own record.
        QVERIFY(app.itemWithText(QStringLiteral("164089 浏览 · 8636 赞")));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("timeline_forwarded_video")));
    }

    // The post is the signed-in member's, whichever account signed in.
    void aForwardIsTheSignedInMembers_data()
    {
        // The column names must match the QFETCH names in the test function, which are looked up
        // as text at run time.
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("author");
        // Both rows run in turn on the same app, so an author kept from the earlier sign-in would
        // fail the second row.
        QTest::newRow("another member") << QStringLiteral("chenhaoran") << QStringLiteral("haoran888") << QStringLiteral("陈浩然");
        QTest::newRow("the first") << QStringLiteral("linxiaoyu") << QStringLiteral("xiaoyu2024") << QStringLiteral("林晓雨");
    }
    void aForwardIsTheSignedInMembers()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, author);
        QVERIFY(app.signIn(account, password));
        QVERIFY(open(QStringLiteral("FeedForwardPage"),
                     {{QStringLiteral("resourceId"), 20003}, {QStringLiteral("resourceType"), 3},
                      {QStringLiteral("title"), QStringLiteral("周末去看海")}}));
        QQuickItem *content = app.item(QStringLiteral("feed-forward-content"));
        QVERIFY(app.waitFor([&] { return content->hasActiveFocus(); }));
        // The account name makes the words differ between the rows, so one row cannot pass on the
        // post left by the other.
        const QString words = QStringLiteral("转给大家看看 ") + account;
        app.type(words);
        QVERIFY(app.tap(QStringLiteral("feed-forward-submit")));
        QVERIFY(app.waitFor([&] { return result.isValid(); }));
        QCOMPARE(result, QVariant(true));

        KELVU_AWAIT(app.controller().loadFeeds());
        // first() needs a non-empty list. The new post is expected at the front.
        QVERIFY(!app.controller().feeds().isEmpty());
        const TimelineFeed &posted = app.controller().feeds().first();
        QCOMPARE(posted.text(), words);
        QCOMPARE(posted.authorName(), author);
    }

    // An unsupported type is refused by the controller, before anything is sent.
    void forwardRefused()
    {
        QVERIFY(app.signIn());
        QVERIFY(open(QStringLiteral("FeedForwardPage"),
                     {{QStringLiteral("resourceId"), 21}, {QStringLiteral("resourceType"), 2},
                      {QStringLiteral("title"), QStringLiteral("某条内容")}, {QStringLiteral("cover"), QString()}}));
        // Type 2 still opens the page and gets a label; the refusal comes at submit. The type that
        // the test above forwards with success is 3.
        QVERIFY(app.itemWithText(QStringLiteral("动态")));
        app.type(QStringLiteral("看看"));
        QVERIFY(app.tap(QStringLiteral("feed-forward-submit")));
        QVERIFY(app.waitFor([&] { return app.notices() == QStringList{QStringLiteral("转发失败：仅支持文章、视频或动态")}; }));
        QCOMPARE(KelvuTest::api().requestCount(forwardPath), 0);
        // A refusal leaves the page open with no result, so the words can still be changed.
        QCOMPARE(app.topPageName(), QStringLiteral("FeedForwardPage"));
        QVERIFY(!result.isValid());
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it.
KELVU_GUI_TEST_MAIN(TestFeedPagesView)
#include "tst_feed_pages_view.moc"
