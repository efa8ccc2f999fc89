# The tag page: the articles and videos of one tag
target_sources(app PRIVATE
  features/home/tag_articles_page_state.h features/home/tag_articles_page_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/home/TagArticlesPage.qml
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/home)
