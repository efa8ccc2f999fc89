# The app-wide controller, its lists and the completion QML awaits
target_sources(app PRIVATE
  app/controller/app_controller.h app/controller/app_controller.cpp app/controller/app_controller_forwarders.cpp
  app/controller/app_controller_home_lists.cpp app/controller/app_controller_qml.cpp
  app/controller/app_controller_timeline.cpp app/controller/app_controller_search.cpp
  app/controller/app_controller_member.cpp app/controller/app_controller_polling.cpp
  app/controller/app_controller_community.cpp app/controller/qml_values.h app/controller/guarded_reply.h
  app/controller/content_list_model.h app/controller/content_list_model.cpp
  app/controller/category_list_model.h app/controller/category_list_model.cpp
  app/controller/timeline_feed_list_model.h app/controller/latest_item_list_model.h
  app/controller/user_list_model.h app/controller/favorite_folder_list_model.h
  app/controller/pending_result.h app/controller/pending_result.cpp
)
# What start-up hands the download manager
target_sources(app PRIVATE
  app/controller/part_source_resolver.h app/controller/part_source_resolver.cpp
)

# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/app/controller)
