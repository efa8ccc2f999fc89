/*
 * Runs the whole app in one QQuickView for UI tests: it builds the QML root against fake services,
 * then finds, presses, scrolls and reads items as a user or a screen reader would. start() comes
 * first, since it makes the controller and the root that the other methods reach for, and
 * finishTest() ends each test by resetting the app and checking what was recorded. Pointer actions
 * on an item pass through canAct(), which waits until the screen is at rest, because the point to
 * press is taken from where the item stands at that moment. Recorded warnings are kept at file
 * level, as a Qt message handler is a plain function with no object to hold them.
 */
#include "support/page_fixture.h"

#include "shared_ui/scroll_memory.h"

#include "app/shell/home_shell_state.h"
#include "app/shell/kelvu_app_state.h"
#include "app/shell/notice_host.h"
#include "core/navigation/navigation_route.h"
#include "core/navigation/navigator.h"
#include "core/platform/platform_registry.h"
#include "core/theme/theme.h"
#include "fake_service/fake_service.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleHints>
#include <QtQuickTest/quicktest.h>
#include <QWheelEvent>
#include <algorithm>
#include <memory>
#include <vector>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

// Built in local time, so the wall clock reads 15:00 whatever zone the machine is in, while the
// milliseconds since the epoch differ from zone to zone.
const QDateTime startTime(QDate(2024, 5, 6), QTime(15, 0), Qt::LocalTime);

// Every warning the QML engine prints names its QML file; console.warn and console.error come under the
// "qml" and "js" categories.
QStringList *recordedWarnings = nullptr;
// The handler that recordingHandler() displaced. Messages are passed on to it, so recording a
// warning does not keep it out of the test's output.
QtMessageHandler previousHandler = nullptr;

// Decides by category first, then by the file in the context. C++ code reports a source path
// without such a scheme, so its messages fall through to false.
bool fromQml(const QMessageLogContext &context)
{
    // Both pointers may be null: Qt leaves the file out of the context in release builds unless
    // told otherwise.
    const QLatin1StringView category(context.category ? context.category : "");
    if (category == QLatin1StringView("qml") || category == QLatin1StringView("js"))
        return true;
    const QLatin1StringView file(context.file ? context.file : "");
    return file.startsWith(QLatin1StringView("qrc:")) || file.startsWith(QLatin1StringView("file:"));
}

// Debug and info messages are passed on but not recorded. The null check matters once the
// destructor has run while another handler stood on top: that one may still call this function,
// which then only forwards.
void recordingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (recordedWarnings && type != QtDebugMsg && type != QtInfoMsg && fromQml(context))
        recordedWarnings->append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// Items made by repeaters and loaders hang in the item tree only, so walk that instead of the object tree.
void collect(QQuickItem *item, QList<QQuickItem *> &into)
{
    // Depth first, each child ahead of its own descendants, and the starting item left out: for a
    // root holding b and d, with c inside b, the list is b, c, d. item() and itemWithText() return
    // the first match in this order.
    for (QQuickItem *child : item->childItems()) {
        into.append(child);
        collect(child, into);
    }
}

// Tells type() whether it can send the text as single key clicks. "é" (0xE9) passes; a newline,
// which is not printable, or "你" (0x4F60) fails and with it the whole text.
bool isLatin1Text(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xff || !c.isPrint())
            return false;
    }
    return true;
}

} // namespace

// Only stores the settings. The app is built in start(), once the fakes stand in the registry; a
// headWait given here makes start() create a client with that limit.
PageFixture::PageFixture(QSize size, std::optional<std::chrono::milliseconds> headWait)
    : m_size(size), m_headWait(headWait), m_clock(startTime.toMSecsSinceEpoch())
{
}

PageFixture::~PageFixture()
{
    // Restores the handler found, unless someone installed another one since.
    if (recordedWarnings) {
        // Qt offers no way to ask for the current handler without replacing it, so it is swapped
        // out and, if it turns out not to be ours, swapped back in.
        const QtMessageHandler replaced = qInstallMessageHandler(previousHandler);
        if (replaced != recordingHandler)
            qInstallMessageHandler(replaced);
        delete recordedWarnings;
        // recordingHandler() tests this pointer, and so does the next fixture's start(), so it
        // must not outlive the list.
        recordedWarnings = nullptr;
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(m_previousHoldInterval);
    }
}

