# The registry the host fills and the app looks services up in
target_sources(kelvu_platform PRIVATE
  core/platform/platform_registry.h core/platform/platform_registry.cpp
)
