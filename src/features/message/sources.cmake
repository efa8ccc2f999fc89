# The message center tab
target_sources(app PRIVATE
  features/message/message_center_page_state.h features/message/message_center_page_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/message/MessageCenterPage.qml
)
# The private-message list, the conversation page and the notifications, as the message center hosts them
target_sources(app PRIVATE
  features/message/occurrence_keyed_list.h
  features/message/message_list_page_state.h features/message/message_list_page_state.cpp
  features/message/message_detail_state.h features/message/message_detail_state.cpp
  features/message/notifications_page_state.h features/message/notifications_page_state.cpp
  features/message/notify_list_state.h features/message/notify_list_state.cpp
  features/message/notify_card_state.h features/message/notify_card_state.cpp
)
qt_target_qml_sources(app
  QML_FILES
    features/message/MessageListPage.qml
    features/message/ConversationCard.qml
    features/message/MessageDetailPage.qml
    features/message/MessageBubble.qml
    features/message/NotificationsPage.qml
    features/message/NotifyList.qml
    features/message/NotifyCard.qml
    features/message/SystemNotifyCard.qml
  RESOURCES
    features/message/icons/notifications_off.svg
    features/message/icons/campaign.svg
    features/message/icons/open_in_new.svg
)
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/message)
