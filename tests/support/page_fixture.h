#pragma once

#include "app/controller/app_controller.h"
#include "core/common/clock.h"
#include "support/fakes/fake_connectivity_service.h"
#include "support/fakes/fake_deep_link_source.h"
#include "support/fakes/fake_video_controller_factory.h"
#include "support/fakes/memory_secure_storage.h"
#include "support/fakes/recording_audio_service.h"
#include "support/fakes/recording_audio_session.h"
#include "support/fakes/recording_clipboard.h"
#include "support/fakes/recording_file_selector.h"
#include "support/fakes/recording_media_session_backend.h"
#include "support/fakes/recording_notification_service.h"
#include "support/fakes/recording_screen_brightness.h"
#include "support/fakes/recording_screen_geometry.h"
#include "support/fakes/recording_share_service.h"
#include "support/fakes/recording_url_launcher.h"
#include "support/fakes/recording_wake_lock.h"
#include "support/fakes/recording_window_manager.h"
#include "support/wait_site.h"

#include <QAccessible>
#include <QPointF>
#include <QPointer>
#include <QRegularExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QSize>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class HomeShellState;

// The page test harness: the real root view KelvuApp over the real AppController (in-memory secure store,
// a clock that stands still) against the run's fake services (with the demo's seeded routes) and recording
// fakes of every platform service, in a window of a given size. It drives the view as a user would and
// fails a test in which the QML engine reports a warning.
//
// One fixture per test program, made once; reset() between tests pops to the root, closes every sheet,
// signs out, clears the notices and replaces the platform fakes:
//
//     class TestDiscoverView : public QObject
//     {
//         Q_OBJECT
//         PageFixture app;
//     private Q_SLOTS:
//         void initTestCase() { QVERIFY(app.start()); }
//         void cleanup() { app.finishTest(); }   // fails the test on a QML warning, then resets
//
//         void aCardOpensItsPage()
//         {
//             QVERIFY(app.tap("contentCard"));
//             QCOMPARE(app.topPageName(), QStringLiteral("ContentDetailPage"));
//             QVERIFY(app.waitForText("内容详情"));
//             QVERIFY(app.screenshot("discover_card_opened"));
//         }
//     };
//
// Items are found by objectName in the item tree of the whole window (sheets and dialogs included); a
// visible one wins over a hidden one of the same name. Every action answers false, with the reason logged,
// when it could not be done, so a test writes QVERIFY(app.tap(...)).
class PageFixture
{
public:
    // The recording platform services, registered by name as the host registers the real ones. Replaced by
    // reset(): look them up at each use, never keep one.
    struct Platform
    {
        RecordingClipboard clipboard;
        RecordingUrlLauncher urlLauncher;
        RecordingShareService share;
        RecordingFileSelector fileSelector;
        RecordingNotificationService notifications;
        FakeConnectivityService connectivity;
        FakeDeepLinkSource deepLinks;
        RecordingScreenBrightness brightness;
        RecordingScreenGeometry screenGeometry;
        RecordingWakeLock wakeLock;
        RecordingWindowManager windowManager;
        RecordingMediaSessionBackend mediaSession;
        RecordingAudioService audioService;
        RecordingAudioSession audioSession;
        FakeVideoControllerFactory videoPlayer;
    };

    // The size start() gives the window and reset() brings it back to. A head wait given shortens how long the
    // controller's clients wait for an answer's head, for a suite whose service takes requests and never answers.
    explicit PageFixture(QSize size = QSize(800, 900),
                         std::optional<std::chrono::milliseconds> headWait = std::nullopt);
    ~PageFixture();
    PageFixture(const PageFixture &) = delete;
    PageFixture &operator=(const PageFixture &) = delete;

    // Builds everything, shows the window and waits until the controller's start has loaded the home lists, or,
    // without awaitLists, only until the shell has built its tabs: for a start whose requests are held.
    bool start(bool awaitLists = true);
    // Ends a test: fails it when the QML engine reported a warning during it, or when an image of the window
    // loaded a service address without ServicePicture (as it stood at a screenshot or at the end), then resets.
    void finishTest();
    // Back to the state after start(): the root page on tab 0, no sheet, signed out, no notices, fresh
    // platform fakes, the fake services' scripted replies and records dropped, the first size, light theme.
    void reset();

    // ---- What the test works with ----
    QQuickView &window() { return m_view; }
    QQuickItem *rootView() const { return m_root; }
    AppController &controller() { return *m_controller; }
    HomeShellState *shell() const;
    Platform &platform() { return *m_platform; }
    MemorySecureStorage &secureStorage() { return m_storage; }
    ManualClock &clock() { return m_clock; }

