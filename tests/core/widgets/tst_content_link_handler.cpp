/*
 * Tests where a link from a text goes: one to the site's own content becomes a page on the
 * navigator, an http or https address with a host goes to the launcher, and other text is dropped.
 * Recording fakes take the place of the page stack and the launcher, so a test reads the outcome
 * from their lists. The launch may finish after the call has returned, so events have to be
 * processed before the lists are read.
 */
#include "core/navigation/navigator.h"
#include "core/navigation/page_registry.h"
#include "core/navigation/route_observer.h"
#include "core/platform/platform_registry.h"
#include "core/widgets/content_link_handler.h"
#include "support/await_task.h"
#include "support/fakes/recording_page_stack.h"
#include "support/fakes/recording_url_launcher.h"
#include "support/test_main.h"

namespace {

// Declaration order matters: the navigator takes pointers to the observer and the registry, so
// they come before it and are destroyed after it.
struct Fixture
{
    RouteObserver observer{nullptr};
    PageRegistry registry;
    Navigator navigator{&observer, &registry, nullptr};
    RecordingPageStack stack;
    RecordingUrlLauncher launcher;
    QObject controller;

    Fixture()
    {
        registry.registerPage(QStringLiteral("ContentDetailPage"), QUrl(QStringLiteral("qrc:/test/Content.qml")));
        registry.registerPage(QStringLiteral("FeedDetailPage"), QUrl(QStringLiteral("qrc:/test/Feed.qml")));
        navigator.attach(&stack, &stack.root);
    }
    void open(const QString &text)
    {
        openContentLink(&navigator, &launcher, &controller, text);
        // The launch runs detached; let it finish.
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestContentLinkHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test, failed ones included, and drops the registry's pointer to a launcher
    // that lived on a test's stack.
    void cleanup() { PlatformRegistry::unregisterAll(); }

    void siteLinksOpenInsideTheClient()
    {
        Fixture f;
        f.open(QStringLiteral("https://www.kelvu.community/kx42"));
        f.open(QStringLiteral("kelvu://feed/3"));
        QCOMPARE(f.stack.pushes.size(), 2);
        QVERIFY(f.launcher.launched.isEmpty());
    }

    // Only absolute web addresses with a host reach the system; anything else in outside text is dropped.
    void onlyWebAddressesGoToTheBrowser_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("launched");
        QTest::newRow("other host, https") << "https://example.org/page?q=1" << true;
        QTest::newRow("other host, http") << "http://example.org" << true;
        QTest::newRow("scheme in capitals") << "HTTPS://example.org/" << true;
        // The host alone does not make a link internal: this path opens no page in the client, so
        // the browser gets it.
        QTest::newRow("site host, not content") << "https://kelvu.community/user/3" << true;
        // The scheme counts too: a site host with a content path does not help ftp.
        QTest::newRow("ftp on a site host") << "ftp://kelvu.community/kx42" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("smb") << "smb://server/share" << false;
        QTest::newRow("registered handler") << "ms-settings:privacy" << false;
        QTest::newRow("mailto") << "mailto:someone@example.org" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // With a single slash the rest is a path, so the address has no host.
        QTest::newRow("https without a host") << "https:/relative/path" << false;
        QTest::newRow("relative") << "/kx42" << false;
        QTest::newRow("not an address") << "just some words" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebAddressesGoToTheBrowser()
    {
        QFETCH(QString, text);
        QFETCH(bool, launched);
        Fixture f;
        f.open(text);
        QVERIFY(f.stack.pushes.isEmpty());
        QCOMPARE(f.launcher.launched.size(), launched ? 1 : 0);
        // QUrl puts the scheme in lower case as it parses, so the row in capitals is compared in
        // that form on both sides.
        if (launched)
            QCOMPARE(f.launcher.launched.first(), QUrl(text));
    }

    void aFailedLaunchIsIgnored()
    {
        Fixture f;
        f.launcher.fail = true;
        f.open(QStringLiteral("https://example.org/"));
        // One entry: the launch was tried, its failure did not come out of open(), and it was not
        // repeated.
        QCOMPARE(f.launcher.launched.size(), 1);
    }

    void routeKelvuLinkSaysWhetherAPageWasPushed()
    {
        Fixture f;
        QVERIFY(routeKelvuLink(&f.navigator, &f.controller, QStringLiteral("kx1")));
        QVERIFY(!routeKelvuLink(&f.navigator, &f.controller, QStringLiteral("https://example.org/kx1")));
        // The link that was routed above now has no stack to go to, and the result has to say so.
        f.navigator.detach(&f.stack);
        QVERIFY(!routeKelvuLink(&f.navigator, &f.controller, QStringLiteral("kx1")));
    }

    // QML's handler works on the application's navigator with the registered launcher.
    void theSingletonUsesTheRegisteredLauncher()
    {
        RecordingUrlLauncher launcher;
        PlatformRegistry::registerService(UrlLauncher::serviceName(), &launcher);
        // Neither a navigator nor a launcher is passed: the instance finds both itself.
        ContentLinkHandler::instance()->openContentLink(nullptr, QStringLiteral("https://example.org/a"));
        QCoreApplication::processEvents();
        QCOMPARE(launcher.launched, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/a"))}));
    }
};

KELVU_TEST_MAIN(TestContentLinkHandler)
#include "tst_content_link_handler.moc"
