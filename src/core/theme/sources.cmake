# The palette and colour scheme from the seed, the theme QML reads, its settings and the background copies
target_sources(app PRIVATE
  core/theme/app_palette.h core/theme/app_palette.cpp
  core/theme/app_color_scheme.h core/theme/app_color_scheme.cpp
  core/theme/app_theme_mode.h
  core/theme/desktop_color_scheme.h core/theme/desktop_color_scheme.cpp
  core/theme/theme.h core/theme/theme.cpp
  core/theme/theme_settings.h core/theme/theme_settings.cpp
  core/theme/app_background_storage.h core/theme/app_background_storage.cpp
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/core/theme)
