/*
 * Starts the complete application in a window and checks its start-up calls, page lifetime, first
 * frame and look. initTestCase() installs the demo routes and registers the fake services once;
 * each test then creates a StartupTest::Started and waits for the state it needs, since much of
 * the start finishes after the window is shown. The fakes and singletons such as Theme and
 * Navigator outlive a single start, so what one test leaves in them reaches the next.
 */
#include "app/controller/app_controller.h"
#include "app/shell/kelvu_app_state.h"
#include "core/download/download_manager.h"
#include "core/media/kelvu_audio_handler.h"
#include "core/navigation/navigator.h"
#include "core/notify/local_message_notifier.h"
#include "core/platform/platform_registry.h"
#include "core/theme/theme.h"
#include "fake_service/fake_service.h"
#include "features/auth/session_store.h"
#include "main.h"
#include "startup_fixture.h"
#include "support/await_task.h"
#include "support/fakes/fake_connectivity_service.h"
#include "support/fakes/fake_deep_link_source.h"
#include "support/fakes/fake_video_controller_factory.h"
#include "support/fakes/memory_secure_storage.h"
#include "support/fakes/recording_audio_service.h"
#include "support/fakes/recording_audio_session.h"
#include "support/fakes/recording_file_selector.h"
#include "support/fakes/recording_media_session_backend.h"
#include "support/fakes/recording_notification_service.h"
#include "support/fakes/recording_screen_brightness.h"
#include "support/fakes/recording_screen_geometry.h"
#include "support/fakes/recording_share_service.h"
#include "support/fakes/recording_url_launcher.h"
#include "support/fakes/recording_wake_lock.h"
#include "support/fakes/recording_window_manager.h"
#include "support/first_frame.h"
#include "support/item_tree.h"

#include "core/theme/theme_settings.h"

#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <memory>

// The application started as the host starts it, against the demo service, with every platform service a
// recording fake.
class TestKelvuMain : public QObject
{
    Q_OBJECT

    FakeDeepLinkSource links;
    // The fakes are members so that they outlive each started application, which reaches them
    // through PlatformRegistry. Nothing here sets their counters back, so the checks for exactly
    // one initialization depend on startUpReachesEveryServiceItUses() being the first test to
    // start the application.
    FakeConnectivityService connectivity;
    RecordingFileSelector files;
    MemorySecureStorage storage;
    RecordingScreenBrightness brightness;
    RecordingScreenGeometry geometry;
    RecordingShareService sharing;
    RecordingUrlLauncher launcher;
    FakeVideoControllerFactory videos;
    RecordingWindowManager windows;
    RecordingMediaSessionBackend mediaSession;
    RecordingNotificationService notifications;
    RecordingWakeLock wakeLock;
    RecordingAudioService audio;
    RecordingAudioSession session;

    static AppController *controllerOf(const StartupTest::Started &app)
    {
        // A missing root view or controller gives null, which the cast passes on, so callers have
        // to check the result.
        return qobject_cast<AppController *>(app.controller());
    }
    static bool homeLoaded(const StartupTest::Started &app)
    {
        // Looked up afresh on each call, because this is polled while the application may still
        // lack a controller. Such a state counts as not loaded.
        AppController *controller = controllerOf(app);
        return controller && !controller->homeItems().isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Routes and services have to be in place before the first Started, whose constructor
        // already sets the application going.
        installDemoRoutes(KelvuTest::api(), KelvuTest::latest());
        const QList<std::pair<QString, QObject *>> services = {
            {DeepLinkSource::serviceName(), &links},
            {ConnectivityService::serviceName(), &connectivity},
            {FileSelector::serviceName(), &files},
            {SecureStorage::registryName, &storage},
            {ScreenBrightness::serviceName(), &brightness},
            {ScreenGeometry::serviceName(), &geometry},
            {ShareService::serviceName(), &sharing},
            {UrlLauncher::serviceName(), &launcher},
            {VideoControllerFactory::serviceName(), &videos},
            {WindowManager::serviceName(), &windows},
            {MediaSessionBackend::serviceName(), &mediaSession},
            {NotificationService::registryName, &notifications},
            {WakeLock::serviceName(), &wakeLock},
            {BackgroundAudioService::serviceName(), &audio},
            {AudioSession::serviceName(), &session},
        };
        for (const auto &[name, service] : services)
            PlatformRegistry::registerService(name, service);
        // With no duration a theme change takes effect at once, so tests can compare the theme
        // right after setting a mode. The first-frame test sets a real duration for itself and
        // puts zero back.
        Theme::instance()->setAnimationDuration(0);
    }

