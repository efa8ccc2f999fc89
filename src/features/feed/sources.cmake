# The feed composer and the forwarder
target_sources(app PRIVATE
  features/feed/own_page.h features/feed/own_page.cpp
  features/feed/feed_compose_state.h features/feed/feed_compose_state.cpp
  features/feed/feed_forward_state.h features/feed/feed_forward_state.cpp
)
qt_target_qml_sources(app
  QML_FILES
    features/feed/FeedComposePage.qml
    features/feed/FeedForwardPage.qml
  RESOURCES
    features/feed/icons/info.svg
    features/feed/icons/close.svg
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/feed)
