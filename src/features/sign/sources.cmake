# The daily sign-in page and today's ranking
target_sources(app PRIVATE
  features/sign/sign_board.h features/sign/sign_board.cpp
  features/sign/sign_page_state.h features/sign/sign_page_state.cpp
)
set_source_files_properties(features/sign/SignRankRow.qml PROPERTIES QT_QML_INTERNAL_TYPE TRUE)
qt_target_qml_sources(app
  QML_FILES
    features/sign/SignPage.qml
    features/sign/SignRankPage.qml
    features/sign/SignRankRow.qml
  RESOURCES
    features/sign/icons/calendar.svg
    features/sign/icons/calendar_edit.svg
    features/sign/icons/trophy.svg
    features/sign/icons/error.svg
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/sign)