// The order counts: the fakes and the clock go in before the controller is made, and the
// controller is set before the root's creation completes. Returns false with a warning at the
// first stage that fails. With awaitLists false only the shell's tabs are awaited, so a test can
// begin while the lists are still loading or have failed.
bool PageFixture::start(bool awaitLists)
{
    // Guards against a second installation, which would return recordingHandler() as its own
    // predecessor and make it call itself without end.
    if (!recordedWarnings) {
        recordedWarnings = new QStringList;
        previousHandler = qInstallMessageHandler(recordingHandler);
    }
    // Style hints belong to the application, not to the fixture, so the value found is kept for
    // the destructor to put back.
    m_previousHoldInterval = QGuiApplication::styleHints()->mousePressAndHoldInterval();
    QGuiApplication::styleHints()->setMousePressAndHoldInterval(holdIntervalMs);
    // Controls tell a screen reader their roles only while one is active: activate the platform's bridge as a
    // running screen reader does, so controls built later join the tree too.
    if (QPlatformAccessibility *bridge = QGuiApplicationPrivate::platformIntegration()->accessibility())
        bridge->setActive(true);
    else
        QAccessible::setActive(true);

    KelvuTest::clearStandardFolders();
    // Theme and NoticeHost are shared instances that outlive a fixture, so what an earlier one
    // left in them is cleared before the app is built.
    Theme::instance()->setAnimationDuration(0);
    NoticeHost::instance()->dismiss();
    NoticeHost::instance()->clearHistory();
    // Offsets kept for the run would open the next test's page where this one left it.
    ScrollMemory::instance()->clear();
    installDemoRoutes(KelvuTest::api(), KelvuTest::latest());
    // Registered once, unlike the fakes in installPlatform(): the controller is given this same
    // address below, so reset() empties the storage in place instead of replacing it.
    PlatformRegistry::registerService(SecureStorage::registryName, &m_storage);
    installPlatform();

    AppController::Dependencies dependencies;
    dependencies.secureStorage = &m_storage;
    dependencies.clock = &m_clock;
    // The demo confirms an upload at the second ask.
    dependencies.videoUploadConfirmInterval = std::chrono::milliseconds(50);
    // The unread poll's tick would land amid the requests a suite counts, once a loaded machine has run the
    // suite for longer than the half minute between ticks.
    dependencies.unreadPollInterval = std::chrono::hours(1);
    // The limit goes to both services, to one through a client made here and to the other through
    // its settings. The controller gets a plain pointer to the client, so m_client has to live for
    // as long as the controller uses it.
    if (m_headWait) {
        KelvuApiClient::Settings settings;
        settings.replyLimits.headWait = *m_headWait;
        m_client = std::make_unique<KelvuApiClient>(settings);
        dependencies.client = m_client.get();
        dependencies.latest.replyLimits.headWait = *m_headWait;
    }
    m_controller = std::make_unique<AppController>(dependencies);

    // Makes the root follow the window's size, which resize() relies on when it waits for the root
    // to reach the new width and height.
    m_view.setResizeMode(QQuickView::SizeRootObjectToView);
    // Created in two steps instead of by setSource(): Component.onCompleted handlers run only in
    // completeCreate(), so a controller set between the two is in place when they look for it.
    auto *component = new QQmlComponent(m_view.engine(), &m_view);
    // The address only gives the snippet a name. Its qrc: scheme also makes fromQml() count
    // warnings that come from the snippet itself.
    component->setData("import Kelvu\nKelvuApp {}\n", QUrl(QStringLiteral("qrc:/test/page_fixture.qml")));
    QObject *created = component->beginCreate(m_view.rootContext());
    m_root = qobject_cast<QQuickItem *>(created);
    // Null when creation failed and also when the root object is no item. The view has not been
    // handed the object yet, so it is deleted here; deleting null does nothing.
    if (!m_root) {
        qWarning().noquote() << "The root view could not be built:" << component->errorString();
        delete created;
        return false;
    }
    m_root->setProperty("controller", QVariant::fromValue<QObject *>(m_controller.get()));
    component->completeCreate();
    m_view.setContent(QUrl(), component, m_root);
    m_view.resize(m_size);
    m_view.show();
    m_view.requestActivate();
    // A window that is not exposed draws no frames, and the tabs awaited below are built only
    // after the first one.
    if (!QTest::qWaitForWindowExposed(&m_view, KelvuTest::defaultTimeoutMs)) {
        qWarning("The window was never shown");
        return false;
    }

    // The root view starts the controller; the home and category lists are what every page test expects,
    // and the tabs the shell builds after its first frame.
    const bool started = waitFor([this, awaitLists] {
        // Looked up anew at each poll, as the property may still be null while the root is
        // building its shell.
        QObject *shell = m_root->property("homeShell").value<QObject *>();
        if (!awaitLists)
            return shell && shell->property("tabsBuilt").toBool();
        // The request counts are needed beside the loading flags: a flag can also be false before
        // its request has gone out, and the wait would then end too early.
        return KelvuTest::api().requestCount(QStringLiteral("/v1/recommend/get")) > 0
               && KelvuTest::api().requestCount(QStringLiteral("/v1/category/all")) > 0
               && !m_controller->homeLoading() && !m_controller->categoriesLoading() && shell
               && shell->property("tabsBuilt").toBool();
    });
    if (!started) {
        qWarning("The controller's start did not finish");
        return false;
    }
    // Checked here so that a warning from the start is not blamed on the first test. The patterns
    // in m_expectedWarnings do not apply at this point.
    if (!recordedWarnings->isEmpty()) {
        qWarning().noquote() << "The root view warned while it started:\n" + recordedWarnings->join(u'\n');
        return false;
    }
    return waitForTransitions();
}

// QVERIFY2 returns from the function on failure, so the app is reset and the lists are emptied
// before the first check. A failing test then leaves nothing behind for the next one.
void PageFixture::finishTest()
{
    // Gathered before reset() pops the pages that hold them, and joined with those seen at each
    // screenshot, whose pages may be gone by now. An image seen both times is reported once.
    QStringList bare = m_barePictures + barePictures();
    bare.removeDuplicates();
    m_barePictures.clear();
    reset();
    // Read after reset(), so that a warning raised while the pages are taken down still counts
    // against this test.
    QStringList warnings = qmlWarnings();
    warnings.removeIf([this](const QString &warning) {
        // A pattern needs to match only some part of a warning, and one pattern may excuse
        // several. A pattern that matched nothing is not reported.
        return std::any_of(m_expectedWarnings.cbegin(), m_expectedWarnings.cend(),
                           [&](const QRegularExpression &pattern) { return pattern.match(warning).hasMatch(); });
    });
    m_expectedWarnings.clear();
    if (recordedWarnings)
        recordedWarnings->clear();
    QVERIFY2(warnings.isEmpty(), qPrintable(QStringLiteral("The QML engine warned:\n") + warnings.join(u'\n')));
    // Qt's Image decodes a fit or a crop at the larger ratio of its box's sides, whatever the picture's shape.
    QVERIFY2(bare.isEmpty(), qPrintable(QStringLiteral("Images that load a service address without ServicePicture:\n")
                                        + bare.join(u'\n')));
}

// Looks at all items in the window, shown or not, and picks those whose class derives from Qt's
// image base and whose source is an http or https address. Pictures from qrc: or file: addresses
// are passed over.
QStringList PageFixture::barePictures() const
{
    QStringList found;
    QList<QQuickItem *> pending{m_view.contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        pending += item->childItems();
        if (!item->inherits("QQuickImageBase"))
            continue;
        const QUrl source = item->property("source").toUrl();
        if (source.scheme() != u"http" && source.scheme() != u"https")
            continue;
        // The context names the QML file that declares the item, which helps to find one without
        // an object name. It is null for an item that no QML file made.
        const QQmlContext *context = qmlContext(item);
        found.append(QStringLiteral("%1 in %2: %3")
                         .arg(item->objectName(), context ? context->baseUrl().toString() : QString(), source.toString()));
    }
    return found;
}

