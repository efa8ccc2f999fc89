/*
 * Checks the state object behind the assets page without showing any page: how a balance becomes
 * text, how an item's tag picks an icon, and how backpack replies turn into a body name and rows.
 * The text and icon functions are static and run over data tables. The other tests bind an
 * AssetsPageState to a fixture's controller and steer it through the shared fake service. A reply
 * has to be set before the load that is meant to receive it.
 */
#include "app/controller/controller_fixture.h"
#include "features/user/assets_page_state.h"

#include <QtTest>
#include <cmath>

using namespace ControllerTest;

// Lets an optional double be a column of test data, which QTest stores and fetches by meta type.
Q_DECLARE_METATYPE(std::optional<double>)

// The assets page's rules: the balance text, the icon of each tag, and which body the backpack shows.
class TestAssetsPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before every test function and every data row. The last test expects a
    // backpack request count of zero, although an earlier one has already loaded the backpack.
    void init()
    {
        resetServices();
        installTokenCheck(KelvuTest::api());
    }

    void formatCoin_data()
    {
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << std::optional<double>() << QStringLiteral("—");
        QTest::newRow("zero") << std::optional<double>(0.0) << QStringLiteral("0");
        QTest::newRow("a whole number written with a point") << std::optional<double>(12.0) << QStringLiteral("12");
        QTest::newRow("a half") << std::optional<double>(12.5) << QStringLiteral("12.5");
        QTest::newRow("two places") << std::optional<double>(3.75) << QStringLiteral("3.75");
        // Six significant digits in the general number format would give 1e+15 here.
        QTest::newRow("large, never an exponent") << std::optional<double>(1e15) << QStringLiteral("1000000000000000");
        QTest::newRow("negative") << std::optional<double>(-2.0) << QStringLiteral("-2");
        // In doubles the sum lies just above 0.3. It takes all 17 digits to read the same value
        // back, so rounding to a few places would fail this row.
        QTest::newRow("shortest round trip") << std::optional<double>(0.1 + 0.2) << QStringLiteral("0.30000000000000004");
        // This optional does hold a value, so testing for an empty optional is not enough to get
        // the dash.
        QTest::newRow("not a number") << std::optional<double>(std::nan("")) << QStringLiteral("—");
    }
    void formatCoin()
    {
        QFETCH(std::optional<double>, value);
        QFETCH(QString, text);
        QCOMPARE(AssetsPageState::formatCoin(value), text);
    }

    // Two tags have an icon of their own; an unknown tag and an empty one both fall back to the
    // box.
    void icons_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("icon");
        QTest::newRow("name card") << "change_name_card" << "badge";
        QTest::newRow("make-up card") << "resign_card" << "event_repeat";
        QTest::newRow("anything else") << "exp" << "box";
        QTest::newRow("no tag") << "" << "box";
    }
    void icons()
    {
        QFETCH(QString, tag);
        QFETCH(QString, icon);
        QCOMPARE(AssetsPageState::iconOf(tag), icon);
    }

    // Signed out: the login hint and "—"; signed in: the items, and on a later failure they stay.
    void backpackBodies()
    {
        Fixture f;
        f.initialize();
        AssetsPageState state;
        state.setController(f.controller.get());
        KELVU_AWAIT(f.controller->loadBackpack());
        QCOMPARE(state.backpackBody(), QStringLiteral("error"));
        QCOMPARE(state.backpackError(), QStringLiteral("登录后可查看背包道具"));
        QCOMPARE(state.coinText(), QStringLiteral("—"));

        f.signIn(QStringLiteral("A"), 7);
        const QString path = QStringLiteral("/v1/user/get_user_backpack");
        auto &api = KelvuTest::api();
        api.setReply(path, FakeReply::envelope(Json{{"list", Json::array()}}));
        KELVU_AWAIT(f.controller->loadBackpack());
        QCOMPARE(state.backpackBody(), QStringLiteral("empty"));

        // Two entries go in and one row comes out, because the entry with id 0 is dropped. The
        // first has no description, so its subtitle falls back to the tag.
        api.setReply(path, FakeReply::envelope(Json{{"list", Json::array({Json{{"id", 3}, {"name", "补签卡"}, {"tag", "resign_card"}, {"count", 2}},
                                                                        Json{{"id", 0}, {"name", "幽灵"}, {"count", 1}}})}}));
        KELVU_AWAIT(f.controller->loadBackpack());
        QCOMPARE(state.backpackBody(), QStringLiteral("items"));
        const QVariantList rows = state.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).toMap().value("subtitle").toString(), QStringLiteral("resign_card"));
        QCOMPARE(rows.at(0).toMap().value("countText").toString(), QStringLiteral("×2"));
        QCOMPARE(rows.at(0).toMap().value("icon").toString(), QStringLiteral("event_repeat"));

        // The same failure with no items held would change the body; here the row from the last
        // good load keeps it at "items".
        api.setReply(path, FakeReply::failure(500, QStringLiteral("背包服务繁忙")));
        KELVU_AWAIT(f.controller->loadBackpack());
        QCOMPARE(state.backpackBody(), QStringLiteral("items"));
    }

    // The loads wait for the first frame, and a page gone by then starts none.
    void startWaitsAndAClosedPageStartsNothing()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        auto &api = KelvuTest::api();
        const QString path = QStringLiteral("/v1/user/get_user_backpack");
        // Created on the heap so that it can be destroyed right after start(), before the event
        // loop has run the postponed load.
        auto *state = new AssetsPageState;
        state->setController(f.controller.get());
        state->start();
        delete state;

        AssetsPageState shown;
        shown.setController(f.controller.get());
        // Taken as a baseline, so the check below counts what start() adds and not what came
        // before it.
        const int checks = api.requestCount(userInfoPath);
        shown.start();
        // start() has returned but nothing is sent yet; the request goes out once the waits below
        // let the event loop run.
        QCOMPARE(api.requestCount(path), 0);
        QVERIFY(api.waitForRequests(path, 1));
        QVERIFY(api.waitForRequests(userInfoPath, checks + 1));
        // The shown page's own list, asked for after the closed page's start, is the only one.
        QCOMPARE(api.requestCount(path), 1);
    }
};

KELVU_TEST_MAIN(TestAssetsPageState)
#include "tst_assets_page_state.moc"
