# The video page: its state, its texts, its tabs and the pane beside the player
target_sources(app PRIVATE
  features/video/pages/detail_text.h features/video/pages/detail_text.cpp
  features/video/pages/video_detail_state.h features/video/pages/video_detail_state.cpp
)
set_source_files_properties(
  features/video/pages/DetailTabs.qml features/video/pages/VideoDetailPane.qml
  features/video/pages/ExpandableDescription.qml features/video/pages/RelatedContentTile.qml
  PROPERTIES QT_QML_INTERNAL_TYPE TRUE)
qt_target_qml_sources(app QML_FILES
  features/video/pages/VideoDetailPage.qml
  features/video/pages/DetailTabs.qml
  features/video/pages/VideoDetailPane.qml
  features/video/pages/ExpandableDescription.qml
  features/video/pages/RelatedContentTile.qml
  features/video/pages/InlineLoading.qml
)
# The article page: its state, the rows of its one list and the reading-progress slider
target_sources(app PRIVATE
  features/video/pages/article_detail_state.h features/video/pages/article_detail_state.cpp
  features/video/pages/article_rows_model.h features/video/pages/article_rows_model.cpp
  features/video/pages/article_progress_slider_state.h features/video/pages/article_progress_slider_state.cpp
)
set_source_files_properties(
  features/video/pages/ArticleInfoCard.qml features/video/pages/ArticleReaderScrollScope.qml
  PROPERTIES QT_QML_INTERNAL_TYPE TRUE)
qt_target_qml_sources(app QML_FILES
  features/video/pages/ArticleDetailPage.qml
  features/video/pages/ArticleInfoCard.qml
  features/video/pages/ArticleProgressSlider.qml
  features/video/pages/ArticleReaderScrollScope.qml
  features/video/pages/LandscapeCentered.qml
)
# The feed page
target_sources(app PRIVATE
  features/video/pages/feed_detail_state.h features/video/pages/feed_detail_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/video/pages/FeedDetailPage.qml
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/video/pages)
