#include "app/controller/controller_fixture.h"
#include "core/config/user_preferences.h"

#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

using namespace ControllerTest;
using namespace std::chrono_literals;

namespace {

const QString countsPath = QStringLiteral("/v1/notify/count");
const QString signPath = QStringLiteral("/v1/sign/sign");
const QString signListPath = QStringLiteral("/v1/sign/sign_list");
const QString loginPath = QStringLiteral("/v1/auth/login");

// "likes comments mentions system messages"
FakeReply countsReply(const QString &counts)
{
    const QStringList values = counts.split(QLatin1Char(' '));
    Json data = Json::object();
    const char *keys[] = {"like", "comment", "mention", "system", "message"};
    for (int i = 0; i < 5; ++i)
        data[keys[i]] = values.value(i).toInt();
    return FakeReply::envelope(data);
}

// The notices shown, as "payload:count" in order.
QString shownNotices(const RecordingNotificationService &service)
{
    static const QList<LocalMessageNotifier::Kind> kinds = {
        LocalMessageNotifier::Kind::Dm, LocalMessageNotifier::Kind::Likes, LocalMessageNotifier::Kind::Comments,
        LocalMessageNotifier::Kind::Mentions, LocalMessageNotifier::Kind::System};
    QStringList shown;
    for (const NotificationService::Notice &notice : service.shown) {
        for (const LocalMessageNotifier::Kind kind : kinds) {
            for (int count = 1; count <= 10; ++count) {
                if (notice.payload == LocalMessageNotifier::payload(kind)
                    && notice.body == LocalMessageNotifier::body(kind, count))
                    shown.append(QStringLiteral("%1:%2").arg(notice.payload).arg(count));
            }
        }
    }
    return shown.join(QLatin1Char(' '));
}

FakeReply signListReply(std::initializer_list<int> days)
{
    Json list = Json::array();
    for (const int day : days)
        list.push_back(day);
    return FakeReply::envelope(Json{{"list", list}});
}

// For what must not happen: until each of the controller's running short timers has fired a few times, so
// that what a tick would start has had the ticks after it to arrive.
bool letTicksPass(const AppController &controller)
{
    std::vector<std::unique_ptr<QSignalSpy>> ticks;
    for (QTimer *timer : controller.findChildren<QTimer *>()) {
        if (timer->isActive() && timer->interval() <= 100)
            ticks.push_back(std::make_unique<QSignalSpy>(timer, &QTimer::timeout));
    }
    const bool ticked = KelvuTest::waitUntil([&] {
        return std::all_of(ticks.cbegin(), ticks.cend(), [](const auto &spy) { return spy->size() >= 3; });
    });
    if (!ticked)
        qWarning("The controller's short timers never fired three times");
    return ticked;
}

} // namespace

