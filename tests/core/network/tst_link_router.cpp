/*
 * Checks how a link text becomes a page push: the router parses it, waits for the navigator to be
 * ready and then has it push a page onto a recording stack. A hand-driven queue stands in for
 * timers in most tests, so the waits between attempts can be counted and compared exactly. The
 * tests route links directly or feed them through a fake deep link source, and then let the queued
 * work run before looking at the recorded pushes. Whether the navigator has been attached to a
 * stack by then decides if a link is delivered.
 */
#include "core/navigation/navigator.h"
#include "core/navigation/page_registry.h"
#include "core/navigation/route_observer.h"
#include "core/network/content_preview.h"
#include "core/network/link_router.h"
#include "core/platform/platform_registry.h"
#include "support/await_task.h"
#include "support/fakes/fake_deep_link_source.h"
#include "support/fakes/recording_page_stack.h"
#include "support/test_main.h"

#include <deque>

namespace {

const QString contentPage = QStringLiteral("qrc:/test/ContentDetailPage.qml");
const QString feedPage = QStringLiteral("qrc:/test/FeedDetailPage.qml");

// Runs the router's waits one at a time, so a test counts attempts instead of sleeping.
struct ManualScheduler
{
    std::deque<std::pair<std::chrono::milliseconds, std::function<void()>>> queue;
    QList<qint64> delays;

    // The returned function holds a pointer to this object, so the queue must stay in place for as
    // long as a router may schedule with it.
    LinkRouter::Scheduler scheduler()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> task) {
            delays.append(delay.count());
            queue.emplace_back(delay, std::move(task));
        };
    }
    // Runs what is due now; false when nothing was waiting.
    bool runNext()
    {
        if (queue.empty())
            return false;
        // The task leaves the queue before it runs, because a running attempt may append its own
        // next wait.
        auto task = std::move(queue.front().second);
        queue.pop_front();
        task();
        return true;
    }
    // Ends only once tasks stop scheduling new ones, so it relies on the router giving up after a
    // limited number of attempts.
    void runAll()
    {
        while (runNext()) {
        }
    }
};

// Members are built in declaration order, and each one takes pointers to those above it: the
// navigator needs observer and registry, the router needs controller, navigator and waits. Moving
// the router up would hand it a scheduler from an object that does not exist yet.
struct Fixture
{
    RouteObserver observer{nullptr};
    PageRegistry registry;
    Navigator navigator{&observer, &registry, nullptr};
    RecordingPageStack stack;
    QObject controller;
    ManualScheduler waits;
    LinkRouter router{&controller, &navigator, LinkRouter::Settings(), waits.scheduler()};

    Fixture()
    {
        registry.registerPage(QStringLiteral("ContentDetailPage"), QUrl(contentPage));
        registry.registerPage(QStringLiteral("FeedDetailPage"), QUrl(feedPage));
    }
    // Kept out of the constructor so that a test can route a link while the navigator is still not
    // ready.
    void attach() { navigator.attach(&stack, &stack.root); }
};

} // namespace

class TestLinkRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test and every data row, even a failed one, so a source registered from a
    // test's stack does not stay behind as a dangling pointer.
    void cleanup() { PlatformRegistry::unregisterAll(); }

    void targetsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("type"); // of the preview; -1 for the feed page
        QTest::addColumn<qint64>("id");
        QTest::newRow("video") << "kx123" << contentPage << 1 << 123ll;
        QTest::newRow("article") << "kelvu://article/7" << contentPage << 0 << 7ll;
        QTest::newRow("feed") << "https://m.kelvu.community/feed/9" << feedPage << -1 << 9ll;
    }
    void targetsOpenTheirPages()
    {
        QFETCH(QString, link);
        QFETCH(QString, page);
        QFETCH(int, type);
        QFETCH(qint64, id);
        Fixture f;
        f.attach();
        f.router.route(link);
        f.waits.runAll();

        QCOMPARE(f.stack.pushes.size(), 1);
        const RecordingPageStack::Push &push = f.stack.pushes.at(0);
        QCOMPARE(push.url, page);
        QCOMPARE(push.properties.value(QStringLiteral("controller")).value<QObject *>(), &f.controller);
        // The feed page receives a bare id, while the content page receives a whole preview
        // object.
        if (type < 0) {
            QCOMPARE(push.properties.value(QStringLiteral("feedId")).toLongLong(), id);
            return;
        }
        // A link carries just a type and an id, so the remaining preview fields must come out
        // blank for the page to fill.
        const auto preview = push.properties.value(QStringLiteral("preview")).value<ContentPreview>();
        QCOMPARE(preview.id(), id);
        QCOMPARE(preview.type(), type);
        QVERIFY(preview.title().isEmpty());
        QVERIFY(preview.cover().isEmpty());
        QCOMPARE(preview.viewCount(), 0);
        QVERIFY(!preview.authorId());
    }

    void otherLinksAreIgnored()
    {
        Fixture f;
        f.attach();
        // The first link has a valid-looking code behind a foreign host; the second has the right
        // scheme but a target without a page.
        f.router.route(QStringLiteral("https://example.org/kx1"));
        f.router.route(QStringLiteral("kelvu://user/3"));
        f.waits.runAll();
        QVERIFY(f.stack.pushes.isEmpty());
    }

    // Each attempt waits for a frame; between attempts 200 ms pass; the eleventh attempt is the last.
    void anEarlyLinkWaitsForTheNavigator_data()
    {
        QTest::addColumn<int>("attemptsBeforeReady");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("ready at once") << 0 << true;
        QTest::newRow("ready at the third attempt") << 2 << true;
        QTest::newRow("ready at the last attempt") << 10 << true;
        QTest::newRow("ready too late") << 11 << false;
    }
    void anEarlyLinkWaitsForTheNavigator()
    {
        QFETCH(int, attemptsBeforeReady);
        QFETCH(bool, delivered);
        Fixture f;
        f.router.route(QStringLiteral("kx5"));
        // A failed attempt uses two queue entries, its frame and the wait before the next try.
        // With 2 failed attempts, four entries run here and the fifth, the third attempt's frame,
        // runs after attach(). The eleventh attempt has no wait after it, hence the check against
        // 10.
        for (int attempt = 0; attempt < attemptsBeforeReady; ++attempt) {
            QVERIFY(f.waits.runNext()); // the frame
            if (attempt < 10)
                QVERIFY(f.waits.runNext()); // the 200 ms wait
        }
        f.attach();
        f.waits.runAll();
        QCOMPARE(f.stack.pushes.size(), delivered ? 1 : 0);

        QList<qint64> expected;
        // The cap makes rows 10 and 11 expect the same 21 delays, ten pairs and a last frame; they
        // differ only in whether the push happened.
        for (int attempt = 0; attempt < std::min(attemptsBeforeReady, 10); ++attempt)
            expected << 0 << 200;
        expected << 0;
        QCOMPARE(f.waits.delays, expected);
    }

    void theIntervalIsASetting()
    {
        RouteObserver observer(nullptr);
        PageRegistry registry;
        Navigator navigator(&observer, &registry, nullptr);
        QObject controller;
        ManualScheduler waits;
        // Two retries at 5 ms give three attempts, and since no stack is attached all of them are
        // used up.
        LinkRouter router(&controller, &navigator, LinkRouter::Settings{std::chrono::milliseconds(5), 2},
                          waits.scheduler());
        router.route(QStringLiteral("kx5"));
        waits.runAll();
        QCOMPARE(waits.delays, (QList<qint64>{0, 5, 0, 5, 0}));
    }

    // With the real timers, a link routed before the navigator is ready still opens.
    void theDefaultSchedulerRetries()
    {
        RouteObserver observer(nullptr);
        PageRegistry registry;
        registry.registerPage(QStringLiteral("ContentDetailPage"), QUrl(contentPage));
        Navigator navigator(&observer, &registry, nullptr);
        RecordingPageStack stack;
        QObject controller;
        LinkRouter router(&controller, &navigator, LinkRouter::Settings{std::chrono::milliseconds(10), 10}, {});
        router.route(QStringLiteral("kx5"));
        // The 25 ms lie well inside the ten retries of 10 ms, so some attempts fail first and
        // later ones remain. Passing the stack as context drops the timer if the stack is
        // destroyed.
        QTimer::singleShot(25, &stack, [&] { navigator.attach(&stack, &stack.root); });
        QVERIFY(KelvuTest::waitUntil([&] { return stack.pushes.size() == 1; }));
    }

    void startRoutesTheLaunchLinkThenIncomingOnes()
    {
        Fixture f;
        f.attach();
        FakeDeepLinkSource source;
        source.initial = QStringLiteral("kelvu://video/1");
        KELVU_AWAIT(f.router.start(&source));
        // Delivered after start() has finished, so the launch link is expected as the first push
        // and this one as the second.
        source.deliver(QStringLiteral("kelvu://feed/2"));
        f.waits.runAll();

        QCOMPARE(source.initialQueries, 1);
        QCOMPARE(f.stack.pushes.size(), 2);
        QCOMPARE(f.stack.pushes.at(0).url, contentPage);
        QCOMPARE(f.stack.pushes.at(1).url, feedPage);
    }

    void startFindsTheRegisteredSource()
    {
        Fixture f;
        f.attach();
        FakeDeepLinkSource source;
        // Registration comes before start(), which gets no argument here and has to find the
        // source by its service name.
        PlatformRegistry::registerService(DeepLinkSource::serviceName(), &source);
        KELVU_AWAIT(f.router.start());
        QCOMPARE(source.initialQueries, 1);
        source.deliver(QStringLiteral("kx8"));
        f.waits.runAll();
        QCOMPARE(f.stack.pushes.size(), 1);
    }

    // A source that fails is swallowed; the router then hears nothing further.
    void aFailingSourceEndsTheRouting()
    {
        Fixture f;
        f.attach();
        FakeDeepLinkSource source;
        source.failInitial = true;
        KELVU_AWAIT(f.router.start(&source));
        // start() completed normally despite the failure, yet this valid link must not open a
        // page.
        source.deliver(QStringLiteral("kx8"));
        f.waits.runAll();
        QVERIFY(f.stack.pushes.isEmpty());
    }
};

// The class with Q_OBJECT lives in a .cpp, so its generated .moc has to be included after it.
KELVU_TEST_MAIN(TestLinkRouter)
#include "tst_link_router.moc"
