# The page stack and the sheets over it, the pages it knows by name and the observer of covered pages
target_sources(app PRIVATE
  core/navigation/page_registry.h core/navigation/page_registry.cpp
  core/navigation/app_pages.cpp
  core/navigation/route_observer.h core/navigation/route_observer.cpp
  core/navigation/navigation_route.h core/navigation/navigation_route.cpp
  core/navigation/navigator.h core/navigation/navigator.cpp
  core/navigation/renderer_release.h core/navigation/renderer_release.cpp
)
qt_target_qml_sources(app QML_FILES
  core/navigation/NavigatorStack.qml
  core/navigation/StubPage.qml
  core/navigation/StubSheet.qml
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/core/navigation)
