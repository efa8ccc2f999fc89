# The article page: its state, the rows of its one list and the reading-progress slider
target_sources(app PRIVATE
  features/video/article_detail_state.h features/video/article_detail_state.cpp
  features/video/article_rows_model.h features/video/article_rows_model.cpp
  features/video/article_progress_slider_state.h features/video/article_progress_slider_state.cpp
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/video)
