/*
 * Pushes the sign-in page or the ranking page in a running app window, taps and reads its items by
 * object name, and checks both what is drawn and which requests reached the fake service. A case
 * that needs special answers sets them before it calls open, since the page asks while it is
 * opening. open moves the clock before the push, so the calendar is built for the chosen day. One
 * PageFixture and one fake service serve the whole class, and cleanup takes the replies back
 * between cases.
 */
#include "core/navigation/navigator.h"
#include "fake_service/fake_service.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QtTest>

namespace {

// These strings key the prepared replies as well as the request counts. cleanup names the same
// five, so a path added here whose reply a case sets has to go into that loop too.
const QString signPath = QStringLiteral("/v1/sign/sign");
const QString signListPath = QStringLiteral("/v1/sign/sign_list");
const QString signAgainPath = QStringLiteral("/v1/sign/sign_again");
const QString rankPath = QStringLiteral("/v1/sign/sign_rank_today");
const QString awardsPath = QStringLiteral("/v1/sign/accumulated_awards");

// This month's record: flags indexed by day (index 0 stands for no day).
FakeReply month(const QList<int> &days, qint64 allTimes)
{
    // Thirty-two flags, so that a day number is its own index: days 1 and 3 give 0, 1, 0, 1 and
    // then zeros up to index 31. A day outside 0 to 31 would add to month_times without setting a
    // flag.
    Json flags = Json::array();
    for (int day = 0; day <= 31; ++day)
        flags.push_back(days.contains(day) ? 1 : 0);
    return FakeReply::envelope(Json{{"list", flags}, {"month_times", days.size()}, {"all_times", allTimes}});
}

// The days from 1 to through, without the exceptions: firstDays(14, {4, 9}) gives 1 to 3, 5 to 8
// and 10 to 14, twelve days. A through below 1 gives an empty list.
QList<int> firstDays(int through, QList<int> except = {})
{
    QList<int> days;
    for (int day = 1; day <= through; ++day) {
        if (!except.contains(day))
            days.append(day);
    }
    return days;
}

} // namespace

// The sign-in page and today's ranking on the real root view against the demo's sign-in service, on the
// 15th of a December whose first day is a Tuesday.
class TestSignView : public QObject
{
    Q_OBJECT
    PageFixture app;

