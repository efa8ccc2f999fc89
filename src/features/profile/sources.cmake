# The profile tab and the theme sheet it opens
target_sources(app PRIVATE
  features/profile/profile_page_state.h features/profile/profile_page_state.cpp
  features/profile/theme_sheet_state.h features/profile/theme_sheet_state.cpp
)
qt_target_qml_sources(app
  QML_FILES
    features/profile/ProfilePage.qml
    features/profile/ThemeSheet.qml
)
# The history and favourites pages
target_sources(app PRIVATE
  features/profile/history_page_state.h features/profile/history_page_state.cpp
  features/profile/favorite_folders_page_state.h features/profile/favorite_folders_page_state.cpp
  features/profile/favorite_items_page_state.h features/profile/favorite_items_page_state.cpp
)
qt_target_qml_sources(app
  QML_FILES
    features/profile/HistoryPage.qml
    features/profile/FavoriteFoldersPage.qml
    features/profile/FavoriteItemsPage.qml
)

# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/profile)