class TestAppControllerPolling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { installTokenCheck(KelvuTest::api()); }
    void init() { resetServices(); }

    // ---- Unread counts ----

    // The start records the counts; the next answer hands each rise to the notifier, private messages
    // first, and tells listeners only when the total or the interactions changed.
    void rises_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("notices");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("interactions");
        QTest::addColumn<int>("notifications");

        QTest::newRow("likes 3 and a message") << "0 0 0 0 0" << "3 0 0 0 1" << "dm:1 like:3" << 4 << 3 << 1;
        QTest::newRow("likes 2 become comments 2") << "2 0 0 0 0" << "0 2 0 0 0" << "comment:2" << 2 << 2 << 0;
        QTest::newRow("every kind, in order") << "0 0 0 0 0" << "1 2 3 4 5" << "dm:5 like:1 comment:2 mention:3 system:4"
                                              << 15 << 10 << 1;
        QTest::newRow("falls show nothing") << "5 5 5 5 5" << "1 1 1 1 5" << "" << 9 << 4 << 1;
        QTest::newRow("nothing changed") << "1 0 0 0 1" << "1 0 0 0 1" << "" << 2 << 1 << 0;
    }
    void rises()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, notices);
        QFETCH(int, total);
        QFETCH(int, interactions);
        QFETCH(int, notifications);

        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        api.setReply(countsPath, countsReply(before));
        f.signIn(QStringLiteral("A"), 7);
        QVERIFY(controller.unreadPollingActive());
        QVERIFY(f.notifier.isInitialized());
        QCOMPARE(f.notices.permissionRequests, 1);
        QVERIFY(KelvuTest::waitUntil([&] { return controller.notifyCounts().has_value(); }));
        QCOMPARE(shownNotices(f.notices), QString());

        api.setReply(countsPath, countsReply(after));
        QSignalSpy changed(&controller, &AppController::changed);
        KELVU_AWAIT(controller.refreshUnreadCounts());
        QVERIFY(KelvuTest::waitUntil([&] { return int(f.notices.shown.size()) == int(notices.count(u':')); }));
        QCOMPARE(shownNotices(f.notices), notices);
        QCOMPARE(controller.unreadTotal(), total);
        QCOMPARE(controller.unreadInteractions(), interactions);
        QCOMPARE(changed.size(), notifications);
        QCOMPARE(controller.notifyCounts()->message(), qint64(after.section(QLatin1Char(' '), 4).toInt()));
    }

    // The poll asks again at every tick while a member is signed in, a failed answer changes nothing, and a
    // logout stops it and forgets the counts.
    void pollTicks()
    {
        Fixture f(Intervals{.unreadPoll = 20ms});
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        KELVU_AWAIT(controller.refreshUnreadCounts());
        QCOMPARE(api.requestCount(countsPath), 0);

        api.setReply(countsPath, countsReply(QStringLiteral("1 0 0 0 2")));
        f.signIn(QStringLiteral("A"), 7);
        QVERIFY(api.waitForRequests(countsPath, 3));
        QCOMPARE(controller.unreadTotal(), 3);

        api.setReply(countsPath, FakeReply::failure(2, QStringLiteral("服务繁忙")));
        const int asked = api.requestCount(countsPath);
        QVERIFY(api.waitForRequests(countsPath, asked + 2));
        QCOMPARE(controller.unreadTotal(), 3);
        QVERIFY(controller.notifyCounts().has_value());

        KELVU_AWAIT(controller.logoutCurrent());
        QVERIFY(!controller.unreadPollingActive());
        QCOMPARE(controller.unreadTotal(), 0);
        QCOMPARE(controller.unreadInteractions(), 0);
        QVERIFY(!controller.notifyCounts());
    }

    // With the switch off no timer runs and nothing is announced, but a page's refresh still updates the
    // counts; switched on again, the next answer is compared with the counts kept.
    void switchedOff()
    {
        UserPreferences::saveBackgroundNotifications(false);
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        api.setReply(countsPath, countsReply(QStringLiteral("1 0 0 0 0")));
        f.signIn(QStringLiteral("A"), 7);
        QVERIFY(!controller.backgroundNotifications());
        QVERIFY(!controller.unreadPollingActive());
        QCOMPARE(f.notices.initializeCalls, 0);
        QCOMPARE(api.requestCount(countsPath), 0);

        KELVU_AWAIT(controller.refreshUnreadCounts());
        api.setReply(countsPath, countsReply(QStringLiteral("4 0 0 0 0")));
        KELVU_AWAIT(controller.refreshUnreadCounts());
        QCOMPARE(controller.unreadTotal(), 4);
        QVERIFY(f.notices.shown.isEmpty());

        QSignalSpy changed(&controller, &AppController::changed);
        api.setReply(countsPath, countsReply(QStringLiteral("6 0 0 0 0")));
        KELVU_AWAIT(controller.setBackgroundNotifications(true));
        QVERIFY(controller.backgroundNotifications());
        QVERIFY(!changed.isEmpty());
        QVERIFY(UserPreferences::loadBackgroundNotifications());
        QVERIFY(controller.unreadPollingActive());
        QVERIFY(KelvuTest::waitUntil([&] { return controller.unreadTotal() == 6; }));
        QVERIFY(KelvuTest::waitUntil([&] { return shownNotices(f.notices) == u"like:2"; }));

        KELVU_AWAIT(controller.setBackgroundNotifications(false));
        QVERIFY(!controller.unreadPollingActive());
        QCOMPARE(f.notices.cancelAllCalls, 1);
        QCOMPARE(controller.unreadTotal(), 6);
        KELVU_AWAIT(controller.setBackgroundNotifications(false));
        QCOMPARE(f.notices.cancelAllCalls, 1);
    }

    // Another member starts with no counts: the first answer for them only records, whatever it says.
    void countsStartOverForAnotherMember_data()
    {
        QTest::addColumn<bool>("login");
        QTest::newRow("switch") << false;
        QTest::newRow("login as another member") << true;
    }
    void countsStartOverForAnotherMember()
    {
        QFETCH(bool, login);
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        f.seedTwoMembers();
        tokens().accept(QStringLiteral("C"), 3);
        api.setReply(countsPath, countsReply(QStringLiteral("1 0 0 0 0")));
        f.signIn(QStringLiteral("A"), 1);
        QVERIFY(KelvuTest::waitUntil([&] { return controller.unreadTotal() == 1; }));

        api.holdReplies(countsPath);
        api.setReply(countsPath, countsReply(QStringLiteral("5 1 0 0 2")));
        if (login) {
            api.setReply(loginPath, FakeReply::envelope(Json{{"access_token", "C"}}));
            QCOMPARE(KELVU_AWAIT(controller.login(QStringLiteral("c"), QStringLiteral("secret"))),
                     std::optional<QString>());
        } else {
            KELVU_AWAIT(controller.switchToAccount(Fixture::accountB()));
        }
        QCOMPARE(controller.unreadTotal(), 0);
        QVERIFY(!controller.notifyCounts());

        api.releaseAllHeld(countsPath);
        api.stopHolding(countsPath);
        QVERIFY(KelvuTest::waitUntil([&] { return controller.unreadTotal() == 8; }));
        QVERIFY(f.notices.shown.isEmpty());
    }

    // An answer to a count request of the previous member is dropped.
    void countReplyHeldAcrossASwitchIsDropped()
    {
        Fixture f;
        auto &api = KelvuTest::api();
        AppController &controller = *f.controller;
        f.seedTwoMembers();
        api.setReply(countsPath, countsReply(QStringLiteral("0 0 0 0 0")));
        f.signIn(QStringLiteral("A"), 1);
        QVERIFY(KelvuTest::waitUntil([&] { return controller.notifyCounts().has_value(); }));
        const int asked = api.requestCount(countsPath);

        api.holdReplies(countsPath);
        api.clearReply(countsPath);
        api.enqueueReply(countsPath, countsReply(QStringLiteral("9 0 0 0 0")));
        api.enqueueReply(countsPath, countsReply(QStringLiteral("1 0 0 0 0")));
        auto held = controller.refreshUnreadCounts();
        QVERIFY(api.waitForRequests(countsPath, asked + 1));
        KELVU_AWAIT(controller.switchToAccount(Fixture::accountB()));
        QVERIFY(api.waitForRequests(countsPath, asked + 2));

        api.releaseHeld(countsPath, 0);
        KELVU_AWAIT(std::move(held));
        QCOMPARE(controller.unreadTotal(), 0);
        QVERIFY(!controller.notifyCounts());
        api.releaseAllHeld(countsPath);
        QVERIFY(KelvuTest::waitUntil([&] { return controller.unreadTotal() == 1; }));
        QVERIFY(f.notices.shown.isEmpty());
    }

    // ---- Automatic sign-in ----

    // Today already in the month's list: nothing is sent, and the same date is not checked again.
    void autoSignAlreadySigned()
    {
        UserPreferences::saveAutoSignIn(true);
        Fixture f(Intervals{.autoSign = 20ms});
        auto &api = KelvuTest::api();
        api.setReply(signListPath, signListReply({1, 6})); // the test day is 6 May
        f.signIn(QStringLiteral("A"), 7);
        QVERIFY(f.controller->autoSignIn());
        QVERIFY(f.controller->autoSignActive());
        QVERIFY(api.waitForRequests(signListPath, 1));
        QVERIFY(letTicksPass(*f.controller));
        QCOMPARE(api.requestCount(signListPath), 1);
        QCOMPARE(api.requestCount(signPath), 0);

        // The same day of the next month, with no check in between, is another date.
        f.clock.set(QDateTime(QDate(2024, 6, 6), QTime(9, 0), Qt::LocalTime).toMSecsSinceEpoch());
        api.setReply(signListPath, signListReply({}));
        api.setReply(signPath, FakeReply::envelope(Json(), 1, QStringLiteral("签到成功")));
        QVERIFY(api.waitForRequests(signPath, 1));
        QVERIFY(letTicksPass(*f.controller));
        QCOMPARE(api.requestCount(signPath), 1);
    }

    // A failed attempt is made again at the next tick until one completes; then the date is done.
    void autoSignRetries_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("the sign-in fails") << signPath;
        QTest::newRow("the month's list fails") << signListPath;
    }
    void autoSignRetries()
    {
        QFETCH(QString, failing);
        Fixture f(Intervals{.autoSign = 20ms});
        auto &api = KelvuTest::api();
        api.setReply(signListPath, signListReply({1}));
        api.setReply(signPath, FakeReply::envelope(Json(), 1, QStringLiteral("签到成功")));
        api.enqueueReply(failing, FakeReply::failure(2, QStringLiteral("签到服务繁忙")));
        f.signIn(QStringLiteral("A"), 7);
        QVERIFY(!f.controller->autoSignActive());
        QCOMPARE(api.requestCount(signListPath), 0);

        KELVU_AWAIT(f.controller->setAutoSignIn(true));
        QVERIFY(UserPreferences::loadAutoSignIn());
        QVERIFY(api.waitForRequests(signPath, failing == signPath ? 2 : 1));
        QVERIFY(letTicksPass(*f.controller));
        QCOMPARE(api.requestCount(signPath), failing == signPath ? 2 : 1);

        KELVU_AWAIT(f.controller->setAutoSignIn(false));
        QVERIFY(!f.controller->autoSignActive());
    }

    // A sign-in the member started is no failure for the automatic one: it neither signs twice nor retries.
    void autoSignWhileSigning()
    {
        Fixture f(Intervals{.autoSign = 20ms});
        auto &api = KelvuTest::api();
        api.setReply(signListPath, signListReply({}));
        api.setReply(signPath, FakeReply::envelope(Json(), 1, QStringLiteral("签到成功")));
        f.signIn(QStringLiteral("A"), 7);
        api.holdReplies(signPath);
        auto byHand = f.controller->sign();
        QVERIFY(api.waitForRequests(signPath, 1));

        KELVU_AWAIT(f.controller->setAutoSignIn(true));
        QVERIFY(api.waitForRequests(signListPath, 1));
        QVERIFY(letTicksPass(*f.controller));
        QCOMPARE(api.requestCount(signListPath), 1);
        QCOMPARE(api.requestCount(signPath), 1);
        api.releaseAllHeld(signPath);
        KELVU_AWAIT(std::move(byHand));
    }

    // Another member gets an attempt of their own on the same date.
    void autoSignAfterASwitch()
    {
        UserPreferences::saveAutoSignIn(true);
        Fixture f(Intervals{.autoSign = 20ms});
        auto &api = KelvuTest::api();
        f.seedTwoMembers();
        api.setReply(signListPath, signListReply({6}));
        f.signIn(QStringLiteral("A"), 1);
        QVERIFY(api.waitForRequests(signListPath, 1));
        QVERIFY(letTicksPass(*f.controller));

        KELVU_AWAIT(f.controller->switchToAccount(Fixture::accountB()));
        QVERIFY(api.waitForRequests(signListPath, 2));
        QCOMPARE(api.lastRequest(signListPath).header("authorization"), QByteArray("B"));
    }
};

KELVU_TEST_MAIN(TestAppControllerPolling)
#include "tst_app_controller_polling.moc"
