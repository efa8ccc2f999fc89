# The search page
target_sources(app PRIVATE
  features/search/search_page_state.h features/search/search_page_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/search/SearchPage.qml
)

# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/search)
