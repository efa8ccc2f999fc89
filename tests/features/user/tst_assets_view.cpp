/*
 * Opens the assets page through the navigator and checks what is on screen: the balance, the rows
 * with their icons, the loading and error states, and retry. One PageFixture is started once and
 * serves all the tests, while cleanup takes back the reply settings between them. A test signs in
 * if it needs to, sets or holds the backpack reply, and then opens the page, since opening is what
 * starts the load. Results arrive over later event loop turns, so they are polled for.
 */
#include "core/navigation/navigator.h"
#include "fake_service/fake_service.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QtTest>

namespace {

const QString backpackPath = QStringLiteral("/v1/user/get_user_backpack");
const QString userInfoPath = QStringLiteral("/v1/user/info");

} // namespace

// The assets page on the real root view against the demo member (128.5 coins, four items).
class TestAssetsView : public QObject
{
    Q_OBJECT
    PageFixture app;

    // Gives false at once if another page is on top, without waiting for transitions. The
    // controller travels as a plain QObject pointer inside the property map.
    bool open()
    {
        Navigator::instance()->push(QStringLiteral("AssetsPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())}});
        return app.topPageName() == QStringLiteral("AssetsPage") && app.waitForTransitions();
    }
    // Needs the assets page to be open, because the item found is used directly.
    QString coins() const { return app.item(QStringLiteral("assetsCoins"))->property("text").toString(); }
    // Leaves out rows that exist in the item tree but are not shown, so the size is the number of
    // rows on screen.
    QList<QQuickItem *> rows() const
    {
        QList<QQuickItem *> found;
        for (QQuickItem *row : app.items(QStringLiteral("assetsBackpackRow"))) {
            if (app.isShown(row))
                found.append(row);
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    // Runs after a failed test too. A failing QVERIFY returns from its test early, so restoring
    // the replies at the end of a test body would be skipped.
    void cleanup()
    {
        KelvuTest::api().clearReply(backpackPath);
        KelvuTest::api().stopHolding(backpackPath);
        app.finishTest();
    }

    void signedOut()
    {
        QVERIFY(open());
        QVERIFY(app.waitForText(QStringLiteral("登录后可查看背包道具")));
        QCOMPARE(coins(), QStringLiteral("—"));
        QVERIFY(app.isShown(app.item(QStringLiteral("assetsBackpackRetry"))));
        // The hint appears without asking the service; a request sent first would be counted here.
        QCOMPARE(KelvuTest::api().requestCount(backpackPath), 0);
        QVERIFY(app.screenshot(QStringLiteral("assets_signed_out")));
    }

    // Opening checks the session again and loads the backpack; each item shows its tag's icon and the tag
    // where the description is empty.
    void balanceAndItems()
    {
        auto &api = KelvuTest::api();
        QVERIFY(app.signIn());
        const int checks = api.requestCount(userInfoPath);
        // Held before the page opens, so the loading indicator stays up until the release below.
        // An immediate answer could replace it before the test looked.
        api.holdReplies(backpackPath);
        QVERIFY(open());
        QVERIFY(app.waitFor([&] { return app.isShown(app.item(QStringLiteral("assetsBackpackLoading"))); }));
        QVERIFY(api.waitForRequests(userInfoPath, checks + 1));
        api.releaseAllHeld(backpackPath);
        QVERIFY(app.waitFor([&] { return rows().size() == 4; }));
        QCOMPARE(coins(), QStringLiteral("128.5"));
        QVERIFY(app.itemWithText(QStringLiteral("×2")));
        QVERIFY(app.itemWithText(QStringLiteral("avatar_frame")));
        QStringList icons;
        for (QQuickItem *icon : app.items(QStringLiteral("assetsBackpackIcon")))
            icons.append(icon->property("source").toUrl().fileName());
        // Only file names are compared, in row order. The first two icons belong to resign_card
        // and change_name_card; the other two items have no icon of their own and get the box.
        QCOMPARE(icons, (QStringList{"event_repeat.svg", "badge.svg", "box.svg", "box.svg"}));
        QVERIFY(app.screenshot(QStringLiteral("assets_items")));
        app.setDarkTheme(true);
        QVERIFY(app.screenshot(QStringLiteral("assets_items_dark")));
    }

    // A failure shows with "重试" only while nothing is held; an empty backpack says so.
    void failureAndEmpty()
    {
        auto &api = KelvuTest::api();
        QVERIFY(app.signIn());
        api.setReply(backpackPath, FakeReply::failure(500, QStringLiteral("背包服务繁忙")));
        QVERIFY(open());
        QVERIFY(app.waitForText(QStringLiteral("背包服务繁忙")));
        QVERIFY(app.screenshot(QStringLiteral("assets_failed")));
        // Has to replace the failure before the tap, because the tap sends the next request.
        api.setReply(backpackPath, FakeReply::envelope(Json{{"list", Json::array()}}));
        QVERIFY(app.tap(QStringLiteral("assetsBackpackRetry")));
        QVERIFY(app.waitForText(QStringLiteral("背包里还没有道具")));

        // Back to the service's own four items. The page is closed and opened again to make it
        // load them.
        api.clearReply(backpackPath);
        Navigator::instance()->pop();
        QVERIFY(app.waitForTransitions());
        QVERIFY(open());
        QVERIFY(app.waitFor([&] { return rows().size() == 4; }));
        // Items held: a failed reload leaves them on screen without the error.
        api.setReply(backpackPath, FakeReply::failure(500, QStringLiteral("背包服务繁忙")));
        // A failed reload changes nothing visible that could be waited for. The test therefore
        // waits until the count passes this number and then lets the page settle; checking sooner
        // could pass before the failure had arrived.
        const int asked = api.requestCount(backpackPath);
        Navigator::instance()->pop();
        QVERIFY(app.waitForTransitions());
        QVERIFY(open());
        QVERIFY(api.waitForRequests(backpackPath, asked + 1));
        QVERIFY(app.settle());
        QCOMPARE(rows().size(), 4);
        QVERIFY(!app.isShown(app.item(QStringLiteral("assetsBackpackError"))));
    }
};

KELVU_GUI_TEST_MAIN(TestAssetsView)
#include "tst_assets_view.moc"