    QVariantMap withController()
    {
        return {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())}};
    }
    bool open(const QString &name = QStringLiteral("SignPage"))
    {
        // The clock has to stand on the 15th before the push, as the calendar takes today, missed
        // days and later days from it. The page name is compared first, so a page that did not
        // open fails without waiting for transitions.
        app.clock().set(QDateTime(QDate(2026, 12, 15), QTime(9, 30)).toMSecsSinceEpoch());
        Navigator::instance()->push(name, withController());
        return app.topPageName() == name && app.waitForTransitions();
    }
    // The day cell of the calendar shown.
    QQuickItem *dayCell(int day) const
    {
        // Only a cell on screen counts, and nullptr comes back when none shows that day. The
        // callers use the result unchecked, so they may ask only for days of the shown month. Look
        // the cell up again after a reload, as its modelData is read at the moment of the call.
        for (QQuickItem *cell : app.items(QStringLiteral("signDay"))) {
            if (app.isShown(cell) && cell->property("modelData").toMap().value("day").toInt() == day)
                return cell;
        }
        return nullptr;
    }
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
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup()
    {
        // Qt Test calls this after a case that stopped at a failed check as well, so a prepared
        // reply does not leak into the next case.
        for (const QString &path : {signPath, signListPath, signAgainPath, rankPath, awardsPath})
            KelvuTest::api().clearReply(path);
        app.finishTest();
    }

    // Signed out: no month is asked for, the figures show "—" and the button asks to log in first.
    void signedOut()
    {
        auto &api = KelvuTest::api();
        QVERIFY(open());
        QVERIFY(api.waitForRequests(rankPath, 1));
        QVERIFY(app.waitFor([&] { return shown(QStringLiteral("signRankRow")).size() == 3; }));
        QVERIFY(app.waitFor([&] { return !shown(QStringLiteral("signAwardRow")).isEmpty(); }));
        // Counted only after the ranking and the awards are drawn: by then the page has sent its
        // opening requests, so the zero is not merely read too early.
        QCOMPARE(api.requestCount(signListPath), 0);
        QCOMPARE(app.items(QStringLiteral("signFigure")).at(0)->property("text").toString(), QStringLiteral("—"));
        QCOMPARE(app.items(QStringLiteral("signFigure")).at(1)->property("text").toString(), QStringLiteral("—"));
        QVERIFY(app.itemWithText(QStringLiteral("2026 年 12 月")));
        QVERIFY(!dayCell(3)->property("modelData").toMap().value("signed").toBool());
        QVERIFY(app.screenshot(QStringLiteral("sign_signed_out")));

        QVERIFY(app.tap(QStringLiteral("signButton")));
        QVERIFY(app.waitFor([&] { return app.notices() == QStringList{QStringLiteral("请先登录后再签到")}; }));
        QCOMPARE(api.requestCount(signPath), 0);
    }

    // Signing in turns the button into "今日已签到"; a tap on a missed day makes it up behind the dialog.
    void signInAndMakeUp()
    {
        auto &api = KelvuTest::api();
        QVERIFY(app.signIn());
        // Three months are queued for three loads and taken in order: 12 signed days on opening,
        // 13 once day 15 is signed, 14 once day 4 is made up. The totals 140 and 141 show below
        // which of them the page holds.
        api.enqueueReply(signListPath, month(firstDays(14, {4, 9}), 140));
        api.enqueueReply(signListPath, month(firstDays(15, {4, 9}), 141));
        api.enqueueReply(signListPath, month(firstDays(15, {9}), 142));
        api.enqueueReply(signPath, FakeReply::envelope(nullptr, 1, QStringLiteral("签到成功，经验 +5")));
        QVERIFY(open());
        QVERIFY(app.waitForText(QStringLiteral("140")));
        QVERIFY(app.itemWithText(QStringLiteral("立即签到")));
        QVERIFY(dayCell(3)->property("modelData").toMap().value("signed").toBool());
        QVERIFY(dayCell(4)->property("modelData").toMap().value("tappable").toBool());
        QVERIFY(dayCell(15)->property("modelData").toMap().value("today").toBool());
        QVERIFY(!dayCell(16)->property("modelData").toMap().value("tappable").toBool());
        QVERIFY(app.waitFor([&] { return shown(QStringLiteral("signAwardReached")).size() == 2; }));

        QVERIFY(app.tap(QStringLiteral("signButton")));
        QVERIFY(app.waitForText(QStringLiteral("今日已签到")));
        QVERIFY(app.notices().contains(QStringLiteral("签到成功，经验 +5")));
        QVERIFY(!app.item(QStringLiteral("signButton"))->isEnabled());
        // 141 stands only in the second queued month, so seeing it proves that signing in loaded
        // the record again.
        QVERIFY(app.waitForText(QStringLiteral("141")));
        QVERIFY(app.screenshot(QStringLiteral("sign_portrait")));

        // A signed day and a later day open nothing.
        QVERIFY(app.tap(dayCell(3)));
        QVERIFY(app.tap(dayCell(20)));
        QVERIFY(app.settle());
        QVERIFY(app.topPageName() == QStringLiteral("SignPage"));

        QVERIFY(app.tap(dayCell(4)));
        QVERIFY(app.waitForText(QStringLiteral("将使用一张补签卡补签本月 4 日，确定吗？")));
        QVERIFY(app.screenshot(QStringLiteral("sign_make_up_dialog")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("补签成功")); }));
        QCOMPARE(api.lastRequest(signAgainPath).body, QByteArray("{\"day\":4}"));
        QVERIFY(app.waitFor([&] { return dayCell(4)->property("modelData").toMap().value("signed").toBool(); }));
    }

    // Wider than tall, the calendar stands alone at the right, 42% of the width within 300..460.
    void landscape()
    {
        QVERIFY(app.signIn());
        KelvuTest::api().setReply(signListPath, month(firstDays(14, {4, 9}), 140));
        QVERIFY(app.resize(QSize(1280, 720)));
        QVERIFY(open());
        QVERIFY(app.waitForText(QStringLiteral("140")));
        QQuickItem *column = app.item(QStringLiteral("signCalendarColumn"));
        QVERIFY(app.isShown(column));
        // 42% of 1280 is 537.6, above the upper limit, hence 460. Further down, 900 gives 378,
        // inside the limits, and 640 gives 268.8, which is raised to 300.
        QCOMPARE(column->width(), 460.0);
        QCOMPARE(shown(QStringLiteral("signCalendar")).size(), 1);
        QVERIFY(app.waitFor([&] { return shown(QStringLiteral("signRankRow")).size() == 3; }));
        QVERIFY(app.screenshot(QStringLiteral("sign_landscape")));

        QVERIFY(app.resize(QSize(900, 700)));
        QCOMPARE(column->width(), 378.0);
        QVERIFY(app.resize(QSize(640, 480)));
        QCOMPARE(column->width(), 300.0);
    }

    // Without awards the card says so; a failed month shows its error under the status card.
    void missingAwardsAndAFailedMonth()
    {
        QVERIFY(app.signIn());
        // Three different gaps on one page: awards as an empty object, a failing month and an
        // empty ranking. The messages are waited for one by one because the replies may arrive in
        // any order.
        KelvuTest::api().setReply(awardsPath, FakeReply::envelope(Json::object()));
        KelvuTest::api().setReply(signListPath, FakeReply::failure(500, QStringLiteral("签到记录繁忙")));
        KelvuTest::api().setReply(rankPath, FakeReply::envelope(Json::array()));
        QVERIFY(open());
        QVERIFY(app.waitForText(QStringLiteral("签到记录繁忙")));
        QVERIFY(app.waitForText(QStringLiteral("奖励配置暂未加载")));
        QVERIFY(app.waitForText(QStringLiteral("今天还没有人签到")));
        QVERIFY(app.screenshot(QStringLiteral("sign_failed_month")));
    }

    // The full ranking: every entry on its card, a pull asks again, a tap opens the member.
    void rankPage()
    {
        auto &api = KelvuTest::api();
        QVERIFY(open());
        QVERIFY(app.waitFor([&] { return shown(QStringLiteral("signRankRow")).size() == 3; }));
        QVERIFY(app.tap(QStringLiteral("signFullRank")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("SignRankPage"); }));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.waitFor([&] { return shown(QStringLiteral("signRankRow")).size() == 6; }));
        QVERIFY(app.itemWithText(QStringLiteral("橘子海")));
        QVERIFY(app.screenshot(QStringLiteral("sign_rank")));

        // Read after the page has loaded, so that the next request counted is the pull's.
        const int asked = api.requestCount(rankPath);
        QVERIFY(app.pull(app.item(QStringLiteral("signRankList"))));
        QVERIFY(api.waitForRequests(rankPath, asked + 1));

        QVERIFY(app.tap(shown(QStringLiteral("signRankRow")).at(1)));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("UserProfilePage"); }));
        QCOMPARE(app.topPageArguments().value(QStringLiteral("userId")).toLongLong(), 10006);
    }

    // Empty, failed with nothing held, then filled: each pull asks again; landscape keeps the list 760 wide.
    void rankPageLandscapeEmptyAndFailed()
    {
        auto &api = KelvuTest::api();
        api.setReply(rankPath, FakeReply::envelope(Json::array()));
        QVERIFY(app.resize(QSize(1280, 720)));
        QVERIFY(open(QStringLiteral("SignRankPage")));
        QVERIFY(app.waitForText(QStringLiteral("今天还没有人签到")));
        QQuickItem *list = app.item(QStringLiteral("signRankList"));
        api.setReply(rankPath, FakeReply::failure(500, QStringLiteral("排行暂时不可用")));
        QVERIFY(app.pull(list));
        QVERIFY(app.waitForText(QStringLiteral("排行暂时不可用")));
        // Dropping the failure brings back the service's own ranking, whose six rows the last pull
        // has to show.
        api.clearReply(rankPath);
        // The failure shows a moment before the pull lets go of its refresh; a pull before that is no pull.
        QVERIFY(app.waitFor([&] { return !app.item(QStringLiteral("signRankPull"))->property("refreshing").toBool(); }));
        QVERIFY(app.pull(list));
        QVERIFY(app.waitFor([&] { return shown(QStringLiteral("signRankRow")).size() == 6; }));
        QCOMPARE(app.item(QStringLiteral("signRankPull"))->width(), 760.0);
        QVERIFY(app.screenshot(QStringLiteral("sign_rank_landscape")));
    }
};

KELVU_GUI_TEST_MAIN(TestSignView)
#include "tst_sign_view.moc"