// Brings the app back to its state after start() without building it again. The results of the
// waits are ignored, so a step that times out does not keep the later ones from running.
void PageFixture::reset()
{
    Navigator::instance()->popToRoot();
    waitForTransitions();
    // Popped pages go before the platform fakes they may still call (a player releasing its wake lock).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Goes before the storage is cleared, so that keys read, written or removed while signing out
    // are wiped from the records and do not appear in the next test's.
    signOut();
    m_storage.values.clear();
    m_storage.failReads = m_storage.failWrites = m_storage.failRemoves = false;
    m_storage.readKeys.clear();
    m_storage.writtenKeys.clear();
    m_storage.removedKeys.clear();
    m_clock.set(startTime.toMSecsSinceEpoch());
    NoticeHost::instance()->dismiss();
    NoticeHost::instance()->clearHistory();
    // Offsets kept for the run would open the next test's page where this one left it.
    ScrollMemory::instance()->clear();
    installPlatform();
    KelvuTest::api().reset();
    KelvuTest::latest().reset();
    if (HomeShellState *home = shell())
        home->switchTab(HomeShellState::HomeTab);
    setDarkTheme(false);
    // Back to the size given to the constructor, as a test may have called resize() with another.
    resize(m_size);
    // Pages popped in this test go now, not in the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Replaces the platform fakes with new ones, so what a test set or recorded on them vanishes with
// the old set. The registry is given plain addresses, and a lookup between deletion and
// registration would find a dead object. A pointer to a fake taken before this call must not be
// used after it.
void PageFixture::installPlatform()
{
    auto fresh = std::make_unique<Platform>();
    Platform &p = *fresh;
    PlatformRegistry::registerService(Clipboard::serviceName(), &p.clipboard);
    PlatformRegistry::registerService(UrlLauncher::serviceName(), &p.urlLauncher);
    PlatformRegistry::registerService(ShareService::serviceName(), &p.share);
    PlatformRegistry::registerService(FileSelector::serviceName(), &p.fileSelector);
    PlatformRegistry::registerService(NotificationService::registryName, &p.notifications);
    PlatformRegistry::registerService(ConnectivityService::serviceName(), &p.connectivity);
    PlatformRegistry::registerService(DeepLinkSource::serviceName(), &p.deepLinks);
    PlatformRegistry::registerService(ScreenBrightness::serviceName(), &p.brightness);
    PlatformRegistry::registerService(ScreenGeometry::serviceName(), &p.screenGeometry);
    PlatformRegistry::registerService(WakeLock::serviceName(), &p.wakeLock);
    PlatformRegistry::registerService(WindowManager::serviceName(), &p.windowManager);
    PlatformRegistry::registerService(MediaSessionBackend::serviceName(), &p.mediaSession);
    PlatformRegistry::registerService(BackgroundAudioService::serviceName(), &p.audioService);
    PlatformRegistry::registerService(AudioSession::serviceName(), &p.audioSession);
    PlatformRegistry::registerService(VideoControllerFactory::serviceName(), &p.videoPlayer);
    // The old ones go only once the new ones stand in the registry.
    m_platform = std::move(fresh);
}

// Null before start() has built a root, or when no object of that name and type hangs below it.
// findChild() searches the object tree, not the item tree that collect() walks.
HomeShellState *PageFixture::shell() const
{
    return m_root ? m_root->findChild<HomeShellState *>(QStringLiteral("homeShellState")) : nullptr;
}

// ---- Finding ----

QList<QQuickItem *> PageFixture::items(const QString &objectName) const
{
    QList<QQuickItem *> all;
    collect(const_cast<QQuickView &>(m_view).contentItem(), all);
    QList<QQuickItem *> named;
    for (QQuickItem *candidate : std::as_const(all)) {
        if (candidate->objectName() == objectName)
            named.append(candidate);
    }
    return named;
}

// Prefers a shown item and falls back to the first hidden one, so null means that no item has the
// name, and a result does not prove that it shows. With two items of one name, the first invisible
// and the second in view, the second is returned.
QQuickItem *PageFixture::item(const QString &objectName) const
{
    const QList<QQuickItem *> named = items(objectName);
    for (QQuickItem *candidate : named) {
        if (isShown(candidate))
            return candidate;
    }
    return named.isEmpty() ? nullptr : named.constFirst();
}

// Has no fallback to hidden items, unlike item(). It reads the property by name, so labels,
// buttons and text fields all match, and the text must be equal in full, case included. Items
// without the property give an invalid value and are left out even when an empty text is sought.
QQuickItem *PageFixture::itemWithText(const QString &text) const
{
    QList<QQuickItem *> all;
    collect(const_cast<QQuickView &>(m_view).contentItem(), all);
    for (QQuickItem *candidate : std::as_const(all)) {
        const QVariant value = candidate->property("text");
        if (value.isValid() && value.toString() == text && isShown(candidate))
            return candidate;
    }
    return nullptr;
}

// isVisible() already takes hidden ancestors into account, but opacity() is the item's own, hence
// the walk upwards. Overlapping the window by any part is enough: an item at y 590 in a window 600
// high counts. Items lying on top and clipping by a parent are not considered.
bool PageFixture::isShown(const QQuickItem *item) const
{
    if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    for (const QQuickItem *level = item; level; level = level->parentItem()) {
        if (level->opacity() <= 0)
            return false;
    }
    const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return inScene.intersects(QRectF(QPointF(0, 0), QSizeF(m_view.size())));
}

// ---- Acting ----

QPointF PageFixture::centreOf(QQuickItem *item) const
{
    // Of the part inside the window, for an item that a sheet's rise has not fully brought in yet.
    const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // An item 200 high at y 500 in a window 600 high is visible from 500 to 600, so the point lies
    // at y 550; the item's own centre, at 600, would miss the window. Without any overlap the
    // result is (0, 0), so callers check isShown() first.
    return inScene.intersected(QRectF(QPointF(0, 0), QSizeF(m_view.size()))).center();
}

// The order counts: a slide, a moving list or a pending layout can each change where the item is,
// so visibility and enabled state are tested only after all three have ended. Each wait has its
// own timeout, so one call can take three times the default. The action is used for the messages
// only.
bool PageFixture::canAct(QQuickItem *item, const char *action)
{
    // Not on something that a page's slide or a sheet's rise still moves.
    if (!KelvuTest::waitUntilQuietly([this] { return transitionUnderWay().isEmpty(); }, KelvuTest::defaultTimeoutMs)) {
        qWarning().noquote() << "Cannot" << action << item << ":" << transitionUnderWay() << "never ended";
        return false;
    }
    if (!item) {
        qWarning("Cannot %s: no such item", action);
        return false;
    }
    // A press on a list still flinging or rebounding only stops it, and a drag from there starts elsewhere.
    if (!KelvuTest::waitUntilQuietly([&] { return movingAround(item).isEmpty(); }, KelvuTest::defaultTimeoutMs)) {
        qWarning().noquote() << "Cannot" << action << item << ":" << movingAround(item) << "never came to rest";
        return false;
    }
    // Rows and other laid-out items take their places in the polish before the next frame; until then the
    // item's centre is where it was.
    if (!KelvuTest::waitUntilQuietly([this] { return laidOut(); }, KelvuTest::defaultTimeoutMs)) {
        qWarning().noquote() << "Cannot" << action << item << ": the window's layout never settled, awaited by"
                             << awaitingLayout();
        return false;
    }
    if (!isShown(item)) {
        qWarning().noquote() << "Cannot" << action << item << ": it is not shown";
        return false;
    }
    // False as well when an ancestor is disabled, since Qt Quick passes that state down.
    if (!item->isEnabled()) {
        qWarning().noquote() << "Cannot" << action << item << ": it is disabled";
        return false;
    }
    return true;
}

// True means that the click was sent, not that the item took it: the window delivers it to
// whatever lies on top at that point, as with a real pointer.
bool PageFixture::tap(QQuickItem *item)
{
    if (!canAct(item, "tap"))
        return false;
    QTest::mouseClick(&m_view, Qt::LeftButton, Qt::NoModifier, centreOf(item).toPoint());
    return true;
}

bool PageFixture::longPress(QQuickItem *item)
{
    if (!canAct(item, "long-press"))
        return false;
    return longPressAt(centreOf(item));
}

namespace {

// The signal that a hold at the point sets off: a control's or mouse area's press-and-hold, a tap handler's
// long press, of whatever stands under the point.
std::vector<std::unique_ptr<QSignalSpy>> holdSignalsAt(QQuickItem *root, QPointF scenePoint)
{
    // Looks the signal up by name, because the types that offer a press-and-hold share no common
    // base for it and their signals differ in arguments. An object without the signal adds no spy,
    // and the return stops after the first match so that an overload adds no second one.
    const auto spyOn = [](std::vector<std::unique_ptr<QSignalSpy>> &into, QObject *object, const char *name) {
        const QMetaObject *meta = object->metaObject();
        for (int index = 0; index < meta->methodCount(); ++index) {
            const QMetaMethod method = meta->method(index);
            if (method.methodType() == QMetaMethod::Signal && method.name() == name) {
                into.push_back(std::make_unique<QSignalSpy>(object, method));
                return;
            }
        }
    };
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // The root is added by hand, as collect() leaves out the item it starts from.
    QList<QQuickItem *> all{root};
    collect(root, all);
    for (QQuickItem *candidate : std::as_const(all)) {
        // Whatever lies under the point is watched, not just the topmost item, as a press may pass
        // through to one below. contains() expects the item's own coordinates, hence the mapping.
        if (!candidate->isVisible() || !candidate->contains(candidate->mapFromScene(scenePoint)))
            continue;
        spyOn(spies, candidate, "pressAndHold");
        // Pointer handlers are objects without a place in the item tree, so they have to be sought
        // among each item's object children.
        for (QObject *child : candidate->children()) {
            if (child->inherits("QQuickPointerHandler"))
                spyOn(spies, child, "longPressed");
        }
    }
    return spies;
}

} // namespace

// Makes none of canAct()'s checks, so a caller with a point of its own has to see to it that the
// screen is at rest. The spies are set up before the press, as a hold recognised before they exist
// would go unnoticed.
bool PageFixture::longPressAt(QPointF scenePoint)
{
    const std::vector<std::unique_ptr<QSignalSpy>> held = holdSignalsAt(m_view.contentItem(), scenePoint);
    if (held.empty()) {
        qWarning().noquote() << "Cannot long-press at" << scenePoint << ": nothing there answers a hold";
        return false;
    }
    const QPoint at = scenePoint.toPoint();
    QTest::mousePress(&m_view, Qt::LeftButton, Qt::NoModifier, at);
    // Released only once the hold timer has fired, however late a loaded machine lets it.
    const bool recognised = KelvuTest::waitUntilQuietly([&] {
        return std::any_of(held.cbegin(), held.cend(), [](const auto &spy) { return !spy->isEmpty(); });
    }, KelvuTest::defaultTimeoutMs);
    // Released even if the hold was not recognised; otherwise the button would stay down into the
    // next action.
    QTest::mouseRelease(&m_view, Qt::LeftButton, Qt::NoModifier, at);
    if (!recognised) {
        qWarning().noquote() << "Cannot long-press at" << scenePoint << ": the hold was never recognised by"
                             << held.size() << "press-and-hold signal(s) there";
        return false;
    }
    return true;
}

bool PageFixture::typeInto(QQuickItem *item, const QString &text)
{
    if (!canAct(item, "type into"))
        return false;
    // Focus is given without a click, which would also move the cursor. Existing text is not
    // cleared first: the new text goes in where the cursor or selection stands.
    item->forceActiveFocus(Qt::MouseFocusReason);
    if (!item->hasActiveFocus()) {
        qWarning().noquote() << "Cannot type into" << item << ": it takes no focus";
        return false;
    }
    type(text);
    return true;
}

// Latin-1 text goes as one key click per character, so key handlers see each of them; other text
// is committed in one piece, as an input method does. The choice is made for the whole text, so
// "a你" is committed entire. If nothing has the focus, such a commit is dropped without a message.
void PageFixture::type(const QString &text)
{
    if (isLatin1Text(text)) {
        for (const QChar c : text)
            QTest::keyClick(&m_view, c.toLatin1());
        return;
    }
    // The application's focus object depends on the window being active, which a platform may
    // refuse to a test window; the view's own active focus item then stands in.
    QObject *target = QGuiApplication::focusObject();
    if (!target)
        target = m_view.activeFocusItem();
    if (!target)
        return;
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(target, &commit);
}

void PageFixture::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(&m_view, key, modifiers);
}

