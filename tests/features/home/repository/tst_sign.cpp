/*
 * Tests the sign-in calls of HomeRepository and the JSON readers behind them: SignInfo,
 * SignRankEntry and SignAward. The reader tests pass JSON straight to a static function. The
 * request tests queue a reply on the shared fake service, await a repository call, then compare
 * its result and the request the service recorded, so a reply has to be queued before the call it
 * answers. The last test instead installs routes that remember what was signed and walks through a
 * whole sign-in against them. Service and access token are set up again before each test, since
 * tests leave both changed.
 */
#include "core/network/kelvu_api_client.h"
#include "fake_service/fake_service.h"
#include "features/home/repository/home_repository.h"
#include "support/await_task.h"
#include "support/json_fixtures.h"
#include "support/test_main.h"

#include <QDate>

// Installs the routes that seededSignIn needs. The other tests queue their replies by hand.
void installSignRoutes(FakeService &api);

namespace {
using KelvuTest::parsed;

// "7:a,b|15:c": thresholds in table order, each with its awards' texts.
QString describe(const SignAwardTable &table)
{
    // Walks the table in its own order without sorting, so comparing the text also checks the
    // order of the tiers. An award with an empty text still leaves its comma, as in "7:a,,5", and
    // a tier without awards leaves "7:".
    QStringList tiers;
    for (const SignAwardTier &tier : table) {
        QStringList descs;
        for (const SignAward &award : tier.awards)
            descs.append(award.desc());
        tiers.append(QStringLiteral("%1:%2").arg(tier.times).arg(descs.join(u',')));
    }
    return tiers.join(u'|');
}
} // namespace

class TestSign : public QObject
{
    Q_OBJECT

    KelvuApiClient m_client;
    // Built from m_client and therefore declared after it. Both stay tied together: once
    // seededSignIn clears the token on m_client, the next repository call is refused with 401.
    HomeRepository m_repository{m_client};

    // Each operation with its result dropped, so failures can be checked in one table.
    QCoro::Task<> run(QString operation)
    {
        // The name is taken by value because the coroutine may suspend, and a reference could
        // outlive the string it refers to. An exception from the awaited call leaves through this
        // task and reaches KELVU_AWAIT_FAILURE. A name without a branch aborts the run instead of
        // passing unnoticed.
        if (operation == u"sign")
            co_await m_repository.sign();
        else if (operation == u"signList")
            co_await m_repository.signList();
        else if (operation == u"signAgain")
            co_await m_repository.signAgain(12);
        else if (operation == u"signRankToday")
            co_await m_repository.signRankToday();
        else if (operation == u"accumulatedAwards")
            co_await m_repository.accumulatedAwards();
        else
            qFatal("unknown operation");
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls this before every test function and every data row, so no row depends on
        // replies or requests of the one before. The token has to be set again too, as
        // seededSignIn ends with it cleared.
        KelvuTest::api().reset();
        m_client.setAccessToken(QStringLiteral("token-10001"));
    }

    // The list comes in two forms. With two or more elements that are all 0 or 1, it is a row of
    // flags whose index is the day; otherwise each element is a day itself, as a number, a text or
    // a date.
    void signDays_data()
    {
        QTest::addColumn<Json>("list");
        QTest::addColumn<QList<int>>("days");
        // The ones stand at index 1, 2 and 4, so those are the days.
        QTest::newRow("flag row") << parsed("[0, 1, 1, 0, 1]") << QList<int>{1, 2, 4};
        QTest::newRow("flags as texts with blanks") << parsed("['0', ' 1 ']") << QList<int>{1};
        // The leading 1 sits at index 0, which is no day, and is ignored; only index 2 counts.
        QTest::newRow("flags are never day numbers") << parsed("[1, 0, 1]") << QList<int>{2};
        QTest::newRow("flag row without a day") << parsed("[0, 0, 0]") << QList<int>{};
        // One element cannot be a row of flags (index 0 names no day): it is a day number.
        QTest::newRow("one element is a day") << parsed("[1]") << QList<int>{1};
        // Read as a day number, 0 lies outside the month and is dropped.
        QTest::newRow("one zero") << parsed("[0]") << QList<int>{};
        QTest::newRow("one text day") << parsed("['15']") << QList<int>{15};
        QTest::newRow("empty") << parsed("[]") << QList<int>{};
        QTest::newRow("not an array") << parsed("'1,2,3'") << QList<int>{};
        QTest::newRow("missing") << Json() << QList<int>{};
        // The 3 already rules out a row of flags, so the elements are days: 3 and 15 stay, 40 and
        // 0 go.
        QTest::newRow("numbers outside the month dropped") << parsed("[3, '15', 40, 0]") << QList<int>{3, 15};
        QTest::newRow("dates give their day") << parsed("['2024-05-07', '2024-05-31']") << QList<int>{7, 31};
        QTest::newRow("date with slashes") << parsed("['2024/05/07']") << QList<int>{};
        QTest::newRow("order and repeats as delivered") << parsed("[9, 3, 9]") << QList<int>{9, 3, 9};
        // 7.9 becomes 7, while the boolean, the null and the object give no day. 'x-3' gives 3, so
        // what stands before the dash need not be part of a date.
        QTest::newRow("reals truncated, other values skipped")
            << parsed("[7.9, true, null, {'day': 2}, 'x-3']") << QList<int>{7, 3};
    }

