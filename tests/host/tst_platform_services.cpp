/*
 * Checks that registerPlatformServices() fills the process-wide PlatformRegistry with the expected
 * names in the expected order, and that what it registers lives only as long as the owner passed
 * in. One case compares the whole name list, the other looks up one name per data row and then
 * destroys the owner. The registry is shared between cases, so cleanup() empties it after each of
 * them.
 */
#include "core/platform/platform_registry.h"
#include "host/platform_services.h"
#include "support/test_main.h"

#include <memory>

class TestPlatformServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each case and after each data row, so a row starts from an empty
    // registry.
    void cleanup() { PlatformRegistry::unregisterAll(); }

    void registersTheTableInOrderThenTheAppsOwn()
    {
        QObject owner;
        registerPlatformServices(&owner);
        // The order counts here: the lists are compared element by element, so a service
        // registered in another place fails as surely as a missing one.
        const QStringList expected = {
            "deep_links",   "connectivity",  "file_selector", "secure_storage", "screen_brightness",
            "screen_geometry", "sharing",    "url_launcher",  "video_player",   "window_manager",
            "media_session", "notifications", "wake_lock", "audio_service", "audio_session", "clipboard",
        };
        QCOMPARE(PlatformRegistry::names(), expected);
    }

    void eachNameHoldsItsInterfaceForTheOwnersLifetime_data()
    {
        QTest::addColumn<QString>("name");
        // The values are wrapped in QByteArray below because a bare literal would be stored as a
        // QString and not match this column.
        QTest::addColumn<QByteArray>("interface");
        QTest::newRow("deep links") << "deep_links" << QByteArray("DeepLinkSource");
        QTest::newRow("connectivity") << "connectivity" << QByteArray("ConnectivityService");
        QTest::newRow("file selector") << "file_selector" << QByteArray("FileSelector");
        QTest::newRow("secure storage") << "secure_storage" << QByteArray("SecureStorage");
        QTest::newRow("screen brightness") << "screen_brightness" << QByteArray("ScreenBrightness");
        QTest::newRow("screen geometry") << "screen_geometry" << QByteArray("ScreenGeometry");
        QTest::newRow("sharing") << "sharing" << QByteArray("ShareService");
        QTest::newRow("url launcher") << "url_launcher" << QByteArray("UrlLauncher");
        QTest::newRow("video player") << "video_player" << QByteArray("VideoControllerFactory");
        QTest::newRow("window manager") << "window_manager" << QByteArray("WindowManager");
        QTest::newRow("media session") << "media_session" << QByteArray("MediaSessionBackend");
        QTest::newRow("notifications") << "notifications" << QByteArray("NotificationService");
        QTest::newRow("wake lock") << "wake_lock" << QByteArray("WakeLock");
        QTest::newRow("audio service") << "audio_service" << QByteArray("BackgroundAudioService");
        QTest::newRow("audio session") << "audio_session" << QByteArray("AudioSession");
        QTest::newRow("clipboard") << "clipboard" << QByteArray("Clipboard");
    }

    void eachNameHoldsItsInterfaceForTheOwnersLifetime()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, interface);
        auto owner = std::make_unique<QObject>();
        registerPlatformServices(owner.get());
        QObject *service = PlatformRegistry::find(name);
        QVERIFY(service);
        // inherits() walks the meta-object chain by class name, so a platform's own subclass
        // passes too; on failure the message gives the class actually found.
        QVERIFY2(service->inherits(interface.constData()), service->metaObject()->className());
        // They go with their owner, which the host keeps just past the root view.
        owner.reset();
        QCOMPARE(PlatformRegistry::find(name), nullptr);
    }
};

KELVU_GUI_TEST_MAIN(TestPlatformServices)
#include "tst_platform_services.moc"
