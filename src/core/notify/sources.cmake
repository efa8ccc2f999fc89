# Local notices of new messages and interactions
target_sources(app PRIVATE
  core/notify/local_message_notifier.h core/notify/local_message_notifier.cpp
)
