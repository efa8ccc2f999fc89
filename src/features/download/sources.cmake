# The download screens' texts and colours, and the task lists the download page and settings share
target_sources(app PRIVATE
  features/download/download_labels.h features/download/download_labels.cpp
  features/download/download_task_view.h features/download/download_task_view.cpp
  features/download/download_task_list_model.h features/download/download_task_list_model.cpp
  features/download/download_controller.h features/download/download_controller.cpp
  features/download/mobile_data_confirmation.h features/download/mobile_data_confirmation.cpp
)
# The download page, its export of finished parts, and the download settings page
target_sources(app PRIVATE
  features/download/download_page_state.h features/download/download_page_state.cpp
  features/download/video_exporter.h features/download/video_exporter.cpp
  features/download/export_progress_text.h
  features/download/export_part_picker_state.h features/download/export_part_picker_state.cpp
  features/download/download_settings_page_state.h features/download/download_settings_page_state.cpp
)
# The download picker a video page opens
target_sources(app PRIVATE
  features/download/download_picker_state.h features/download/download_picker_state.cpp
  features/download/download_picker_sheet.h features/download/download_picker_sheet.cpp
  features/download/download_task_watch.h features/download/download_task_watch.cpp
)
# The player of finished downloads
target_sources(app PRIVATE
  features/download/local_video_player_state.h features/download/local_video_player_state.cpp
)
# The views; only the pages, the card, its progress and the download button are for other folders
set_source_files_properties(
  features/download/DownloadChip.qml features/download/DownloadPicker.qml features/download/ConcurrencySheet.qml
  features/download/ExportPartPickerSheet.qml features/download/ExportProgressDialog.qml
  PROPERTIES QT_QML_INTERNAL_TYPE TRUE)
qt_target_qml_sources(app
  QML_FILES
    features/download/DownloadTaskCard.qml
    features/download/DownloadProgress.qml
    features/download/DownloadButton.qml
    features/download/DownloadChip.qml
    features/download/DownloadPage.qml
    features/download/DownloadPicker.qml
    features/download/DownloadSettingsPage.qml
    features/download/ConcurrencySheet.qml
    features/download/ExportPartPickerSheet.qml
    features/download/ExportProgressDialog.qml
    features/download/LocalVideoPlayer.qml
  RESOURCES
    features/download/icons/brightness.svg
    features/download/icons/check.svg
    features/download/icons/check_circle.svg
    features/download/icons/check_circle_filled.svg
    features/download/icons/chevron_right.svg
    features/download/icons/circle.svg
    features/download/icons/close.svg
    features/download/icons/delete.svg
    features/download/icons/download.svg
    features/download/icons/downloading.svg
    features/download/icons/error_outline.svg
    features/download/icons/folder.svg
    features/download/icons/fullscreen_exit.svg
    features/download/icons/hourglass.svg
    features/download/icons/pause.svg
    features/download/icons/pause_circle.svg
    features/download/icons/play.svg
    features/download/icons/play_circle.svg
    features/download/icons/refresh.svg
    features/download/icons/replay_circle.svg
    features/download/icons/ruler.svg
    features/download/icons/settings.svg
    features/download/icons/share.svg
    features/download/icons/speed.svg
    features/download/icons/videocam.svg
    features/download/icons/wifi.svg
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/download)