// The angle is in eighths of a degree, as Qt counts it: a notch of a common mouse wheel is 120,
// and a negative value scrolls towards the end.
bool PageFixture::wheel(QQuickItem *item, int angleDeltaY)
{
    if (!canAct(item, "scroll"))
        return false;
    const QPointF at = centreOf(item);
    QWheelEvent event(at, m_view.mapToGlobal(at), QPoint(), QPoint(0, angleDeltaY), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // A Flickable ignores wheel steps that seem to arrive all at once.
    static QElapsedTimer clock;
    // Static, so that the timestamps keep rising over all calls in the process, whichever fixture
    // makes them.
    static quint64 last = 0;
    if (!clock.isValid())
        clock.start();
    // At least one millisecond above the last stamp, however fast the calls come. Two calls at an
    // elapsed time of 0 get 1000 and max(1001, 1000) = 1001; a third at 30 ms gets 1030.
    last = std::max<quint64>(last + 1, quint64(clock.elapsed()) + 1000);
    event.setTimestamp(last);
    QCoreApplication::sendEvent(&m_view, &event);
    return true;
}

bool PageFixture::drag(QQuickItem *item, QPointF delta, int steps)
{
    // The short pause before the release leaves the pointer's speed in place, so a Flickable may
    // fling on afterwards; dragAndHold() is the way to stop where the drag ends.
    return dragThenRelease(item, delta, steps, 10);
}

bool PageFixture::dragAndHold(QQuickItem *item, QPointF delta, int steps)
{
    // A Flickable flings only when the pointer moved within the last 100 ms before the release.
    return dragThenRelease(item, delta, steps, 150);
}

bool PageFixture::dragThenRelease(QQuickItem *item, QPointF delta, int steps, int releaseDelayMs)
{
    if (!canAct(item, "drag"))
        return false;
    const QPointF from = centreOf(item);
    QTest::mousePress(&m_view, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    // Equal steps 10 ms apart, since a drag begins only beyond a threshold and its speed is
    // measured from the moves: (0, 300) in 12 steps moves 25 at a time over 120 ms. Positions
    // count from where the press was, as the item itself may follow the pointer.
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(&m_view, (from + delta * (double(step) / steps)).toPoint(), 10);
    QTest::mouseRelease(&m_view, Qt::LeftButton, Qt::NoModifier, (from + delta).toPoint(), releaseDelayMs);
    return true;
}

// The list has to rest at its top first: further down, the same drag would only scroll it back
// instead of pulling it past its bound.
bool PageFixture::pull(QQuickItem *flickable)
{
    // The property serves to recognise a Flickable, and with it ListView and GridView, which
    // inherit it.
    if (!flickable || !flickable->property("atYBeginning").isValid()) {
        qWarning().noquote() << "Cannot pull" << flickable << ": it is no Flickable";
        return false;
    }
    const bool atTop = KelvuTest::waitUntilQuietly([&] {
        return flickable->property("atYBeginning").toBool() && movingAround(flickable).isEmpty();
    }, KelvuTest::defaultTimeoutMs);
    if (!atTop) {
        qWarning().noquote() << "Cannot pull" << flickable << ": it never came to rest at its top (contentY"
                             << flickable->property("contentY").toReal() << ")";
        return false;
    }
    return drag(flickable, QPointF(0, 300), 12);
}

bool PageFixture::scrollToEnd(QQuickItem *flickable)
{
    if (!canAct(flickable, "scroll") || !flickable->property("atYEnd").isValid()) {
        qWarning().noquote() << "Cannot scroll" << flickable << "to its end: it is no Flickable";
        return false;
    }
    // Most of a screen at a time, a frame apart, as a reader paging down sees it; the view builds what comes
    // into sight and its content height may grow on the way.
    for (int step = 0; step < 5000; ++step) {
        // Tested before the first step, so content shorter than the view succeeds at once. The
        // limit on steps ends the loop for a list that keeps growing as fast as it is scrolled.
        if (flickable->property("atYEnd").toBool())
            return true;
        const qreal contentY = flickable->property("contentY").toReal();
        // Reckoned again at each step, since a ListView estimates the size of rows it has not
        // built and may shift originY away from 0. With originY -200, content 3000, margin 20 and
        // height 600 the end is 2220; from 2000 the step of 480 would reach 2480 and is cut to
        // 2220.
        const qreal end = flickable->property("originY").toReal() + flickable->property("contentHeight").toReal()
                          + flickable->property("bottomMargin").toReal() - flickable->height();
        flickable->setProperty("contentY", std::min(end, contentY + flickable->height() * 0.8));
        // The rows that came into sight are made and placed in the polish before the next frame.
        if (!waitForLayout())
            return false;
    }
    qWarning().noquote() << "Scrolling" << flickable << "never reached its end";
    return false;
}

// Works only for an item that already exists inside the flickable's content. A row that a ListView
// has not built yet has no item to pass; scrollToEnd() makes such rows appear on its way.
bool PageFixture::reveal(QQuickItem *flickable, QQuickItem *item)
{
    auto *content = flickable ? flickable->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!content || !item || !content->isAncestorOf(item)) {
        qWarning().noquote() << "Cannot reveal" << item << "in" << flickable;
        return false;
    }
    // Measured within the content, so the result does not depend on how far the list is scrolled
    // at present.
    const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
    // Content shorter than the view would give a negative limit, and std::clamp() requires that
    // its upper bound is not below its lower one.
    const qreal most = std::max(0.0, flickable->property("contentHeight").toReal() - flickable->height());
    // Leaves 100 above the item where the bounds allow it. In content 3000 high with a view of
    // 600, an item at 1500 gives 1400, one at 40 gives 0, and one at 2900 gives the limit 2400.
    flickable->setProperty("contentY", std::clamp(y - 100, 0.0, most));
    return waitFor([&] { return isShown(item); });
}

bool PageFixture::accessiblePress(QQuickItem *item)
{
    return accessibleAction(item, QAccessibleActionInterface::pressAction(), "press");
}

// Empty for a null item, for one without an accessible interface, and for one that has an
// interface but no name; the result does not tell these apart.
QString PageFixture::accessibleName(QQuickItem *item) const
{
    QAccessibleInterface *accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

bool PageFixture::accessibleFocus(QQuickItem *item)
{
    return accessibleAction(item, QAccessibleActionInterface::setFocusAction(), "focus");
}

// Waits for transitions only and does not ask whether the item is in view or enabled, since a
// screen reader acts on the node itself and not on a point of the window.
bool PageFixture::accessibleAction(QQuickItem *item, const QString &action, const char *verb)
{
    if (!waitForTransitions())
        return false;
    if (!item) {
        qWarning("Cannot %s: no such item", verb);
        return false;
    }
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
    QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
    // Checked beforehand because doAction() returns nothing, so an action that the item does not
    // offer would otherwise pass for done.
    if (!actions || !actions->actionNames().contains(action)) {
        qWarning().noquote() << "Cannot" << verb << item << ": a screen reader finds no such action on it";
        return false;
    }
    actions->doAction(action);
    return true;
}

// ---- What a screen reader finds ----

QList<QAccessibleInterface *> PageFixture::accessibleNodes() const
{
    // Starts from the window and lists a parent before its children, including nodes that do not
    // show; callers filter with accessibleShowing(). A null or invalid node is dropped together
    // with what lies below it.
    QList<QAccessibleInterface *> nodes;
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(const_cast<QQuickView *>(&m_view))};
    while (!pending.isEmpty()) {
        QAccessibleInterface *node = pending.takeLast();
        if (!node || !node->isValid())
            continue;
        nodes.append(node);
        // Children pushed last first, so that they come out in their order.
        for (int child = node->childCount() - 1; child >= 0; --child)
            pending.append(node->child(child));
    }
    return nodes;
}

// Relies on the state that the node reports to a screen reader, not on the geometry that isShown()
// reckons with.
bool PageFixture::accessibleShowing(QAccessibleInterface *node)
{
    const QAccessible::State state = node->state();
    return !state.invisible && !state.offscreen;
}

// NoRole stands for any role. The first match in tree order ends the search, so the result is also
// null when that node belongs to something other than an item, such as the window.
QQuickItem *PageFixture::accessibleItem(const QString &name, QAccessible::Role role) const
{
    for (QAccessibleInterface *node : accessibleNodes()) {
        if (node->text(QAccessible::Name) == name && (role == QAccessible::NoRole || node->role() == role)
            && accessibleShowing(node))
            return qobject_cast<QQuickItem *>(node->object());
    }
    return nullptr;
}

// Gives the role, name, class and object name, for example: CheckBox "Mute" (MuteBox muteBox). A
// node may have no object behind it, and the last two are then left empty.
QString PageFixture::describe(QAccessibleInterface *node)
{
    const QObject *object = node->object();
    return QStringLiteral("%1 \"%2\" (%3 %4)")
        .arg(QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(node->role())),
             node->text(QAccessible::Name), object ? QString::fromLatin1(object->metaObject()->className()) : QString(),
             object ? object->objectName() : QString());
}

