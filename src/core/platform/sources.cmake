# The registry the host fills and the app looks services up in
target_sources(kelvu_platform PRIVATE
  core/platform/platform_registry.h core/platform/platform_registry.cpp
)

# The start's stages, written for whoever measures them
target_sources(kelvu_platform PRIVATE
  core/platform/startup_trace.h core/platform/startup_trace.cpp
)

# What the allocator holds after a page has gone
target_sources(kelvu_platform PRIVATE
  core/platform/memory_release.h core/platform/memory_release.cpp
)

# Local notices
target_sources(kelvu_platform PRIVATE
  core/platform/notification_service.h
  core/platform/desktop_notification_service.h core/platform/desktop_notification_service.cpp
)

# Video player: the controller interface, its factory and the QtMultimedia implementation
target_sources(kelvu_platform PRIVATE
  core/platform/video_controller.h core/platform/video_controller.cpp
  core/platform/video_controller_error.h
  core/platform/video_controller_factory.h core/platform/video_controller_factory.cpp
  core/platform/refused_video_controller.h core/platform/refused_video_controller.cpp
  core/platform/qt_video_controller.h core/platform/qt_video_controller.cpp
  core/platform/decoder_warm_up.h core/platform/decoder_warm_up.cpp
  core/platform/qt_video_controller_factory.h core/platform/qt_video_controller_factory.cpp
)

# Media session: what the system's media controls are told
target_sources(kelvu_platform PRIVATE
  core/platform/media_session_backend.h
  core/platform/desktop_media_session_backend.h core/platform/desktop_media_session_backend.cpp
)

# Secure storage: the interface and the system keyring behind it
target_sources(kelvu_platform PRIVATE
  core/platform/secure_storage.h
  core/platform/keychain_secure_storage.h core/platform/keychain_secure_storage.cpp
)

# Connectivity: the active kinds of connection over QNetworkInformation
target_sources(kelvu_platform PRIVATE
  core/platform/connectivity_service.h
  core/platform/desktop_connectivity_service.h core/platform/desktop_connectivity_service.cpp
)

# Wake lock: the freedesktop screen saver's inhibition
target_sources(kelvu_platform PRIVATE
  core/platform/wake_lock.h
  core/platform/desktop_wake_lock.h core/platform/desktop_wake_lock.cpp
)

# The application window found from the platform side, and the services that work on it
target_link_libraries(kelvu_platform PUBLIC Qt6::Qml Qt6::Quick)
target_sources(kelvu_platform PRIVATE
  core/platform/application_window.h core/platform/application_window.cpp
)

# File selector: QtQuick.Dialogs' file dialog
target_sources(kelvu_platform PRIVATE
  core/platform/file_selector.h
  core/platform/desktop_file_selector.h core/platform/desktop_file_selector.cpp
)

# Screen brightness: the application's own dimming
target_sources(kelvu_platform PRIVATE
  core/platform/screen_brightness.h
  core/platform/desktop_screen_brightness.h core/platform/desktop_screen_brightness.cpp
)

# Screen geometry: the primary screen
target_sources(kelvu_platform PRIVATE
  core/platform/screen_geometry.h
  core/platform/desktop_screen_geometry.h core/platform/desktop_screen_geometry.cpp
)

# Sharing: the clipboard and the file manager in place of a share sheet
target_sources(kelvu_platform PRIVATE
  core/platform/share_service.h
  core/platform/desktop_share_service.h core/platform/desktop_share_service.cpp
)

# Window management: full screen on and off
target_sources(kelvu_platform PRIVATE
  core/platform/window_manager.h
  core/platform/desktop_window_manager.h core/platform/desktop_window_manager.cpp
)

# URL launcher: addresses handed to the system's default handler
target_sources(kelvu_platform PRIVATE
  core/platform/url_launcher.h
  core/platform/desktop_url_launcher.h core/platform/desktop_url_launcher.cpp
)

# Deep links: the launch link from the command line
target_sources(kelvu_platform PRIVATE
  core/platform/deep_link_source.h
  core/platform/desktop_deep_link_source.h core/platform/desktop_deep_link_source.cpp
)

# Background audio service and audio session: stand-ins on the desktop, which has neither
target_sources(kelvu_platform PRIVATE
  core/platform/background_audio_service.h
  core/platform/desktop_background_audio_service.h core/platform/desktop_background_audio_service.cpp
  core/platform/audio_session.h
  core/platform/desktop_audio_session.h core/platform/desktop_audio_session.cpp
)

# Clipboard: copied links and texts
target_sources(kelvu_platform PRIVATE
  core/platform/clipboard.h
  core/platform/desktop_clipboard.h core/platform/desktop_clipboard.cpp
)

# The local time zone, read once for the run
target_sources(kelvu_platform PRIVATE
  core/platform/local_time_zone.h core/platform/local_time_zone.cpp
)
