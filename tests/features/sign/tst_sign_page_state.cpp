/*
 * Tests the sign-in page without any QML: first the pure functions of SignBoard that turn data
 * into calendar cells, award rows and rank rows, then SignPageState on top of a real controller
 * and the fake service. Init resets the services and scripts default replies, and each test then
 * builds its own Fixture and state and overrides the replies it needs. Results are read from three
 * places: the state's properties, the request counts of the fake and the history of NoticeHost.
 * Dialogs go to a recording page stack, where a prepared answer stands in for the user.
 */
#include "app/controller/controller_fixture.h"
#include "app/shell/notice_host.h"
#include "core/navigation/navigator.h"
#include "features/download/dialog_answers.h"
#include "features/sign/sign_board.h"
#include "features/sign/sign_page_state.h"
#include "support/fakes/recording_page_stack.h"

#include <QtTest>

using namespace ControllerTest;

// Lets a scripted reply travel in a QVariant, which addColumn and QFETCH need. It has to stand at
// global scope and ahead of the first use.
Q_DECLARE_METATYPE(FakeReply)

namespace {

const QString signPath = QStringLiteral("/v1/sign/sign");
const QString signListPath = QStringLiteral("/v1/sign/sign_list");
const QString signAgainPath = QStringLiteral("/v1/sign/sign_again");
const QString rankPath = QStringLiteral("/v1/sign/sign_rank_today");
const QString awardsPath = QStringLiteral("/v1/sign/accumulated_awards");

// "1 3 5" as day numbers.
QList<int> daysOf(const QString &text)
{
    // Empty parts are skipped, so an empty text gives an empty list; without that it would give
    // one day numbered 0.
    QList<int> days;
    for (const QString &day : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        days.append(day.toInt());
    return days;
}

// The days of a calendar that a tap can make up, as "1 3 5".
QString tappableDays(const SignBoard::Calendar &calendar)
{
    // Returned as text so that a row of the data table can state the days plainly and a failed
    // comparison prints both lists.
    QStringList days;
    for (const SignBoard::DayCell &cell : calendar.days) {
        if (cell.tappable)
            days.append(QString::number(cell.day));
    }
    return days.join(QLatin1Char(' '));
}

// Gives 0 when no cell is marked as today. Days start at 1, so 0 cannot be mistaken for one.
int todayCell(const SignBoard::Calendar &calendar)
{
    for (const SignBoard::DayCell &cell : calendar.days) {
        if (cell.isToday)
            return cell.day;
    }
    return 0;
}

// Just the id and the name have to be given; the other values default to no name colour and a
// count of 1.
SignRankEntry entry(qint64 id, const QString &name, const QString &color = QString(), qint64 count = 1)
{
    SignRankEntry::Fields fields;
    fields.userId = id;
    fields.name = name;
    fields.nameColor = color;
    fields.count = count;
    return SignRankEntry(fields);
}

// Builds a rank list in the service's form: the first entry has id 101 and 49 days, the fifth id
// 105 and 45. The ids stay above zero, since a row with id 0 cannot be tapped.
Json rankOf(int count)
{
    Json list = Json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back(Json{{"user", Json{{"id", 100 + i}, {"name", JsonText::toStd(QStringLiteral("会员%1").arg(i))}}},
                            {"count", 50 - i}});
    return list;
}

} // namespace

// The sign-in page's state over the controller and the fake service: the calendar, awards and rank rows,
// the sign-in with its notices, and the make-up behind its dialog.
class TestSignPageState : public QObject
{
    Q_OBJECT
    RecordingPageStack stack;
    // Holds on to the stack, so it must be declared after it: members are constructed in the order
    // of their declaration.
    DialogAnswers dialogs{stack};

    QStringList notices() const { return NoticeHost::instance()->history(); }

private Q_SLOTS:
    // Runs before each test and data row. The default replies are set after the reset, and the
    // notice history is cleared last so that a test sees just the notices it caused itself.
    void init()
    {
        resetServices();
        installTokenCheck(KelvuTest::api());
        KelvuTest::api().setReply(signPath, FakeReply::envelope(nullptr, 1, QStringLiteral("签到成功")));
        KelvuTest::api().setReply(signListPath, FakeReply::envelope(Json{{"list", Json::array()}}));
        Navigator::instance()->attach(&stack, &stack.root);
        NoticeHost::instance()->clearHistory();
    }
    void cleanup()
    {
        // The answering stops before the pages are popped, and the navigator returns to its root
        // while the stack is still attached. The recorded sheets are cleared because makeUp
        // expects to find exactly one.
        dialogs.stop();
        Navigator::instance()->popToRoot();
        Navigator::instance()->detach(&stack);
        stack.sheets.clear();
        stack.pushes.clear();
    }