// The list is flat, so a showing node is kept even where its parent is left out as hidden.
QString PageFixture::accessibleTree() const
{
    QStringList lines;
    for (QAccessibleInterface *node : accessibleNodes()) {
        if (accessibleShowing(node))
            lines.append(describe(node));
    }
    return lines.join(u'\n');
}

// Resizing a window is only a request, which the window system may carry out later or with another
// size. The root's size tells when it has taken effect; if it never matches, the wait times out
// and false is returned.
bool PageFixture::resize(QSize size)
{
    m_view.resize(size);
    return waitFor([this, size] {
        return m_root && m_root->width() == size.width() && m_root->height() == size.height();
    });
}

void PageFixture::setDarkTheme(bool dark)
{
    auto *appState = m_root ? m_root->findChild<KelvuAppState *>(QStringLiteral("kelvuAppState")) : nullptr;
    // Compares with the theme in effect, not with the mode: if the theme is already as asked, the
    // mode that led to it is left alone.
    if (appState && Theme::instance()->dark() != dark)
        appState->setMode(dark ? AppThemeMode::Dark : AppThemeMode::Light);
}

// ---- Waiting ----

bool PageFixture::waitFor(const std::function<bool()> &condition, int timeoutMs, KelvuTest::WaitSite where)
{
    return KelvuTest::waitUntil(condition, timeoutMs, where);
}

