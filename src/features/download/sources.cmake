# The download screens' texts and colours, and the download entry and picker a video page shows
target_sources(app PRIVATE
  features/download/download_labels.h features/download/download_labels.cpp
  features/download/download_task_view.h features/download/download_task_view.cpp
)
# The download picker a video page opens
target_sources(app PRIVATE
  features/download/download_picker_state.h features/download/download_picker_state.cpp
  features/download/download_picker_sheet.h features/download/download_picker_sheet.cpp
  features/download/download_task_watch.h features/download/download_task_watch.cpp
)
set_source_files_properties(
  features/download/DownloadChip.qml features/download/DownloadPicker.qml
  PROPERTIES QT_QML_INTERNAL_TYPE TRUE)
qt_target_qml_sources(app
  QML_FILES
    features/download/DownloadButton.qml
    features/download/DownloadChip.qml
    features/download/DownloadPicker.qml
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