    // Weeks start on Monday, so the blanks are the first day's weekday less one: 1 September 2024
    // is a Sunday and has six, 1 February 2024 a Thursday and has three.
    void calendar_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("signedDays");
        QTest::addColumn<int>("blanks");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("todayDay");
        QTest::addColumn<QString>("tappable");

        QTest::newRow("begins on a Monday") << QDate(2024, 1, 1) << QDate(2024, 1, 1) << "" << 0 << 31 << 1 << "";
        QTest::newRow("begins on a Sunday") << QDate(2024, 9, 1) << QDate(2024, 9, 10) << "" << 6 << 30 << 10
                                            << "1 2 3 4 5 6 7 8 9";
        QTest::newRow("leap February") << QDate(2024, 2, 1) << QDate(2024, 2, 29) << "1 2 3" << 3 << 29 << 29
                                       << "4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28";
        QTest::newRow("common February") << QDate(2023, 2, 1) << QDate(2023, 2, 3) << "" << 2 << 28 << 3 << "1 2";
        QTest::newRow("the first: nothing to make up")
            << QDate(2026, 12, 1) << QDate(2026, 12, 1) << "" << 1 << 31 << 1 << "";
        // Of the days before the 15th, the signed 2, 5 and 14 drop out. Today and the days after
        // it cannot be made up either, signed or not.
        QTest::newRow("the 15th: unsigned earlier days only")
            << QDate(2026, 12, 1) << QDate(2026, 12, 15) << "2 5 14 15 16" << 1 << 31 << 15
            << "1 3 4 6 7 8 9 10 11 12 13";
        // With today in December, the November calendar has no cell for it; todayCell then returns
        // the 0 expected here.
        QTest::newRow("another month: no today, nothing tappable")
            << QDate(2026, 11, 1) << QDate(2026, 12, 15) << "" << 6 << 30 << 0 << "";
    }
    void calendar()
    {
        QFETCH(QDate, month);
        QFETCH(QDate, today);
        QFETCH(QString, signedDays);
        QFETCH(int, blanks);
        QFETCH(int, cells);
        QFETCH(int, todayDay);
        QFETCH(QString, tappable);

        const SignBoard::Calendar shown = SignBoard::calendar(month, today, daysOf(signedDays));
        QCOMPARE(shown.leadingBlanks, blanks);
        QCOMPARE(shown.days.size(), cells);
        QCOMPARE(shown.days.constFirst().day, 1);
        QCOMPARE(shown.days.constLast().day, cells);
        // Today's cell and the tappable days are worked out again from the cells, so a wrong mark
        // on any single day shows up.
        QCOMPARE(todayCell(shown), todayDay);
        QCOMPARE(tappableDays(shown), tappable);
        for (const SignBoard::DayCell &cell : shown.days)
            QCOMPARE(cell.isSigned, daysOf(signedDays).contains(cell.day));
    }

