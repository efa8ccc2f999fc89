# The registry the host fills and the app looks services up in
target_sources(kelvu_platform PRIVATE
  core/platform/platform_registry.h core/platform/platform_registry.cpp
)

# Local notices
target_sources(kelvu_platform PRIVATE
  core/platform/notification_service.h
  core/platform/desktop_notification_service.h core/platform/desktop_notification_service.cpp
)
