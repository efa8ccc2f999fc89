# The settings home and its sub-pages, and the rules they show and store
target_sources(app PRIVATE
  features/settings/settings_values.h features/settings/settings_values.cpp
  features/settings/settings_page_state.h features/settings/settings_page_state.cpp
  features/settings/player_settings_page_state.h features/settings/player_settings_page_state.cpp
  features/settings/danmaku_settings_page_state.h features/settings/danmaku_settings_page_state.cpp
  features/settings/article_reader_settings_page_state.h features/settings/article_reader_settings_page_state.cpp
  features/settings/network_diagnostics_page_state.h features/settings/network_diagnostics_page_state.cpp
  features/settings/profile_edit_page_state.h features/settings/profile_edit_page_state.cpp
)
# The about dialog, its logo's easter egg and the star map it opens
target_sources(app PRIVATE
  features/settings/about_dialog_state.h features/settings/about_dialog_state.cpp
  features/settings/about_logo_easter_egg.h features/settings/about_logo_easter_egg.cpp
  features/settings/star_map.h features/settings/star_map.cpp
  features/settings/star_map_items.h features/settings/star_map_items.cpp
)
# The pages; the rows, cards and dialogs are the settings pages' own
set_source_files_properties(
  features/settings/SettingsTile.qml features/settings/SettingsBadge.qml features/settings/SettingsCard.qml
  features/settings/SettingsDivider.qml features/settings/SettingsSection.qml
  features/settings/ProfileEntryLayoutTile.qml features/settings/AcceleratorDialog.qml
  features/settings/UpdateDialog.qml
  PROPERTIES QT_QML_INTERNAL_TYPE TRUE)
qt_target_qml_sources(app
  QML_FILES
    features/settings/SettingsTile.qml
    features/settings/SettingsBadge.qml
    features/settings/SettingsCard.qml
    features/settings/SettingsDivider.qml
    features/settings/SettingsSection.qml
    features/settings/ProfileEntryLayoutTile.qml
    features/settings/AcceleratorDialog.qml
    features/settings/UpdateDialog.qml
    features/settings/SettingsPage.qml
    features/settings/PlayerSettingsPage.qml
    features/settings/DefaultQualitySheet.qml
    features/settings/DanmakuSettingsPage.qml
    features/settings/ArticleReaderSettingsPage.qml
    features/settings/NetworkDiagnosticsPage.qml
    features/settings/ProfileEditPage.qml
    features/settings/AboutDialog.qml
    features/settings/VersionConstellationDialog.qml
  RESOURCES
    features/settings/assets/constellation_starfield.png
    features/settings/icons/badge.svg
    features/settings/icons/bell.svg
    features/settings/icons/bolt.svg
    features/settings/icons/book.svg
    features/settings/icons/camera.svg
    features/settings/icons/chat_bubble.svg
    features/settings/icons/check.svg
    features/settings/icons/check_circle.svg
    features/settings/icons/chevron_right.svg
    features/settings/icons/circle.svg
    features/settings/icons/cleaning.svg
    features/settings/icons/close.svg
    features/settings/icons/code.svg
    features/settings/icons/download.svg
    features/settings/icons/drag_indicator.svg
    features/settings/icons/error.svg
    features/settings/icons/event_repeat.svg
    features/settings/icons/feedback.svg
    features/settings/icons/grid.svg
    features/settings/icons/hd.svg
    features/settings/icons/info.svg
    features/settings/icons/list.svg
    features/settings/icons/network_check.svg
    features/settings/icons/person_off.svg
    features/settings/icons/play.svg
    features/settings/icons/play_circle.svg
    features/settings/icons/refresh.svg
    features/settings/icons/star.svg
    features/settings/icons/subtitles.svg
    features/settings/icons/system_update.svg
    features/settings/icons/thumb_down.svg
    features/settings/icons/vertical_split.svg
    features/settings/icons/view_agenda.svg
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/settings)
