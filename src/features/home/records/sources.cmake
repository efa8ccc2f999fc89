# Content records
target_sources(app PRIVATE
  features/home/records/content_detail.h features/home/records/content_detail.cpp
  features/home/records/category_node.h features/home/records/category_node.cpp
  features/home/records/video_quality.h features/home/records/video_quality.cpp
  features/home/records/danmaku_item.h features/home/records/danmaku_item.cpp
  features/home/records/favorite_folder.h features/home/records/favorite_folder.cpp
  features/home/records/resource_reaction_status.h features/home/records/resource_reaction_status.cpp
  features/home/records/search_result_page.h features/home/records/search_result_page.cpp
  features/home/records/tag_content_page.h features/home/records/tag_content_page.cpp
  features/home/records/favorite_items_page.h features/home/records/favorite_items_page.cpp
  features/home/records/history_page.h features/home/records/history_page.cpp
  features/home/records/search_field.h features/home/records/search_sort.h features/home/records/reaction_action.h
)
# Daily sign-in
target_sources(app PRIVATE
  features/home/records/sign_info.h features/home/records/sign_info.cpp
  features/home/records/sign_rank_entry.h features/home/records/sign_rank_entry.cpp
  features/home/records/sign_award.h features/home/records/sign_award.cpp
)
# Notifications and private messages
target_sources(app PRIVATE
  features/home/records/notify_counts.h features/home/records/notify_counts.cpp
  features/home/records/notify_item.h features/home/records/notify_item.cpp
  features/home/records/message_conversation.h features/home/records/message_conversation.cpp
  features/home/records/message_record.h features/home/records/message_record.cpp
  features/home/records/message_records_page.h features/home/records/message_records_page.cpp
)
# Feeds and comments, and the forward payload
target_sources(app PRIVATE
  features/home/records/timeline_feed.h features/home/records/timeline_feed.cpp
  features/home/records/feed_detail.h features/home/records/feed_detail.cpp
  features/home/records/community_comment.h features/home/records/community_comment.cpp
  features/home/records/resource_ref.h
  features/home/records/feed_forward_payload.h features/home/records/feed_forward_payload.cpp
)
# Users, follows and the blacklist
target_sources(app PRIVATE
  features/home/records/user_profile.h features/home/records/user_profile.cpp
  features/home/records/backpack_item.h features/home/records/backpack_item.cpp
  features/home/records/level_section.h features/home/records/level_section.cpp
)
# Creator submissions
target_sources(app PRIVATE
  features/home/records/submission_item.h features/home/records/submission_item.cpp
  features/home/records/submission_items_page.h features/home/records/submission_items_page.cpp
  features/home/records/submission_detail.h features/home/records/submission_detail.cpp
  features/home/records/submission_video_part.h features/home/records/submission_video_part.cpp
)
# The QML type registration includes the records' headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/home/records)
