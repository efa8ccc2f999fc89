/*
 * Runs the application's start as one coroutine on the item that QML created. Window management,
 * background audio and the audio session are set up strictly one after another, and a missing or
 * throwing service doesn't stop the rest. The controller comes next, then the handlers that reach
 * it from the download manager and the notifier, then the root view that displays it. Link routing
 * and the download manager start last, detached, when the controller and the handlers they may
 * need are in place.
 */
#include "main.h"

#include "app/controller/app_controller.h"
#include "app/controller/part_source_resolver.h"
#include "app/shell/notification_tap_router.h"
#include "app/shell/startup_stages.h"
#include "core/common/detached_task.h"
#include "core/download/download_manager.h"
#include "core/media/kelvu_audio_handler.h"
#include "core/navigation/navigator.h"
#include "core/network/link_router.h"
#include "core/notify/local_message_notifier.h"
#include "core/platform/platform_registry.h"
#include "core/platform/startup_trace.h"
#include "core/platform/window_manager.h"
#include "kelvu_main.h"

#include <QDebug>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

namespace {

// The root navigator that the root view, link routing and the tap router share.
Navigator *navigatorKey()
{
    return Navigator::instance();
}

// Looks a service up by its interface's own name. Null is an ordinary answer that callers must
// test for, and it is logged here so that they needn't do so.
template<typename Service>
Service *registered()
{
    auto *service = PlatformRegistry::service<Service>(Service::serviceName());
    if (!service)
        qInfo().noquote() << "No" << Service::serviceName() << "service is registered; starting without it";
    return service;
}

QCoro::Task<> initWindowManagement()
{
    // An exception from the lookup or the awaited call ends here; otherwise it would surface at
    // the co_await in kelvuMain and abandon the rest of the start.
    try {
        if (WindowManager *windows = registered<WindowManager>()) {
            auto init = windows->ensureInitialized();
            co_await std::move(init);
        }
    } catch (...) {
    }
}

// Only a phone's system bars can be drawn over; a desktop window has none.
void requestEdgeToEdge() {}

QCoro::Task<> initAudioService()
{
    try {
        if (BackgroundAudioService *audio = registered<BackgroundAudioService>()) {
            const AudioServiceConfig config = kelvuAudioServiceConfig();
            auto init = audio->init([]() -> QObject * { return &KelvuAudioHandler::instance(); }, config);
            co_await std::move(init);
        }
    } catch (...) {
    }
}

QCoro::Task<> configureAudioSession()
{
    try {
        if (AudioSession *session = registered<AudioSession>()) {
            auto configure = session->configure(AudioSessionConfiguration::music());
            co_await std::move(configure);
        }
    } catch (...) {
    }
}

// Null, with the reason logged, when the module's root view cannot be built.
QQuickItem *createRootView(KelvuMain *host, AppController *controller)
{
    QQmlEngine *engine = qmlEngine(host);
    if (!engine) {
        qWarning() << "The root view needs the engine that created its holder";
        return nullptr;
    }
    // Kept with what it built, as the engine expects of a component whose objects live on.
    auto *component = new QQmlComponent(engine, host);
    component->setData("import Kelvu\nKelvuApp {}\n", QUrl(QStringLiteral("qrc:/kelvu/main/root_view.qml")));
    StartupTrace::mark("root-view-begin");
    // Creation is split in two: beginCreate builds the object but holds back its completion,
    // leaving room to set the parents and the controller first.
    QObject *object = component->beginCreate(qmlContext(host));
    auto *view = qobject_cast<QQuickItem *>(object);
    if (!view) {
        qWarning().noquote() << component->errorString();
        // The object is null when creation failed, and set when the root is something other than a
        // QQuickItem; delete copes with both.
        delete object;
        return nullptr;
    }
    // The QObject parent decides when the view is destroyed, the parent item where it is drawn; it
    // needs both.
    view->setParent(host);
    view->setParentItem(host);
    view->setProperty("controller", QVariant::fromValue<QObject *>(controller));
    // Bindings and completion handlers run from here on, so they already see the controller.
    component->completeCreate();
    return view;
}

} // namespace

AudioServiceConfig kelvuAudioServiceConfig()
{
    AudioServiceConfig config;
    config.notificationChannelId = QStringLiteral("com.orvane.kelvu_client.media");
    config.notificationChannelName = QStringLiteral("媒体播放");
    config.notificationIcon = QStringLiteral("mipmap/ic_launcher");
    config.resumeOnClick = true;
    config.showBadge = false;
    config.clickOpensApplication = true;
    config.notificationOngoing = false;
    config.stopForegroundOnPause = false;
    config.fastForwardInterval = std::chrono::seconds(10);
    config.rewindInterval = std::chrono::seconds(10);
    config.preloadArtwork = false;
    return config;
}

QCoro::Task<> kelvuMain(KelvuMain *host)
{
    // The host can be destroyed while the coroutine is suspended, so the guard is tested after
    // each co_await before host is used again.
    QPointer<KelvuMain> self(host);
    // The UI binding is the engine that instantiated host: it is up already.
    auto windows = initWindowManagement();
    co_await std::move(windows);
    if (!self)
        co_return;
    requestEdgeToEdge();
    auto audio = initAudioService();
    co_await std::move(audio);
    if (!self)
        co_return;
    auto session = configureAudioSession();
    co_await std::move(session);
    if (!self)
        co_return;

    // Lives as long as what the host shows; the singletons' handlers find it gone after that.
    auto *controller = new AppController(host);
    // Keeps the QML engine's garbage collector from deleting the controller; its parent, host,
    // does that.
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    // Both handlers sit in process-wide singletons that can outlast host, so they capture this
    // guard, which turns null with the controller, instead of the raw pointer.
    const QPointer<AppController> guarded(controller);
    DownloadManager::instance().partSourceResolver = [guarded](qint64 videoId, QString quality) {
        return resolvePartSources(guarded, videoId, std::move(quality));
    };
    LocalMessageNotifier::instance().onTap = [guarded](const QString &payload) {
        if (guarded)
            routeNotificationTap(navigatorKey(), *guarded, payload);
    };

    host->setRootView(createRootView(host, controller));
    StartupStages::watch(host->rootView(), controller);

    auto *router = new LinkRouter(controller, navigatorKey(), host);
    startDetached(router->start());
    // Comes after partSourceResolver is set, so the manager has it from the beginning of its
    // initialization.
    startDetached(DownloadManager::instance().initialize());
}
