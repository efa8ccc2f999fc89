# The root view: its theme state and the holder of the pages' background image
target_sources(app PRIVATE
  app/kelvu_app_state.h app/kelvu_app_state.cpp
  app/app_background_scope.h app/app_background_scope.cpp
)
qt_target_qml_sources(app QML_FILES
  app/KelvuApp.qml
)

# The app-wide controller, its lists and the completion QML awaits
target_sources(app PRIVATE
  app/app_controller.h app/app_controller.cpp app/app_controller_forwarders.cpp
  app/app_controller_home_lists.cpp app/app_controller_qml.cpp
  app/app_controller_timeline.cpp app/app_controller_search.cpp app/app_controller_member.cpp
  app/app_controller_polling.cpp app/app_controller_community.cpp app/qml_values.h app/guarded_reply.h
  app/keyed_list_model.h app/keyed_list_model.cpp
  app/content_list_model.h app/content_list_model.cpp
  app/category_list_model.h app/category_list_model.cpp
  app/record_list_model.h app/record_list_model.cpp
  app/timeline_feed_list_model.h app/latest_item_list_model.h app/user_list_model.h
  app/favorite_folder_list_model.h
  app/pending_result.h app/pending_result.cpp
)
# What start-up hands the download manager and the local message notifier
target_sources(app PRIVATE
  app/part_source_resolver.h app/part_source_resolver.cpp
  app/notification_tap_router.h app/notification_tap_router.cpp
)
# What every page shares: the transient notice, dialogs and sheets
target_sources(app PRIVATE
  app/notice_host.h app/notice_host.cpp
  app/dialogs.h app/dialogs.cpp
)

# The home shell and the small views its tab pages share
target_sources(app PRIVATE
  app/refreshable_tab.h
  app/home_shell_state.h app/home_shell_state.cpp
  app/pattern_background_state.h app/pattern_background_state.cpp
  app/diamond_pattern_painter.h app/diamond_pattern_painter.cpp
)
qt_target_qml_sources(app
  QML_FILES
    app/HomeShell.qml
    app/PatternBackground.qml
    app/KeepAliveTab.qml
    app/LoadingState.qml
    app/MessageState.qml
    app/IconButton.qml
    app/BottomSheet.qml
    app/ConfirmDialog.qml
    app/ChoiceSheet.qml
    app/NoticeBar.qml
  RESOURCES
    app/assets/kelvu_logo.png
    app/icons/house.svg app/icons/house_filled.svg
    app/icons/sparkles.svg app/icons/sparkles_filled.svg
    app/icons/chat.svg app/icons/chat_filled.svg
    app/icons/person.svg app/icons/person_filled.svg
    app/icons/search.svg app/icons/refresh.svg app/icons/back.svg
)

# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/app)
