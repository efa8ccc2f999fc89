/*
 * Creates one desktop object for each platform service and files it in PlatformRegistry under a
 * name taken from the service's interface. The calls run straight through, without a condition or
 * a result to check. Each constructor receives owner, which sets the services' lifetime. Code that
 * needs a service asks the registry by the same interface name, as the start-up coroutines in
 * main.cpp do, so it never mentions a desktop class.
 */
#include "host/platform_services.h"

#include "core/platform/desktop_audio_session.h"
#include "core/platform/desktop_clipboard.h"
#include "core/platform/desktop_background_audio_service.h"
#include "core/platform/desktop_connectivity_service.h"
#include "core/platform/desktop_deep_link_source.h"
#include "core/platform/desktop_file_selector.h"
#include "core/platform/desktop_media_session_backend.h"
#include "core/platform/desktop_notification_service.h"
#include "core/platform/desktop_screen_brightness.h"
#include "core/platform/desktop_screen_geometry.h"
#include "core/platform/desktop_share_service.h"
#include "core/platform/desktop_url_launcher.h"
#include "core/platform/desktop_wake_lock.h"
#include "core/platform/desktop_window_manager.h"
#include "core/platform/keychain_secure_storage.h"
#include "core/platform/platform_registry.h"
#include "core/platform/qt_video_controller_factory.h"

#include <QCoreApplication>

void registerPlatformServices(QObject *owner)
{
    // QCoreApplication::arguments() is filled only while an application object exists, so that
    // object has to be created before this function runs.
    PlatformRegistry::registerService(DeepLinkSource::serviceName(),
                                      new DesktopDeepLinkSource(QCoreApplication::arguments(), owner));
    PlatformRegistry::registerService(ConnectivityService::serviceName(), new DesktopConnectivityService(owner));
    PlatformRegistry::registerService(FileSelector::serviceName(), new DesktopFileSelector(owner));
    // The key here is the constant registryName rather than serviceName(), as for
    // NotificationService below; a lookup has to use the same one.
    PlatformRegistry::registerService(SecureStorage::registryName,
                                      new KeychainSecureStorage(KeychainSecureStorage::defaultService, owner));
    PlatformRegistry::registerService(ScreenBrightness::serviceName(), new DesktopScreenBrightness(owner));
    PlatformRegistry::registerService(ScreenGeometry::serviceName(), new DesktopScreenGeometry(owner));
    PlatformRegistry::registerService(ShareService::serviceName(), new DesktopShareService(owner));
    PlatformRegistry::registerService(UrlLauncher::serviceName(), new DesktopUrlLauncher(owner));
    PlatformRegistry::registerService(VideoControllerFactory::serviceName(), new QtVideoControllerFactory(owner));
    PlatformRegistry::registerService(WindowManager::serviceName(), new DesktopWindowManager(owner));

    PlatformRegistry::registerService(MediaSessionBackend::serviceName(), new DesktopMediaSessionBackend(owner));
    PlatformRegistry::registerService(NotificationService::registryName, new DesktopNotificationService(owner));
    PlatformRegistry::registerService(WakeLock::serviceName(), new DesktopWakeLock(owner));
    // Start-up awaits this service's init and then configures AudioSession; without the
    // registration it logs the absence and skips that step.
    PlatformRegistry::registerService(BackgroundAudioService::serviceName(),
                                      new DesktopBackgroundAudioService(owner));
    PlatformRegistry::registerService(AudioSession::serviceName(), new DesktopAudioSession(owner));
    PlatformRegistry::registerService(Clipboard::serviceName(), new DesktopClipboard(owner));
}