    // Runs before each test and data row, so that files stored by one start do not influence the
    // next.
    void init() { KelvuTest::clearStandardFolders(); }

    void startUpReachesEveryServiceItUses()
    {
        // Set before the start, because the application asks for its launch link only once, as
        // initialQueries confirms below.
        links.initial = QStringLiteral("kelvu://kx5");
        StartupTest::Started app;
        QVERIFY(app.shown());
        QVERIFY(app.shell());
        AppController *controller = controllerOf(app);
        QVERIFY(controller);

        QCOMPARE(windows.initializations, 1);
        QCOMPARE(audio.initializations, 1);
        // Checked first because the comparisons below dereference it.
        QVERIFY(audio.config);
        QCOMPARE(audio.config->notificationChannelId, QStringLiteral("com.orvane.kelvu_client.media"));
        QCOMPARE(audio.config->notificationChannelName, QStringLiteral("媒体播放"));
        QCOMPARE(audio.config->notificationIcon, QStringLiteral("mipmap/ic_launcher"));
        QCOMPARE(audio.config->fastForwardInterval, std::chrono::seconds(10));
        QCOMPARE(audio.config->rewindInterval, std::chrono::seconds(10));
        // Compares addresses as QObject pointers: the service must hold the shared handler itself,
        // not another instance.
        QCOMPARE(audio.handler.data(), static_cast<QObject *>(&KelvuAudioHandler::instance()));
        QCOMPARE(session.configurations, QList<AudioSessionConfiguration>{AudioSessionConfiguration::music()});
        QCOMPARE(links.initialQueries, 1);
        // The stored accounts and the connectivity are read asynchronously, so these two checks
        // poll where the ones above compare directly.
        QVERIFY(KelvuTest::waitUntil([&] { return storage.readKeys.contains(SessionStore::accountsKey); }));
        QVERIFY(KelvuTest::waitUntil([&] { return connectivity.checks > 0; }));

        // The launch link opens its page on the shown stack.
        QVERIFY(KelvuTest::waitUntil([] { return Navigator::instance()->depth() == 2; }));
        QCOMPARE(Navigator::instance()->topRoute()->name(), QStringLiteral("VideoDetailPage"));

        // A tapped notice goes back to the shell and opens the system notices.
        LocalMessageNotifier::instance().onTap(QStringLiteral("system"));
        // The stack and the controller's tabs must change within the onTap() call itself, so
        // nothing waits here. The shell's own tab may follow later and is polled below.
        QCOMPARE(Navigator::instance()->depth(), 1);
        QCOMPARE(controller->homeTab(), 2);
        QCOMPARE(controller->messageSubTab(), 1);
        QCOMPARE(controller->notifySubTab(), 3);
        QVERIFY(KelvuTest::waitUntil([&] { return app.shell()->currentTab() == 2; }));

        // The download manager finds part addresses through the controller.
        QVERIFY(KelvuTest::waitUntil([&] { return homeLoaded(app); }));
        // Takes the first home item of type 1, the video type; the optional stays empty when the
        // list has none, and the check after the loop then fails.
        std::optional<qint64> video;
        for (const ContentPreview &item : controller->homeItems()) {
            if (item.type() == 1) {
                video = item.id();
                break;
            }
        }
        QVERIFY(video);
        // Calling an unset resolver would fail badly, so its presence is checked before the call.
        QVERIFY(DownloadManager::instance().partSourceResolver);
        const QList<DownloadPartSource> sources =
            KELVU_AWAIT(DownloadManager::instance().partSourceResolver(*video, QStringLiteral("720p")));
        QVERIFY(!sources.isEmpty());
        QCOMPARE(sources.first().part, 1);
        // The quality is requested as 720p, yet the address must carry 720P, so the spelling of
        // the request is not simply copied.
        QVERIFY(sources.first().url.contains(QStringLiteral("quality=720P")));
        // The fake is shared, and a link left here would open a page on top of the shell in the
        // tests that follow.
        links.initial.reset();
    }