    // ---- Finding ----
    QQuickItem *item(const QString &objectName) const;
    QList<QQuickItem *> items(const QString &objectName) const;
    // A visible item whose text property is exactly the text.
    QQuickItem *itemWithText(const QString &text) const;
    // Visible: shown, not fully transparent along its ancestors, not empty, and at least partly inside the
    // window.
    bool isShown(const QQuickItem *item) const;

    // ---- Acting ----
    // Every action first waits until it can land where the test means it to: no page slide or sheet rise
    // under way, no list around the item still moving (a tap on a rebound only stops it), and the window's
    // layout done (rows placed where they will be drawn).
    // A click at the item's centre.
    bool tap(QQuickItem *item);
    bool tap(const QString &objectName) { return tap(item(objectName)); }
    // Pressed at the item's centre and held until what stands there reports the hold (a press-and-hold or
    // long-press signal; start() shortens the interval to holdIntervalMs), then released.
    bool longPress(QQuickItem *item);
    // The same at a point of the window, for a part of an item (a link inside a text).
    bool longPressAt(QPointF scenePoint);
    // Gives the item active focus and types into it; Latin-1 text as key clicks, anything else as a committed
    // input-method text, as a Chinese input method delivers it.
    bool typeInto(QQuickItem *item, const QString &text);
    // Into whatever has active focus.
    void type(const QString &text);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // One mouse-wheel step at the item's centre: 120 is one notch away from the user (scrolls up), -120 one
    // towards the user (scrolls down).
    bool wheel(QQuickItem *item, int angleDeltaY = -120);
    // A press at the item's centre, moved by delta in steps, and released: a drag, or a flick when short
    // and quick.
    bool drag(QQuickItem *item, QPointF delta, int steps = 10);
    // The same drag held still before the release: a list follows the finger and does not fling on.
    bool dragAndHold(QQuickItem *item, QPointF delta, int steps = 10);
    // Pull-to-refresh: once the list is at rest at its top (a header still growing or a rebound would turn
    // the pull's first part into a scroll), a drag down well past the refresh threshold.
    bool pull(QQuickItem *flickable);
    // Scrolls a Flickable (ListView, GridView) down most of a screen at a time, a frame apart, until it is
    // at its end; false when it never gets there.
    bool scrollToEnd(QQuickItem *flickable);
    // Sets a Flickable's position so that the item inside it stands a little below its top (or as near as
    // the content allows), then waits until the item shows.
    bool reveal(QQuickItem *flickable, QQuickItem *item);
    // The press action of the item's accessible interface, as a screen reader presses a control.
    bool accessiblePress(QQuickItem *item);
    bool accessiblePress(const QString &objectName) { return accessiblePress(item(objectName)); }
    // The name a screen reader reads for the item.
    QString accessibleName(QQuickItem *item) const;
    // The screen reader's focus action on the item, as it moves its own focus there.
    bool accessibleFocus(QQuickItem *item);

    // ---- Every page of the registry ----
    // The card of a video (type 1) or an article (type 0), as a content page is pushed with it.
    static QVariant contentCard(qint64 id, int type, const QString &title);
    // The address of a path on the fake service's image host.
    static QString cdn(const QString &path);
    // What the named entry of the page registry opens with from the demo service's seeded data: the app
    // controller where its file takes one, and the values it is built from. An entry not listed needs nothing
    // more, so a page is opened with this as soon as it is registered.
    QVariantMap demoArguments(const QString &name) const;
    // Pushes the page or opens the sheet with its demo arguments, then waits for its loads.
    bool openDemo(const QString &name);
    // The item that holds the top page or sheet (a sheet's popup item); the root page at the root.
    QQuickItem *topLayer() const;
    // What shows in front: the topmost popup (a sheet, a dialog or one a page holds, a tooltip aside), else
    // the top layer.
    QQuickItem *frontLayer() const;
    // Until no busy indicator turns in the top page or sheet, for at most the time, and what moves has settled.
    bool waitForLoads(int timeoutMs = 10000);

    // ---- What a screen reader finds ----
    // Every node of the window's accessibility tree, depth first, the window's own first.
    QList<QAccessibleInterface *> accessibleNodes() const;
    // Showing, as a screen reader tells it: neither invisible nor offscreen.
    static bool accessibleShowing(QAccessibleInterface *node);
    // The item of the first showing node with the name (and the role, unless NoRole); null when none.
    QQuickItem *accessibleItem(const QString &name, QAccessible::Role role = QAccessible::NoRole) const;
    // One line a showing node (role, name, object name), for a failure's message.
    QString accessibleTree() const;
    static QString describe(QAccessibleInterface *node);
    // What a screen reader finds amiss, one line each: a control that shows without a name or offers another
    // action before its press, and anything that shows outside the top page or sheet (the transient notice
    // aside).
    QStringList accessibilityFaults() const;
    // What the keyboard finds amiss, one line each, Tab pressed round the focus chain: a stop outside the top
    // page or sheet, one that does not show or shows without the focus ring, and a control that shows but
    // no stop reaches.
    QStringList keyboardFaults();
    // The focus ring shows around the whole of the item (outside its edge when it is a text field).
    bool focusRingAround(const QQuickItem *item) const;
    // The window at a new size; waits until the root view has it.
    bool resize(QSize size);
    void setDarkTheme(bool dark);