// The first wait is quiet so that the report can name the text sought. The timeout applies to each
// of the two waits, so the call may take twice as long.
bool PageFixture::waitForText(const QString &text, int timeoutMs, KelvuTest::WaitSite where)
{
    if (!KelvuTest::waitUntilQuietly([this, &text] { return itemWithText(text) != nullptr; }, timeoutMs)) {
        const QString what = QStringLiteral("a shown item with the text \"%1\"").arg(text);
        KelvuTest::reportTimeout(qPrintable(what), timeoutMs, where);
        return false;
    }
    return waitForTransitions(timeoutMs, where);
}

bool PageFixture::waitForItem(const QString &objectName, int timeoutMs, KelvuTest::WaitSite where)
{
    if (!KelvuTest::waitUntilQuietly([this, &objectName] { return isShown(item(objectName)); }, timeoutMs)) {
        // The count tells a missing item (0) from one that exists but is hidden, transparent or
        // outside the window.
        const QString what = QStringLiteral("\"%1\" to show (%2 item(s) of that name, none shown)")
                                 .arg(objectName)
                                 .arg(items(objectName).size());
        KelvuTest::reportTimeout(qPrintable(what), timeoutMs, where);
        return false;
    }
    return waitForTransitions(timeoutMs, where);
}

// An empty result means that nothing is under way; otherwise the text says what is, for use in
// timeout messages. It searches the object tree because popups are not items and collect() would
// not meet them.
QString PageFixture::transitionUnderWay() const
{
    const QList<QObject *> objects = m_root ? m_root->findChildren<QObject *>() : QList<QObject *>();
    for (QObject *candidate : objects) {
        if (candidate->inherits("QQuickStackView") && candidate->property("busy").toBool())
            return QStringLiteral("the page stack's slide");
        // A sheet or dialog is still rising or falling while it is visible but not opened.
        if (candidate->inherits("QQuickPopup")
            && candidate->property("visible").toBool() != candidate->property("opened").toBool())
            return QStringLiteral("the rise or fall of %1 \"%2\"")
                .arg(QString::fromLatin1(candidate->metaObject()->className()), candidate->objectName());
    }
    return {};
}

