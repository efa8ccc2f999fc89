/*
 * Checks how LocalMessageNotifier turns message counts into notices and when it may call the
 * notification service behind it. Most tests hand the notifier a recording fake, drive it through
 * init, show, cancel or tap, then read the fake's counters and its list of shown notices. The
 * fake's switches make it refuse initialisation or fail its calls, which covers the error paths.
 * The last two tests use the desktop service and the process-wide instance instead. Init comes
 * first wherever a notice is expected, because an uninitialised notifier stays silent.
 */
#include "core/notify/local_message_notifier.h"
#include "core/platform/desktop_notification_service.h"
#include "support/await_task.h"
#include "support/fakes/recording_notification_service.h"
#include "support/test_main.h"

using Kind = LocalMessageNotifier::Kind;
// QTest::addColumn and QFETCH carry Kind through Qt's metatype system. The macro has to stand at
// global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(LocalMessageNotifier::Kind)

namespace {
// Lets one data-driven test reach all five show methods. System leaves the switch and uses the
// final return, so every path returns a task. The task is passed on unawaited, and the caller has
// to await it.
QCoro::Task<> showKind(LocalMessageNotifier &notifier, Kind kind, int count)
{
    switch (kind) {
    case Kind::Dm:
        return notifier.showDm(count);
    case Kind::Likes:
        return notifier.showLikes(count);
    case Kind::Comments:
        return notifier.showComments(count);
    case Kind::Mentions:
        return notifier.showMentions(count);
    case Kind::System:
        break;
    }
    return notifier.showSystem(count);
}
} // namespace

