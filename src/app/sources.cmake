# The root view
qt_target_qml_sources(app QML_FILES
  app/KelvuApp.qml
)

# The app-wide controller, its lists and the completion QML awaits
target_sources(app PRIVATE
  app/app_controller.h app/app_controller.cpp app/app_controller_forwarders.cpp
  app/app_controller_home_lists.cpp app/app_controller_qml.cpp
  app/keyed_list_model.h app/keyed_list_model.cpp
  app/content_list_model.h app/content_list_model.cpp
  app/category_list_model.h app/category_list_model.cpp
  app/pending_result.h app/pending_result.cpp
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/app)