bool PageFixture::waitForTransitions(int timeoutMs, KelvuTest::WaitSite where)
{
    if (KelvuTest::waitUntilQuietly([this] { return transitionUnderWay().isEmpty(); }, timeoutMs))
        return true;
    KelvuTest::reportTimeout(qPrintable(QStringLiteral("the end of %1").arg(transitionUnderWay())), timeoutMs, where);
    return false;
}

// Goes up through the ancestors as well: a row at rest inside a moving page moves with it. Like
// transitionUnderWay(), it returns an empty string for rest and a description otherwise.
QString PageFixture::movingAround(QQuickItem *item) const
{
    for (QQuickItem *level = item; level; level = level->parentItem()) {
        if ((level->inherits("QQuickFlickable") || level->inherits("QQuickPathView"))
            && level->property("moving").toBool()) {
            // How it moves, for the message of a wait that gave up on it: a drag never released, a fling, or
            // a rebound to its bounds.
            QString name;
            QDebug(&name).nospace() << level << " (dragging " << level->property("dragging").toBool()
                                    << ", flicking " << level->property("flicking").toBool() << ", contentY "
                                    << level->property("contentY").toReal() << ", originY "
                                    << level->property("originY").toReal() << ")";
            return name;
        }
    }
    return {};
}

bool PageFixture::waitForRest(QQuickItem *item, int timeoutMs, KelvuTest::WaitSite where)
{
    // A rebound moves its list in every frame it draws. A list neither dragged nor flung that stands still over
    // several drawn frames is at rest, also when Qt has not let its moving flag go: under load a rebound that
    // ended right at the bound kept it set for good.
    // Shared, as a frame's queued count may still arrive after the wait.
    const auto frames = std::make_shared<int>(0);
    // The threaded render loop emits frameSwapped on its own thread. The queued connection brings
    // the count over to this one, so no lock is needed.
    const QMetaObject::Connection counting =
        QObject::connect(&m_view, &QQuickWindow::frameSwapped, &m_view, [frames] { ++*frames; }, Qt::QueuedConnection);
    const auto stopCounting = qScopeGuard([&] { QObject::disconnect(counting); });
    // A guarded pointer, as the list may be destroyed during the wait; it then turns null and
    // cannot be taken for a new list at the same address.
    QPointer<QQuickItem> still;
    QPointF stillAt;
    int stillSince = 0;
    // The fallback for a moving flag that stays set. It considers the nearest moving Flickable
    // only; a PathView is judged by its flag alone.
    const auto standsStill = [&] {
        QQuickItem *moving = nullptr;
        for (QQuickItem *level = item; level && !moving; level = level->parentItem()) {
            if (level->inherits("QQuickFlickable") && level->property("moving").toBool())
                moving = level;
        }
        if (!moving || moving->property("dragging").toBool() || moving->property("flicking").toBool()) {
            still = nullptr;
            return false;
        }
        const QPointF at(moving->property("contentX").toReal(), moving->property("contentY").toReal());
        // A different list or position starts the count again. If a position is first seen at
        // frame 12 and still holds at frame 17, five frames have passed and the list counts as
        // resting.
        if (still != moving || at != stillAt) {
            still = moving;
            stillAt = at;
            stillSince = *frames;
        }
        // An idle scene draws no frames, so without this request the count would stop and the wait
        // could never succeed.
        m_view.update();
        return *frames - stillSince >= 5;
    };
    if (KelvuTest::waitUntilQuietly([&] { return movingAround(item).isEmpty() || standsStill(); }, timeoutMs))
        return true;
    KelvuTest::reportTimeout(qPrintable(QStringLiteral("%1 to stop moving").arg(movingAround(item))), timeoutMs, where);
    return false;
}

namespace {

// The bullet-comment layer places its running comments in the polish of every frame, as an animation moves
// its item: a layout that waits for it never settles while comments fly.
bool polishesEveryFrame(const QQuickItem *item)
{
    return item->inherits("DanmakuCanvas");
}

// The items whose polish before the next frame is still to come, but for those that polish every frame.
QList<QQuickItem *> awaitingPolish(QQuickView &view)
{
    QList<QQuickItem *> pending;
    // A quick way out when nothing in the window is queued. The window's flag alone would not do,
    // as an item that polishes every frame keeps setting it.
    if (!QQuickTest::qIsPolishScheduled(&view))
        return pending;
    QList<QQuickItem *> all;
    collect(view.contentItem(), all);
    for (QQuickItem *candidate : std::as_const(all)) {
        if (QQuickTest::qIsPolishScheduled(candidate) && !polishesEveryFrame(candidate))
            pending.append(candidate);
    }
    return pending;
}

} // namespace

// True also while items that polish every frame are still queued, so a page with running comments
// can count as laid out.
bool PageFixture::laidOut() const
{
    return awaitingPolish(const_cast<QQuickView &>(m_view)).isEmpty();
}