// QTest runs each private slot as a test and feeds a slot from the _data slot of the same name.
// Service is declared before notifier in these tests, so it is destroyed after the notifier that
// was given its address.
class TestLocalMessageNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void beforeInitNothingTouchesTheService()
    {
        RecordingNotificationService service;
        LocalMessageNotifier notifier(&service);
        KELVU_AWAIT(notifier.showLikes(3));
        KELVU_AWAIT(notifier.showDm(1));
        KELVU_AWAIT(notifier.cancelAll());
        QCOMPARE(service.totalCalls(), 0);
    }

    void initStartsTheServiceOnce()
    {
        RecordingNotificationService service;
        LocalMessageNotifier notifier(&service);
        KELVU_AWAIT(notifier.init());
        QVERIFY(notifier.isInitialized());
        QCOMPARE(service.initializeCalls, 1);
        QCOMPARE(service.launchQueries, 1);
        // The client carries settings for the phone platforms only.
        QVERIFY(service.lastSettings.mobile.has_value());

        KELVU_AWAIT(notifier.init());
        QCOMPARE(service.initializeCalls, 1);
    }

    void aRefusedInitLeavesItSilentAndLetsALaterInitTry()
    {
        RecordingNotificationService service;
        service.refuseInitialize = true;
        LocalMessageNotifier notifier(&service);
        KELVU_AWAIT(notifier.init());
        QVERIFY(!notifier.isInitialized());
        // A refused initialise must end init early, before the launch query that a successful init
        // makes once.
        QCOMPARE(service.launchQueries, 0);
        KELVU_AWAIT(notifier.showComments(2));
        KELVU_AWAIT(notifier.cancelAll());
        QVERIFY(service.shown.isEmpty());
        QCOMPARE(service.cancelAllCalls, 0);

        service.refuseInitialize = false;
        KELVU_AWAIT(notifier.init());
        QVERIFY(notifier.isInitialized());
        // The count includes the refused attempt: one refused plus one accepted makes 2.
        QCOMPARE(service.initializeCalls, 2);
    }

    void aFailingLaunchQueryStillCountsAsInitialised()
    {
        RecordingNotificationService service;
        // Set before init, so the launch query fails during it. Unlike refuseInitialize, this must
        // still leave the notifier initialised.
        service.failCalls = true;
        LocalMessageNotifier notifier(&service);
        KELVU_AWAIT(notifier.init());
        QVERIFY(notifier.isInitialized());
    }

    void permissionIsAskedOncePerRun()
    {
        RecordingNotificationService service;
        service.failCalls = true; // a failed request counts as asked
        LocalMessageNotifier notifier(&service);
        KELVU_AWAIT(notifier.requestPermission());
        KELVU_AWAIT(notifier.requestPermission());
        // Init between the requests must not make the notifier ask again: two requests before it
        // and one after add up to a single call on the service.
        KELVU_AWAIT(notifier.init());
        KELVU_AWAIT(notifier.requestPermission());
        QCOMPARE(service.permissionRequests, 1);
    }

    void noticeBodies_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("payload");
        // The bare "dm" literal fits the QString column because QTest converts const char * values
        // to QString. The count appears in the body, so 3 gives "3 条".
        QTest::newRow("messages") << Kind::Dm << 3 << QStringLiteral("你收到 3 条新私信") << "dm";
        QTest::newRow("likes") << Kind::Likes << 12 << QStringLiteral("有 12 个人赞了你的内容") << "like";
        QTest::newRow("comments") << Kind::Comments << 2 << QStringLiteral("你收到 2 条新评论") << "comment";
        QTest::newRow("mentions") << Kind::Mentions << 5 << QStringLiteral("有 5 个人 @ 了你") << "mention";
        QTest::newRow("system") << Kind::System << 100 << QStringLiteral("你收到 100 条新系统通知") << "system";
        // A count of 1 keeps the same wording as 12; only the number changes.
        QTest::newRow("a single like") << Kind::Likes << 1 << QStringLiteral("有 1 个人赞了你的内容") << "like";
    }
    void noticeBodies()
    {
        QFETCH(Kind, kind);
        QFETCH(int, count);
        RecordingNotificationService service;
        LocalMessageNotifier notifier(&service);
        KELVU_AWAIT(notifier.init());
        KELVU_AWAIT(showKind(notifier, kind, count));
        // QCOMPARE leaves the test on a mismatch, so first() below is not reached with an empty
        // list.
        QCOMPARE(service.shown.size(), 1);
        // QTEST reads the expected value from the current row by column name, which is why body
        // and payload need no QFETCH.
        QTEST(service.shown.first().body, "body");
        QTEST(service.shown.first().payload, "payload");
        QVERIFY(!service.shown.first().title.isEmpty());
    }

    void eachKindKeepsOneNotice()
    {
        RecordingNotificationService service;
        LocalMessageNotifier notifier(&service);
        KELVU_AWAIT(notifier.init());
        KELVU_AWAIT(notifier.showDm(1));
        KELVU_AWAIT(notifier.showDm(4));
        KELVU_AWAIT(notifier.showLikes(2));
        // The fake records every show call, so a repeated kind adds an entry. The shared id of
        // entries 0 and 1 is what lets the second direct message notice replace the first, while
        // likes need a different id.
        QCOMPARE(service.shown.size(), 3);
        QCOMPARE(service.shown[0].id, service.shown[1].id);
        QVERIFY(service.shown[0].id != service.shown[2].id);
    }

    void noRiseShowsNothing()
    {
        RecordingNotificationService service;
        LocalMessageNotifier notifier(&service);
        KELVU_AWAIT(notifier.init());
        // Zero and negative counts are both dropped, even though the notifier is initialised.
        KELVU_AWAIT(notifier.showMentions(0));
        KELVU_AWAIT(notifier.showSystem(-2));
        QVERIFY(service.shown.isEmpty());
    }

    void taps_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("delivered");
        QTest::newRow("like") << "like" << QStringList{QStringLiteral("like")};
        QTest::newRow("unknown word") << "dm" << QStringList{QStringLiteral("dm")};
        // An empty payload must not reach the handler at all, so the expected list has no entries
        // rather than one empty string.
        QTest::newRow("empty") << "" << QStringList();
    }
    void taps()
    {
        QFETCH(QString, payload);
        RecordingNotificationService service;
        LocalMessageNotifier notifier(&service);
        QStringList delivered;
        notifier.onTap = [&delivered](const QString &tapped) { delivered.append(tapped); };
        KELVU_AWAIT(notifier.init());
        // The result is compared straight after this call, so the payload has to reach onTap
        // before tap returns.
        service.tap(payload);
        QTEST(delivered, "delivered");
    }

    void aTapWithoutHandlerIsDropped()
    {
        RecordingNotificationService service;
        LocalMessageNotifier notifier(&service);
        KELVU_AWAIT(notifier.init());
        // There is nothing to compare: the test passes if the tap returns normally with onTap
        // never set.
        service.tap(QStringLiteral("system"));
    }

    void serviceFailuresNeverReachTheCaller()
    {
        RecordingNotificationService service;
        LocalMessageNotifier notifier(&service);
        KELVU_AWAIT(notifier.init());
        // Switched on only after init, so just the show and cancel calls fail.
        service.failCalls = true;
        KELVU_AWAIT(notifier.showDm(2));
        KELVU_AWAIT(notifier.cancelAll());
        // The fake records a call even when it fails. The counts of 1 prove that both calls
        // reached the service and that their errors were swallowed by the notifier.
        QCOMPARE(service.shown.size(), 1);
        QCOMPARE(service.cancelAllCalls, 1);
    }

    // On the desktop the service refuses the client's settings: everything completes, nothing shows.
    void onTheDesktopEveryNoticeIsDropped()
    {
        DesktopNotificationService desktop;
        LocalMessageNotifier notifier(&desktop);
        KELVU_AWAIT(notifier.init());
        KELVU_AWAIT(notifier.requestPermission());
        KELVU_AWAIT(notifier.showLikes(3));
        KELVU_AWAIT(notifier.cancelAll());
        QVERIFY(!notifier.isInitialized());
    }

    void theProcessNotifierFallsBackToTheDesktopService()
    {
        // The instance is shared by the whole process, so whatever this test does to it outlasts
        // the test. Comparing addresses shows that repeated calls return the same object.
        LocalMessageNotifier &notifier = LocalMessageNotifier::instance();
        QCOMPARE(&LocalMessageNotifier::instance(), &notifier);
        KELVU_AWAIT(notifier.init());
        KELVU_AWAIT(notifier.showDm(1));
        QVERIFY(!notifier.isInitialized());
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here,
// after the class.
KELVU_TEST_MAIN(TestLocalMessageNotifier)
#include "tst_local_message_notifier.moc"