    // A null column means the key is left out altogether, which is what the "missing" row checks.
    void signDays()
    {
        QFETCH(Json, list);
        QFETCH(QList<int>, days);
        Json data = Json::object();
        if (!list.is_null())
            data["list"] = list;
        QCOMPARE(SignInfo::fromJson(data).days(), days);
    }

    // Counters may come as text or as a real, whose fraction is cut off: 140.5 reads as 140. Data
    // that is an array reads as zeros and no days, even though its first element has a
    // month_times.
    void signInfoCounters()
    {
        const SignInfo info = SignInfo::fromJson(parsed("{'month_times': '12', 'all_times': 140.5}"));
        QCOMPARE(info.monthTimes(), 12);
        QCOMPARE(info.allTimes(), 140);
        const SignInfo odd = SignInfo::fromJson(parsed("[{'month_times': 3}]"));
        QCOMPARE(odd.monthTimes(), 0);
        QCOMPARE(odd.allTimes(), 0);
        QVERIFY(odd.days().isEmpty());
    }

    // Of five elements three remain: the one without a user and the plain text are dropped. The
    // second kept entry takes its values from the other spellings, user_id, username and face, and
    // its absent count reads as 0.
    void rankEntries()
    {
        const QList<SignRankEntry> entries = SignRankEntry::listFromJson(parsed(
            "{'list': [{'user': {'id': 10003, 'name': '晨跑的猫', 'avatar': '/a/3.jpg', 'name_color': 'red'},"
            "           'count': '412'},"
            "          {'count': 99},"
            "          'not an entry',"
            "          {'user': {'user_id': 10002, 'name': null, 'username': '林间小鹿', 'face': '//img.test/2.jpg'}},"
            "          {'user': {'id': 10012}, 'count': 7}]}"));
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].userId(), 10003);
        QCOMPARE(entries[0].name(), QStringLiteral("晨跑的猫"));
        // A path starting with one slash is joined to the service's address, while the one with
        // two slashes further down only gains "https:".
        QCOMPARE(entries[0].avatar(), KelvuTest::api().baseUrl().toString() + QStringLiteral("/a/3.jpg"));
        QCOMPARE(entries[0].nameColor(), QStringLiteral("red"));
        QCOMPARE(entries[0].count(), 412);
        QCOMPARE(entries[1].userId(), 10002);
        QCOMPARE(entries[1].name(), QStringLiteral("林间小鹿"));
        QCOMPARE(entries[1].avatar(), QStringLiteral("https://img.test/2.jpg"));
        QCOMPARE(entries[1].nameColor(), QString());
        QCOMPARE(entries[1].count(), 0);
        // This user has neither name nor username, so the general name stands in.
        QCOMPARE(entries[2].name(), QStringLiteral("Kelvu 用户"));

        // A bare array is accepted in place of an object with "list", but an object under "list"
        // is not taken for a single entry.
        QCOMPARE(SignRankEntry::listFromJson(parsed("[{'user': {'id': 5}}]")).size(), 1);
        QVERIFY(SignRankEntry::listFromJson(parsed("{'list': {'user': {'id': 5}}}")).isEmpty());
        QVERIFY(SignRankEntry::listFromJson(parsed("'x'")).isEmpty());
    }

    void rewardTable_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("table");
        // The table keeps the order of the keys in the JSON text. Sorting them anywhere on the way
        // would give 7, 15, 30 and fail this row.
        QTest::newRow("service order, not sorted")
            << parsed("{'30': [{'desc': 'c'}], '7': [{'desc': 'a'}], '15': [{'desc': 'b'}]}")
            << QStringLiteral("30:c|7:a|15:b");
        QTest::newRow("keys that are not numbers and values that are not lists skipped")
            << parsed("{'7': [{'desc': '经验 +20'}], 'abc': [{'desc': 'x'}], '30': '硬币'}")
            << QStringLiteral("7:经验 +20");
        QTest::newRow("key with blanks") << parsed("{' 15 ': [{'desc': 'b'}]}") << QStringLiteral("15:b");
        // ' 7 ' is trimmed to 7, which exists already: its awards change from a to c, but the tier
        // keeps its first place before 15.
        QTest::newRow("later key of the same number replaces in place")
            << parsed("{'7': [{'desc': 'a'}], '15': [{'desc': 'b'}], ' 7 ': [{'desc': 'c'}]}")
            << QStringLiteral("7:c|15:b");
        // 3 and 'x' are dropped. The empty object stays as an award with an empty text, and the
        // number 5 is read as the text "5".
        QTest::newRow("non-object awards skipped, the rest kept")
            << parsed("{'7': [{'desc': 'a'}, 3, 'x', {}, {'desc': 5}]}") << QStringLiteral("7:a,,5");
        QTest::newRow("empty list kept") << parsed("{'7': []}") << QStringLiteral("7:");
        QTest::newRow("not an object") << parsed("[[{'desc': 'a'}]]") << QString();
    }

    void rewardTable()
    {
        QFETCH(Json, data);
        QFETCH(QString, table);
        QCOMPARE(describe(SignAward::tableFromJson(data)), table);
    }

    // Checks method, query, headers and body once for sign and signAgain, and for the reading
    // calls that the reply passes through the right parser.
    void requests()
    {
        FakeService &api = KelvuTest::api();
        api.enqueueReply(QStringLiteral("/v1/sign/sign"), FakeReply::envelope(nullptr, 1, QStringLiteral("签到成功")));
        QCOMPARE(KELVU_AWAIT(m_repository.sign()), QStringLiteral("签到成功"));
        FakeRequest request = api.lastRequest(QStringLiteral("/v1/sign/sign"));
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.rawQuery, QByteArray());
        // The token is sent as it is, with no scheme word before it.
        QCOMPARE(request.header("authorization"), QByteArray("token-10001"));

        // A success without "msg" answers no text, never the failure default.
        api.enqueueReply(QStringLiteral("/v1/sign/sign"), FakeReply::json(parsed("{'code': 1}")));
        QCOMPARE(KELVU_AWAIT(m_repository.sign()), QString());
        api.enqueueReply(QStringLiteral("/v1/sign/sign"), FakeReply::json(parsed("{'code': 1, 'msg': null}")));
        QCOMPARE(KELVU_AWAIT(m_repository.sign()), QString());

        api.enqueueReply(QStringLiteral("/v1/sign/sign_again"), FakeReply::envelope(nullptr));
        KELVU_AWAIT(m_repository.signAgain(12));
        request = api.lastRequest(QStringLiteral("/v1/sign/sign_again"));
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(request.body, QByteArray("{\"day\":12}"));

        // The flags at index 1 and 3 become the days 1 and 3.
        api.enqueueReply(QStringLiteral("/v1/sign/sign_list"),
                         FakeReply::envelope(parsed("{'list': [0, 1, 0, 1], 'month_times': 2, 'all_times': 9}")));
        const SignInfo info = KELVU_AWAIT(m_repository.signList());
        QCOMPARE(info.days(), (QList<int>{1, 3}));
        QCOMPARE(info.allTimes(), 9);
        QCOMPARE(api.lastRequest(QStringLiteral("/v1/sign/sign_list")).method, QByteArray("GET"));

        // The second entry has no user and is dropped, hence a size of 1.
        api.enqueueReply(QStringLiteral("/v1/sign/sign_rank_today"),
                         FakeReply::envelope(parsed("[{'user': {'id': 4, 'name': 'a'}, 'count': 1}, {'count': 2}]")));
        QCOMPARE(KELVU_AWAIT(m_repository.signRankToday()).size(), 1);

        api.enqueueReply(QStringLiteral("/v1/sign/accumulated_awards"),
                         FakeReply::envelope(parsed("{'15': [{'desc': 'b'}], '7': [{'desc': 'a'}]}")));
        QCOMPARE(describe(KELVU_AWAIT(m_repository.accumulatedAwards())), QStringLiteral("15:b|7:a"));
    }

    // One row for each branch of run. A new repository call needs both, a branch there and a row
    // here.
    void failuresReachTheCaller_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::newRow("sign") << "sign" << "/v1/sign/sign";
        QTest::newRow("signList") << "signList" << "/v1/sign/sign_list";
        QTest::newRow("signAgain") << "signAgain" << "/v1/sign/sign_again";
        QTest::newRow("signRankToday") << "signRankToday" << "/v1/sign/sign_rank_today";
        QTest::newRow("accumulatedAwards") << "accumulatedAwards" << "/v1/sign/accumulated_awards";
    }

    void failuresReachTheCaller()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        // A reply with code 0 is a failure although it arrives as an ordinary envelope. The caller
        // must get its text and its code, and the code has to be present as 0 rather than empty.
        KelvuTest::api().enqueueReply(path, FakeReply::failure(0, QStringLiteral("今天已经签到过了")));
        const auto error = KELVU_AWAIT_FAILURE(KelvuApiException, run(operation));
        QCOMPARE(error.message(), QStringLiteral("今天已经签到过了"));
        QCOMPARE(error.code(), std::optional<int>(0));
    }

    // The seeded service: today not yet signed, signing adds it once, a missed day can be made up.
    void seededSignIn()
    {
        installSignRoutes(KelvuTest::api());
        const int today = QDate::currentDate().day();

        const SignInfo before = KELVU_AWAIT(m_repository.signList());
        QVERIFY(!before.hasSignedOn(today));
        // The month's counter and the list of days have to agree before signing, so the increase
        // by one below means one more day.
        QCOMPARE(before.monthTimes(), qint64(before.days().size()));

        QCOMPARE(KELVU_AWAIT(m_repository.sign()), QStringLiteral("签到成功，经验 +5"));
        const SignInfo after = KELVU_AWAIT(m_repository.signList());
        QVERIFY(after.hasSignedOn(today));
        QCOMPARE(after.monthTimes(), before.monthTimes() + 1);
        QCOMPARE(after.allTimes(), before.allTimes() + 1);
        // Signing twice on one day is refused by the service, and its text comes through as the
        // exception's message.
        QCOMPARE(KELVU_AWAIT_FAILURE(KelvuApiException, m_repository.sign()).message(),
                 QStringLiteral("今天已经签到过了"));

        // Looks for the first day before today that has no sign-in. 0 can stand for "none" because
        // days start at 1; on the first of a month the loop does not run and the make-up step is
        // skipped.
        int missed = 0;
        for (int day = 1; day < today && !missed; ++day) {
            if (!after.hasSignedOn(day))
                missed = day;
        }
        if (missed) {
            KELVU_AWAIT(m_repository.signAgain(missed));
            QVERIFY(KELVU_AWAIT(m_repository.signList()).hasSignedOn(missed));
        }
        // Today does not count as a past day, so making it up is refused.
        QCOMPARE(KELVU_AWAIT_FAILURE(KelvuApiException, m_repository.signAgain(today)).message(),
                 QStringLiteral("只能补签本月已经过去的日子"));

        const QList<SignRankEntry> rank = KELVU_AWAIT(m_repository.signRankToday());
        QCOMPARE(rank.size(), 6);
        QCOMPARE(rank.first().name(), QStringLiteral("周梦琪"));
        QCOMPARE(rank.last().name(), QStringLiteral("Kelvu 用户"));
        const SignAwardTable awards = KELVU_AWAIT(m_repository.accumulatedAwards());
        QCOMPARE(awards.size(), 5);
        QCOMPARE(awards.first().times, 7);
        QCOMPARE(awards.last().times, 365);

        // Has to come last, since every call after it would be refused.
        m_client.setAccessToken({});
        QCOMPARE(KELVU_AWAIT_FAILURE(KelvuApiException, m_repository.signList()).code(), std::optional<int>(401));
    }
};

// The Q_OBJECT class lives in a .cpp file, so the moc output has to be included below for its
// meta-object code to be built.
KELVU_TEST_MAIN(TestSign)
#include "tst_sign.moc"
