/*
 * Checks where a tapped system notification leads: routeNotificationTap turns the payload into tab
 * requests on the controller and takes the navigator back to its root page. The payload table runs
 * once with a navigator that has pages open and once with one not yet attached to a stack. The
 * controller keeps a requested sub-tab and, apart from it, whether that request is still to be
 * consumed, so both are checked.
 */
#include "app/controller/controller_fixture.h"
#include "app/shell/notification_tap_router.h"
#include "core/navigation/navigator.h"
#include "core/navigation/page_registry.h"
#include "core/navigation/route_observer.h"
#include "support/fakes/recording_page_stack.h"

#include <QSignalSpy>

namespace {

// Stands for "no notification sub-tab requested" in the table's last column. The test then expects
// the earlier value, 2, to remain.
constexpr int none = -1;

// A navigator over a recording stack, its pages registered but not yet attached.
struct Navigation
{
    // The navigator is given the addresses of the observer and the registry, so both are declared,
    // and so built, before it.
    RouteObserver observer{nullptr};
    PageRegistry registry;
    Navigator navigator{&observer, &registry, nullptr};
    RecordingPageStack stack;

    Navigation() { registry.registerPage(QStringLiteral("SearchPage"), QUrl(QStringLiteral("qrc:/test/S.qml"))); }
    void showTwoPages()
    {
        // Pages can be pushed once the stack is attached. Two are opened so that a return to the
        // root shows as a change of depth.
        navigator.attach(&stack, &stack.root);
        navigator.push(QStringLiteral("SearchPage"));
        navigator.push(QStringLiteral("SearchPage"));
    }
};

} // namespace

class TestNotificationTapRouter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aTapOpensTheSubTabOfItsPayload_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("navigatorExists");
        QTest::addColumn<int>("messageSubTab");
        QTest::addColumn<int>("notifySubTab");

        // Payloads match exactly: a capital, a leading space or an extra letter leads to the
        // private messages, sub-tab 0, just as "dm" and an empty payload do.
        const QList<std::tuple<const char *, int, int>> table = {
            {"like", 1, 0},     {"comment", 1, 1}, {"mention", 1, 2}, {"system", 1, 3},
            {"dm", 0, none},    {"", 0, none},     {"System", 0, none}, {" like", 0, none},
            {"likes", 0, none},
        };
        for (bool navigatorExists : {true, false}) {
            for (const auto &[payload, messageTab, notifyTab] : table) {
                QTest::addRow("\"%s\"%s", payload, navigatorExists ? "" : " before the navigator")
                    << QString::fromUtf8(payload) << navigatorExists << messageTab << notifyTab;
            }
        }
    }
    void aTapOpensTheSubTabOfItsPayload()
    {
        QFETCH(QString, payload);
        QFETCH(bool, navigatorExists);
        QFETCH(int, messageSubTab);
        QFETCH(int, notifySubTab);
        ControllerTest::Fixture fixture;
        AppController &controller = *fixture.controller;
        // A sub-tab left from an earlier request, which a private-message tap must not change.
        controller.openMessagesTab(1, 2);
        // Consuming takes the pending request but leaves the value 2 in place. A later true can
        // therefore come only from the tap.
        QVERIFY(controller.consumeNotifySubTab());
        Navigation navigation;
        if (navigatorExists)
            navigation.showTwoPages();
        QSignalSpy homeTabRequests(&controller, &AppController::homeTabChanged);

        routeNotificationTap(&navigation.navigator, controller, payload);

        QCOMPARE(controller.homeTab(), 2);
        QCOMPARE(controller.messageSubTab(), messageSubTab);
        QCOMPARE(controller.notifySubTab(), notifySubTab == none ? 2 : notifySubTab);
        QCOMPARE(controller.consumeNotifySubTab(), notifySubTab != none);
        // Without an attached stack nothing is popped and the depth stays 0, yet the tab requests
        // checked above are still made.
        QCOMPARE(navigation.stack.popsToRoot, navigatorExists ? 1 : 0);
        QCOMPARE(navigation.navigator.depth(), navigatorExists ? 1 : 0);
        QCOMPARE(navigation.stack.pushes.size(), navigatorExists ? 2 : 0);
    }

    void noNavigatorAtAllChangesOnlyTheTabRequests()
    {
        ControllerTest::Fixture fixture;
        routeNotificationTap(nullptr, *fixture.controller, QStringLiteral("system"));
        QCOMPARE(fixture.controller->homeTab(), 2);
        QCOMPARE(fixture.controller->messageSubTab(), 1);
        QCOMPARE(fixture.controller->notifySubTab(), 3);
    }
};

KELVU_TEST_MAIN(TestNotificationTapRouter)
#include "tst_notification_tap_router.moc"