    // ---- Waiting ----
    // Each answers false when the time is up, and then logs what it waited for and where it was called.
    bool waitFor(const std::function<bool()> &condition, int timeoutMs = KelvuTest::defaultTimeoutMs,
                 KelvuTest::WaitSite where = KelvuTest::WaitSite::here());
    // Until it shows, then until what moves has settled.
    bool waitForText(const QString &text, int timeoutMs = KelvuTest::defaultTimeoutMs,
                     KelvuTest::WaitSite where = KelvuTest::WaitSite::here());
    bool waitForItem(const QString &objectName, int timeoutMs = KelvuTest::defaultTimeoutMs,
                     KelvuTest::WaitSite where = KelvuTest::WaitSite::here());
    // Until the page stack's slide and every sheet's and dialog's rise or fall have finished.
    bool waitForTransitions(int timeoutMs = KelvuTest::defaultTimeoutMs,
                            KelvuTest::WaitSite where = KelvuTest::WaitSite::here());
    // Until the window's pending layout is done: rows and other laid-out items stand where they will be drawn.
    bool waitForLayout(int timeoutMs = KelvuTest::defaultTimeoutMs,
                       KelvuTest::WaitSite where = KelvuTest::WaitSite::here());
    // Until nothing is left to happen by itself: no transition, movement or layout under way, and no request
    // to the fake services for quietMs (and a few turns of the event loop). For a check that something did
    // not happen: first wait for what did, then settle, then look.
    bool settle(int quietMs = 300, KelvuTest::WaitSite where = KelvuTest::WaitSite::here());
    // Until the item, when it is a Flickable (ListView, GridView, PathView), and every one that holds it have
    // stopped moving: no drag, fling or rebound under way.
    bool waitForRest(QQuickItem *item, int timeoutMs = KelvuTest::defaultTimeoutMs,
                     KelvuTest::WaitSite where = KelvuTest::WaitSite::here());

    // ---- The service ----
    // Logs in a seeded member of the fake service (by default 林晓雨, 10001) through the controller.
    bool signIn(const QString &account = QStringLiteral("linxiaoyu"),
                const QString &password = QStringLiteral("xiaoyu2024"));
    bool signOut();

    // ---- Navigation ----
    // The newest page or sheet: its registry name and the arguments it was pushed with; empty at the root.
    QString topPageName() const;
    QVariantMap topPageArguments() const;

    // ---- What showed ----
    // Every transient notice since the test began, oldest first.
    QStringList notices() const;
    // The window as drawn, saved as <name>.png in KelvuTest::artifactsDir().
    bool screenshot(const QString &name);
    // What the QML engine reported during this test.
    QStringList qmlWarnings() const;
    // A warning this test provokes on purpose (an image the service answers with 404 makes Image warn):
    // finishTest() lets those that match pass.
    void expectQmlWarning(const QRegularExpression &pattern) { m_expectedWarnings.append(pattern); }

    // The press-and-hold interval while the fixture runs.
    static constexpr int holdIntervalMs = 250;

private:
    void installPlatform();
    QPointF centreOf(QQuickItem *item) const;
    bool canAct(QQuickItem *item, const char *action);
    // What still moves: a page's slide or a sheet's rise, a list around the item; empty when nothing does.
    QString transitionUnderWay() const;
    QString movingAround(QQuickItem *item) const;
    bool laidOut() const;
    // The items whose layout is still to be done, for the message of a wait that gave up on it.
    QString awaitingLayout() const;
    bool dragThenRelease(QQuickItem *item, QPointF delta, int steps, int releaseDelayMs);
    bool accessibleAction(QQuickItem *item, const QString &action, const char *verb);
    // The images in the window that load a service address themselves, not through ServicePicture.
    QStringList barePictures() const;

    QSize m_size;
    std::optional<std::chrono::milliseconds> m_headWait;
    std::unique_ptr<KelvuApiClient> m_client;
    MemorySecureStorage m_storage;
    ManualClock m_clock;
    std::unique_ptr<AppController> m_controller;
    std::unique_ptr<Platform> m_platform;
    QQuickView m_view;
    QPointer<QQuickItem> m_root;
    int m_previousHoldInterval = 0;
    QList<QRegularExpression> m_expectedWarnings;
    QStringList m_barePictures;
};
