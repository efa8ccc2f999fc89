# The private-message list and the notifications, as the message center hosts them
target_sources(app PRIVATE
  features/message/message_list_page_state.h features/message/message_list_page_state.cpp
  features/message/notifications_page_state.h features/message/notifications_page_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/message/MessageListPage.qml
  features/message/NotificationsPage.qml
)
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/message)