QString PageFixture::awaitingLayout() const
{
    QStringList pending;
    for (QQuickItem *item : awaitingPolish(const_cast<QQuickView &>(m_view))) {
        QString name;
        QDebug(&name).nospace() << item << " in " << item->parentItem();
        pending.append(name);
    }
    return pending.join(QStringLiteral("; "));
}

bool PageFixture::waitForLayout(int timeoutMs, KelvuTest::WaitSite where)
{
    if (KelvuTest::waitUntilQuietly([this] { return laidOut(); }, timeoutMs))
        return true;
    const QString what = QStringLiteral("the window's layout, awaited by ") + awaitingLayout();
    KelvuTest::reportTimeout(qPrintable(what), timeoutMs, where);
    return false;
}

// Waits until transitions, visible moving lists and layout have all ended and no request has
// reached either service for quietMs. This gives a test grounds to say that something did not
// happen.
bool PageFixture::settle(int quietMs, KelvuTest::WaitSite where)
{
    QElapsedTimer sinceRequest;
    sinceRequest.start();
    int idleTurns = 0;
    const auto asked = [&] {
        sinceRequest.restart();
        idleTurns = 0;
    };
    // Receiver for both connections. It is declared after the counters that the lambda captures,
    // so it is destroyed before them and no request can reach them once they are gone.
    QObject context;
    QObject::connect(&KelvuTest::api(), &FakeService::requestReceived, &context, asked);
    QObject::connect(&KelvuTest::latest(), &FakeService::requestReceived, &context, asked);
    const auto stillGoing = [&]() -> QString {
        if (const QString transition = transitionUnderWay(); !transition.isEmpty())
            return transition;
        QList<QQuickItem *> all;
        collect(m_view.contentItem(), all);
        for (QQuickItem *candidate : std::as_const(all)) {
            const bool flickable = candidate->inherits("QQuickFlickable") || candidate->inherits("QQuickPathView");
            // Hidden lists are passed over, so one on a covered page does not hold up the wait.
            if (flickable && candidate->isVisible() && candidate->property("moving").toBool())
                return movingAround(candidate);
        }
        if (!laidOut())
            return QStringLiteral("the window's layout");
        return {};
    };
    // A loaded machine stretches the time the client takes to act on a reply: the turns of the event loop
    // give it the chance, the quiet time the time.
    const bool quiet = KelvuTest::waitUntilQuietly([&] {
        // Work under way sets the count back, so the polls must be idle in a row: after 19 quiet
        // ones, a single moving list brings it down to 1.
        if (!stillGoing().isEmpty())
            idleTurns = 0;
        return ++idleTurns >= 20 && sinceRequest.elapsed() >= quietMs;
    }, KelvuTest::defaultTimeoutMs);
    if (!quiet) {
        // Asked again after the timeout. If nothing is going on now, what kept the wait from
        // ending was a lack of quiet between requests, and the message says so.
        QString going = stillGoing();
        if (going == QLatin1String("the window's layout"))
            going += QStringLiteral(", awaited by ") + awaitingLayout();
        const QString what =
            going.isEmpty() ? QStringLiteral("a time without requests") : QStringLiteral("the end of ") + going;
        KelvuTest::reportTimeout(qPrintable(what), KelvuTest::defaultTimeoutMs, where);
    }
    return quiet;
}

// ---- The service ----

bool PageFixture::signIn(const QString &account, const QString &password)
{
    // Login can end in a refusal text, an exception or success. The first two are printed and
    // return false, so a test sees the service's reason in its output.
    try {
        const std::optional<QString> refusal = KelvuTest::await(m_controller->login(account, password));
        if (refusal) {
            qWarning().noquote() << "Signing in" << account << "was refused:" << *refusal;
            return false;
        }
    } catch (const std::exception &error) {
        qWarning().noquote() << "Signing in" << account << "failed:" << error.what();
        return false;
    }
    return m_controller->signedIn();
}

// Needs the controller made by start(). The limit of ten logouts keeps a session that will not end
// from looping forever, and the last line then reports it as still signed in.
bool PageFixture::signOut()
{
    try {
        // Logging out switches to another saved account when there is one; forget them all.
        for (int tries = 0; m_controller->signedIn() && tries < 10; ++tries)
            KelvuTest::await(m_controller->logoutCurrent());
        // Held as a list of its own, so that removing accounts from the controller does not
        // disturb the loop.
        const QList<StoredAccount> saved = m_controller->savedAccounts();
        for (const StoredAccount &account : saved)
            KelvuTest::await(m_controller->removeSavedAccount(account));
    } catch (const std::exception &error) {
        qWarning().noquote() << "Signing out failed:" << error.what();
        return false;
    }
    return !m_controller->signedIn();
}

// ---- Navigation ----

QString PageFixture::topPageName() const
{
    // There may be no top route, and the name is then empty.
    const NavigationRoute *route = Navigator::instance()->topRoute();
    return route ? route->name() : QString();
}

QVariantMap PageFixture::topPageArguments() const
{
    const NavigationRoute *route = Navigator::instance()->topRoute();
    return route ? route->arguments() : QVariantMap();
}

// ---- What showed ----

QStringList PageFixture::notices() const
{
    return NoticeHost::instance()->history();
}

bool PageFixture::screenshot(const QString &name)
{
    // Noted now because the page may be left before finishTest() looks at the window; the finding
    // is kept until then even if saving the picture fails.
    m_barePictures += barePictures();
    const QImage image = m_view.grabWindow();
    // The name comes without an extension, and a picture saved earlier under the same name is
    // overwritten.
    const QString path = QDir(KelvuTest::artifactsDir()).filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path)) {
        qWarning().noquote() << "The screenshot" << path << "could not be saved";
        return false;
    }
    return true;
}

// Returns a copy of what was recorded since start() or the last finishTest(), with the expected
// warnings still among them.
QStringList PageFixture::qmlWarnings() const
{
    return recordedWarnings ? *recordedWarnings : QStringList();
}