    // Sorted by days whatever the service's order; one check at 7 with 7 sign-ins.
    void awardRows()
    {
        // The table is given with 30 before 7, so rows in rising order show that the order of the
        // input does not matter.
        SignAwardTable awards{{30, {SignAward(QStringLiteral("头像框")), SignAward(QStringLiteral("硬币 ×5"))}},
                              {7, {SignAward(QStringLiteral("经验 +20"))}}};
        const QList<SignBoard::AwardRow> rows = SignBoard::awardRows(awards, 7);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).label, QStringLiteral("累计 7 天"));
        QCOMPARE(rows.at(0).text, QStringLiteral("经验 +20"));
        // The threshold is inclusive: 7 sign-ins reach the award for 7 days and not the one for
        // 30.
        QVERIFY(rows.at(0).reached);
        QCOMPARE(rows.at(1).label, QStringLiteral("累计 30 天"));
        QCOMPARE(rows.at(1).text, QStringLiteral("头像框 + 硬币 ×5"));
        QVERIFY(!rows.at(1).reached);
        QVERIFY(SignBoard::awardRows({}, 100).isEmpty());
    }

    void rankRows()
    {
        // Five entries with a limit of 3, so the last two must be cut. The third has id 0, which
        // makes its row impossible to tap.
        const QVariantList rows = SignBoard::rankRows(
            {entry(1, QStringLiteral("甲"), QStringLiteral("red"), 12), entry(2, QStringLiteral("乙"), QStringLiteral("orange")),
             entry(0, QStringLiteral("丙")), entry(4, QString()), entry(5, QStringLiteral("戊"))},
            3);
        QCOMPARE(rows.size(), 3);
        const QVariantMap first = rows.at(0).toMap();
        QCOMPARE(first.value("rank").toInt(), 1);
        QCOMPARE(first.value("rankColor").toString(), QStringLiteral("#e6a23c"));
        QCOMPARE(first.value("nameColor").toString(), QStringLiteral("#e04f4f"));
        QCOMPARE(first.value("countText").toString(), QStringLiteral("12 天"));
        QVERIFY(first.value("tappable").toBool());
        QCOMPARE(rows.at(1).toMap().value("rankColor").toString(), QStringLiteral("#9aa0a8"));
        // A colour name that is not translated gives an empty string and not the name itself;
        // "red" above becomes a hex value.
        QCOMPARE(rows.at(1).toMap().value("nameColor").toString(), QString());
        QCOMPARE(rows.at(2).toMap().value("rankColor").toString(), QStringLiteral("#d29062"));
        QVERIFY(!rows.at(2).toMap().value("tappable").toBool());

        // Without a limit, all four entries are returned. The first three ranks have a colour of
        // their own, so the fourth comes back with none.
        const QVariantList all = SignBoard::rankRows({entry(1, {}), entry(2, {}), entry(3, {}), entry(4, {})});
        QCOMPARE(all.size(), 4);
        QCOMPARE(all.at(3).toMap().value("rankColor").toString(), QString());
    }

    // Signed out: the rank and awards load, the month does not; the figures show "—" and a tap asks to log in.
    void signedOut()
    {
        Fixture f;
        f.initialize();
        SignPageState state;
        state.setController(f.controller.get());
        state.start();
        // Waiting for the two requests that must come gives the third its chance; a zero count for
        // the month straight after start() would prove little.
        QVERIFY(KelvuTest::api().waitForRequests(rankPath, 1));
        QVERIFY(KelvuTest::api().waitForRequests(awardsPath, 1));
        QCOMPARE(KelvuTest::api().requestCount(signListPath), 0);
        QCOMPARE(state.monthTimesText(), QStringLiteral("—"));
        QCOMPARE(state.allTimesText(), QStringLiteral("—"));
        // The button stays enabled while signed out, because the tap is what leads to the request
        // to log in.
        QVERIFY(state.canSign());

        KELVU_AWAIT(state.sign());
        QCOMPARE(notices(), QStringList{QStringLiteral("请先登录后再签到")});
        QCOMPARE(KelvuTest::api().requestCount(signPath), 0);
    }

    void signNotices_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::newRow("the service's text") << FakeReply::envelope(nullptr, 1, QStringLiteral("签到成功啦"))
                                            << QStringLiteral("签到成功啦");
        // An empty message and a missing one both fall back to the page's own text; a refusal
        // keeps the service's reason behind a prefix.
        QTest::newRow("an empty text") << FakeReply::envelope(nullptr, 1, QString()) << QStringLiteral("签到成功");
        QTest::newRow("no text") << FakeReply::json(Json{{"code", 1}}) << QStringLiteral("签到成功");
        QTest::newRow("a refusal") << FakeReply::failure(0, QStringLiteral("今天已经签到过了"))
                                   << QStringLiteral("签到失败：今天已经签到过了");
    }
    void signNotices()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        SignPageState state;
        state.setController(f.controller.get());
        // Queued for the next sign request, ahead of the default that init set.
        KelvuTest::api().enqueueReply(signPath, reply);
        KelvuTest::api().setReply(signListPath, FakeReply::envelope(Json{{"list", Json::array({0, 1})}, {"month_times", 1}, {"all_times", 9}}));
        // Counted as a difference, since signing in through the fixture may already have sent a
        // sign request of its own.
        const int before = KelvuTest::api().requestCount(signPath);
        KELVU_AWAIT(state.sign());
        QCOMPARE(notices(), QStringList{notice});
        QCOMPARE(KelvuTest::api().requestCount(signPath), before + 1);
    }

    // A sign-in already running (the automatic one) makes a tap send and say nothing.
    void aTapWhileSigningDoesNothing()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        SignPageState state;
        state.setController(f.controller.get());
        auto &api = KelvuTest::api();
        // Holding the reply keeps the controller's own sign-in running, so the state must report
        // it as signing although the page did not start it.
        api.holdReplies(signPath);
        const int before = api.requestCount(signPath);
        auto automatic = f.controller->sign();
        QVERIFY(api.waitForRequests(signPath, before + 1));
        QVERIFY(state.signing());
        QVERIFY(!state.canSign());
        // This has to finish while the first reply is still held: the state returns early and does
        // not queue behind the running request.
        KELVU_AWAIT(state.sign());
        QCOMPARE(api.requestCount(signPath), before + 1);
        QVERIFY(notices().isEmpty());
        api.releaseAllHeld(signPath);
        KELVU_AWAIT(std::move(automatic));
        // Checked again after the release, because the automatic sign-in must not raise a notice
        // on the page when it succeeds either.
        QVERIFY(notices().isEmpty());
    }

    // Today signed, the button is off; the figures and calendar follow the month the controller holds.
    void figuresFollowTheMonth()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        SignPageState state;
        state.setController(f.controller.get());
        // The fixture's day is 2024-05-06.
        KelvuTest::api().setReply(signListPath, FakeReply::envelope(Json{{"list", Json::array({0, 1, 0, 0, 0, 0, 1})},
                                                                         {"month_times", 2}, {"all_times", 30}}));
        // The spy is connected before the load, so the change signal that the new month causes is
        // not missed.
        QSignalSpy changes(&state, &SignPageState::changed);
        KELVU_AWAIT(f.controller->loadSignInfo());
        QVERIFY(!changes.isEmpty());
        QCOMPARE(state.monthTimesText(), QStringLiteral("2"));
        QCOMPARE(state.allTimesText(), QStringLiteral("30"));
        QVERIFY(state.signedToday());
        QVERIFY(!state.canSign());
        QCOMPARE(state.monthTitle(), QStringLiteral("2024 年 5 月"));
        // 1 May 2024 is a Wednesday, so two blanks come before it.
        QCOMPARE(state.leadingBlanks(), 2);
        const QVariantList days = state.days();
        QCOMPARE(days.size(), 31);
        // The list is indexed by day number, with position 0 unused: ones at 1 and 6 mean the 1st
        // and the 6th are signed. The cells are counted from 0, so the 1st is at(0) and today, the
        // 6th, is at(5).
        QVERIFY(days.at(0).toMap().value("signed").toBool());
        QVERIFY(days.at(1).toMap().value("tappable").toBool());
        QVERIFY(days.at(5).toMap().value("today").toBool());

        // Past midnight the page's next rebuild shows the new day.
        f.clock.set(QDateTime(QDate(2024, 5, 7), QTime(0, 5)).toMSecsSinceEpoch());
        // Nothing is loaded again after the clock moves. Today is worked out when asked for, so
        // the 7th is unsigned and can be signed, while the 6th keeps its mark.
        QVERIFY(!state.signedToday());
        QVERIFY(state.canSign());
        QVERIFY(state.days().at(6).toMap().value("today").toBool());
        QVERIFY(state.days().at(5).toMap().value("signed").toBool());
    }

    void rankCardAndPage()
    {
        Fixture f;
        f.initialize();
        KelvuTest::api().setReply(rankPath, FakeReply::envelope(rankOf(5)));
        SignPageState card;
        card.setController(f.controller.get());
        SignPageState page;
        page.setController(f.controller.get());
        // The limit of -1 lifts the default of three rows, so two states over the same controller
        // show three and five of the same five entries.
        page.setRankLimit(-1);
        QCOMPARE(card.rankBody(), QStringLiteral("empty"));
        QCOMPARE(card.rankMessage(), QStringLiteral("今天还没有人签到"));
        KELVU_AWAIT(f.controller->loadSignRank());
        QCOMPARE(card.rankBody(), QStringLiteral("rows"));
        QCOMPARE(card.rankRows().size(), 3);
        QCOMPARE(page.rankRows().size(), 5);

        // The second load fails on purpose while five entries are held.
        KelvuTest::api().setReply(rankPath, FakeReply::failure(500, QStringLiteral("排行繁忙")));
        KELVU_AWAIT(f.controller->loadSignRank());
        // Entries held stay; the error shows only in place of an empty list.
        QCOMPARE(card.rankBody(), QStringLiteral("rows"));
    }

    void makeUp_data()
    {
        // A QVariant and not a bool, because a dismissed dialog gives an invalid value, which must
        // count as a no just like false.
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("reloaded");
        QTest::addColumn<QStringList>("shown");
        // The notice is the page's own text and not the service's "补签成功啦"; a sign-in, by contrast,
        // shows the service's words.
        QTest::newRow("confirmed") << QVariant(true) << FakeReply::envelope(nullptr, 1, QStringLiteral("补签成功啦"))
                                   << true << true << QStringList{QStringLiteral("补签成功")};
        // Sent and reloaded are separate columns for this case: the request goes out, but after a
        // refusal the month has not changed and is not fetched again.
        QTest::newRow("refused") << QVariant(true) << FakeReply::failure(0, QStringLiteral("没有补签卡"))
                                 << true << false << QStringList{QStringLiteral("补签失败：没有补签卡")};
        QTest::newRow("cancelled") << QVariant(false) << FakeReply::envelope(nullptr) << false << false
                                   << QStringList();
        QTest::newRow("dismissed") << QVariant() << FakeReply::envelope(nullptr) << false << false << QStringList();
    }
    void makeUp()
    {
        QFETCH(QVariant, answer);
        QFETCH(FakeReply, reply);
        QFETCH(bool, sent);
        QFETCH(bool, reloaded);
        QFETCH(QStringList, shown);
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        SignPageState state;
        state.setController(f.controller.get());
        auto &api = KelvuTest::api();
        api.enqueueReply(signAgainPath, reply);
        // The one at position 2 marks the 2nd as signed, which is the month the service would
        // report after the make-up.
        api.setReply(signListPath, FakeReply::envelope(Json{{"list", Json::array({0, 0, 1})}, {"month_times", 1}}));
        const int listsBefore = api.requestCount(signListPath);
        // The answer is prepared before the call, since signAgain waits for the dialog and could
        // not finish without one.
        dialogs.answerWith(answer);
        KELVU_AWAIT(state.signAgain(2));

        QCOMPARE(stack.sheets.size(), 1);
        // The dialog's texts are taken from the recorded sheet; the message must name the day
        // passed to signAgain, here the 2nd.
        const QVariantMap dialog = stack.sheets.constFirst().properties;
        QCOMPARE(dialog.value("title").toString(), QStringLiteral("补签确认"));
        QCOMPARE(dialog.value("message").toString(), QStringLiteral("将使用一张补签卡补签本月 2 日，确定吗？"));
        QCOMPARE(dialog.value("confirmText").toString(), QStringLiteral("补签"));
        QCOMPARE(api.requestCount(signAgainPath), sent ? 1 : 0);
        if (sent)
            QCOMPARE(api.lastRequest(signAgainPath).body, QByteArray("{\"day\":2}"));
        // A difference again, as signing in may have loaded the month already; a confirmed make-up
        // adds exactly one load.
        QCOMPARE(api.requestCount(signListPath) - listsBefore, reloaded ? 1 : 0);
        QCOMPARE(notices(), shown);
    }

    // A reply that arrives after the page went says nothing.
    void aClosedPageShowsNothing()
    {
        Fixture f;
        f.signIn(QStringLiteral("A"), 7);
        // Created on the heap so that it can be destroyed while its request is still waiting for a
        // reply.
        auto *state = new SignPageState;
        state->setController(f.controller.get());
        auto &api = KelvuTest::api();
        api.holdReplies(signPath);
        const int before = api.requestCount(signPath);
        auto running = state->sign();
        // The request has to be on its way before the state is deleted; otherwise the test would
        // cover a sign-in that never started.
        QVERIFY(api.waitForRequests(signPath, before + 1));
        delete state;
        api.releaseAllHeld(signPath);
        // The task outlives the state that began it and must still run to its end once the reply
        // is released, without raising a notice.
        KELVU_AWAIT(std::move(running));
        QVERIFY(notices().isEmpty());
    }
};

KELVU_TEST_MAIN(TestSignPageState)
#include "tst_sign_page_state.moc"