    // Pages opened from the home and closed again, as a user goes through them before quitting: each page is
    // destroyed once closed, and the engine that built them goes with the window without a crash.
    void pagesOpenedAndClosedGoWithTheEngine()
    {
        // Held by pointer so the test can destroy the window and its engine at a chosen moment,
        // after all pages are gone.
        auto app = std::make_unique<StartupTest::Started>();
        QVERIFY(app->shown());
        QVERIFY(KelvuTest::waitUntil([&] { return homeLoaded(*app); }));
        AppController *controller = controllerOf(*app);
        const QList<ContentPreview> cards = controller->homeItems();
        QList<std::pair<QString, QVariantMap>> pages;
        // QList::first(n) requires n to be within the size, hence the minimum. Four cards give
        // four to eight pages, since a card with an author adds a profile page.
        for (const ContentPreview &card : cards.first(std::min<qsizetype>(cards.size(), 4))) {
            pages.append({QStringLiteral("ContentDetailPage"),
                          {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller)},
                           {QStringLiteral("preview"), QVariant::fromValue(card)}}});
            if (card.authorId()) {
                pages.append({QStringLiteral("UserProfilePage"),
                              {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller)},
                               {QStringLiteral("userId"), QString::number(*card.authorId())}}});
            }
        }
        // Keeps the test from passing on almost empty demo data. Two cards with one known author
        // between them are just enough.
        QVERIFY(pages.size() >= 3);
        for (const auto &[name, properties] : pages) {
            QVERIFY(Navigator::instance()->push(name, properties));
            // Taken before the pop, while the page is still on top; the QPointer turns null when
            // the page is destroyed.
            const QPointer<QObject> page = Navigator::instance()->topPage();
            QVERIFY2(page, qPrintable(name));
            // The page must have become visible before it is closed, so that closing is tested on
            // a page that was really shown.
            QVERIFY2(KelvuTest::waitUntil([&] { return page->property("visible").toBool(); }), qPrintable(name));
            Navigator::instance()->pop();
            QVERIFY2(KelvuTest::waitUntil([&] {
                // Qt holds back deferred deletions depending on how deeply event loops are nested.
                // Sending them explicitly in each poll lets a released page go during the wait.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return page.isNull();
            }), qPrintable(name + QStringLiteral(" closed but not destroyed")));
        }
        app.reset();
    }

    // The stored theme is the one of the first frame, not a fade to it from the light default.
    void aStartInDarkModeDrawsItsFirstFrameDark()
    {
        Theme &theme = *Theme::instance();
        theme.setMode(AppThemeMode::Light);
        // A real duration is needed here: with zero, a fade from light to dark could not be
        // noticed. The guard below restores zero even when a check returns early.
        theme.setAnimationDuration(Theme::defaultAnimationDuration);
        const auto restore = qScopeGuard([&] { theme.setAnimationDuration(0); });
        // Saved before the start, so the application finds the dark mode while the theme itself
        // still stands at light.
        ThemeSettings::saveMode(AppThemeMode::Dark);

        // What the first frame is built from, taken while the scene is synchronised into it, and its pixels.
        QColor firstBackground;
        // Starts as true, so the check below passes only if the callback ran and found no
        // animation. The invalid colour above likewise marks that no frame has been seen.
        bool animatingAtFirstFrame = true;
        // This and the variables above are declared before the application, so they still exist
        // whenever the window's callbacks write to them.
        KelvuTest::FirstFrame first;
        // The hooks are attached before the window is shown; attached later, they could miss the
        // first frame. The signal can come from the render thread while the GUI thread is blocked,
        // so a direct connection reads the theme at that very moment, and the single shot ignores
        // later frames.
        StartupTest::Started app(QSize(800, 900), [&](QQuickView &view) {
            QObject::connect(&view, &QQuickWindow::afterSynchronizing, &view, [&] {
                firstBackground = theme.pageBackground();
                animatingAtFirstFrame = theme.animating();
            }, static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
            first.watch(view);
        });
        QVERIFY(app.shown());
        QVERIFY(KelvuTest::waitUntil([&] { return firstBackground.isValid(); }, 5000));
        QVERIFY(theme.dark());
        // Lightness runs from 0 to 255, so the limit of 80 accepts only a clearly dark colour.
        QVERIFY2(firstBackground.lightness() < 80, qPrintable(firstBackground.name()));
        QVERIFY(!animatingAtFirstFrame);

        // Four fifths of the pixels dark at least: the light default's page and bars fill nearly all of them.
        QVERIFY(KelvuTest::waitUntil([&] { return !first.image().isNull(); }, 5000));
        const QImage frame = first.image();
        QVERIFY(frame.save(QDir(KelvuTest::artifactsDir()).filePath(QStringLiteral("start_dark_first_frame.png"))));
        qint64 dark = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x)
                dark += qGray(frame.pixel(x, y)) < 80 ? 1 : 0;
        }
        // Widened before the multiplication, so the product is computed in 64 bits.
        const qint64 all = qint64(frame.width()) * frame.height();
        // Multiplying both sides avoids fractions. A frame of 800 by 900 has 720000 pixels, so at
        // least 576000 must be dark.
        QVERIFY2(dark * 5 >= all * 4, qPrintable(QStringLiteral("%1 of %2 pixels dark").arg(dark).arg(all)));
    }

    // The shell with the demo service's data, as a person sees it.
    void theShellShowsWithDemoData_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("shot");
        // The last column names the saved picture and differs in each row, so no row overwrites
        // another's file.
        QTest::newRow("portrait light") << QSize(800, 900) << false << "main_portrait_light";
        QTest::newRow("portrait dark") << QSize(800, 900) << true << "main_portrait_dark";
        QTest::newRow("landscape light") << QSize(1280, 800) << false << "main_landscape_light";
        QTest::newRow("landscape dark") << QSize(1280, 800) << true << "main_landscape_dark";
    }
    void theShellShowsWithDemoData()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(QString, shot);
        StartupTest::Started app(size);
        QVERIFY(app.shown());
        // The whole start, beside a busy parallel suite, can take seconds; the wait ends as the list lands.
        QVERIFY(KelvuTest::waitUntil([&] { return homeLoaded(app); }));
        // The root item follows the window's size, which may arrive after the window is exposed.
        QVERIFY(KelvuTest::waitUntil([&] { return app.rootView()->width() == size.width(); }));
        auto *appState = app.rootView()->findChild<KelvuAppState *>(QStringLiteral("kelvuAppState"));
        QVERIFY(appState);
        // Set in both cases, because the Theme singleton keeps the mode that the previous row or
        // test left.
        appState->setMode(dark ? AppThemeMode::Dark : AppThemeMode::Light);
        QCOMPARE(Theme::instance()->dark(), dark);
        // 1280 by 800 counts as landscape, 800 by 900 does not.
        QCOMPARE(app.shell()->landscape(), size.width() > size.height());

        // The unread counts' poll has not landed, so the dot is given to the shell directly; the controller's
        // next change takes it back, so the picture counts only when the dot outlasted it.
        // The covers decode off the GUI thread; the grab draws what has arrived.
        QTRY_VERIFY2_WITH_TIMEOUT(KelvuTest::imagesLoading(app.rootView()).isEmpty(),
                                  "the home list's pictures to finish loading before the picture",
                                  KelvuTest::defaultTimeoutMs);
        QImage image;
        // The order inside each round matters: the dot is set, the window grabbed, and only then
        // is the dot checked. If a change cleared it meanwhile, the round is repeated and the
        // image replaced.
        QVERIFY(KelvuTest::waitUntil([&] {
            app.shell()->setUnreadTotal(3);
            image = app.view.grabWindow();
            return app.shell()->hasUnread();
        }));
        // The grab is measured in device pixels: at a ratio of 2, a window of 800 by 900 gives
        // 1600 by 1800.
        QCOMPARE(image.size(), size * app.view.devicePixelRatio());
        QVERIFY(image.save(QDir(KelvuTest::artifactsDir()).filePath(shot + QStringLiteral(".png"))));
    }
};

KELVU_GUI_TEST_MAIN(TestKelvuMain)
#include "tst_kelvu_main.moc"
