# The Discover tab, its ranking section and the category strip
target_sources(app PRIVATE
  features/discover/discover_page_state.h features/discover/discover_page_state.cpp
  features/discover/ranking_model.h features/discover/ranking_model.cpp
)
qt_target_qml_sources(app QML_FILES
  features/discover/DiscoverPage.qml
  features/discover/RankingList.qml
  features/discover/RankingCard.qml
  features/discover/CategoryStrip.qml
  features/discover/CategoryChip.qml
)

# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/discover)
