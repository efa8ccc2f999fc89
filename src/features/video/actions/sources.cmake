# The interaction row and author bar that every detail page shows, and the row's download entry and sheets
target_sources(app PRIVATE
  features/video/actions/video_actions_state.h features/video/actions/video_actions_state.cpp
  features/video/actions/author_bar_state.h features/video/actions/author_bar_state.cpp
  features/video/actions/download_entry_state.h features/video/actions/download_entry_state.cpp
)
set_source_files_properties(features/video/actions/DownloadEntry.qml PROPERTIES QT_QML_INTERNAL_TYPE TRUE)
qt_target_qml_sources(app QML_FILES
  features/video/actions/VideoActions.qml
  features/video/actions/AuthorBar.qml
  features/video/actions/DownloadEntry.qml
  features/video/actions/FavoriteFolderSheet.qml
  features/video/actions/CoinSheet.qml
  features/video/actions/ContentMoreSheet.qml
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/video/actions)
