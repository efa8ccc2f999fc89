# Rich text: runs, plain text and images of bodies, and the composer's Quill delta
target_sources(app PRIVATE
  features/home/comment_span.h features/home/comment_span.cpp
  features/home/rich_text.h features/home/rich_text.cpp
  features/home/comment_delta.h features/home/comment_delta.cpp
)
# Content records
target_sources(app PRIVATE
  features/home/content_detail.h features/home/content_detail.cpp
  features/home/category_node.h features/home/category_node.cpp
  features/home/video_quality.h features/home/video_quality.cpp
  features/home/danmaku_item.h features/home/danmaku_item.cpp
  features/home/favorite_folder.h features/home/favorite_folder.cpp
  features/home/resource_reaction_status.h features/home/resource_reaction_status.cpp
  features/home/search_result_page.h features/home/search_result_page.cpp
  features/home/tag_content_page.h features/home/tag_content_page.cpp
  features/home/favorite_items_page.h features/home/favorite_items_page.cpp
  features/home/history_page.h features/home/history_page.cpp
  features/home/search_field.h features/home/search_sort.h features/home/reaction_action.h
)
# The repository of the community's endpoints; each family of operations in a source file of its own
target_sources(app PRIVATE
  features/home/home_repository.h features/home/home_repository.cpp
)
# Daily sign-in
target_sources(app PRIVATE
  features/home/sign_info.h features/home/sign_info.cpp
  features/home/sign_rank_entry.h features/home/sign_rank_entry.cpp
  features/home/sign_award.h features/home/sign_award.cpp
  features/home/home_repository_sign.cpp
)
# Notifications and private messages
target_sources(app PRIVATE
  features/home/notify_counts.h features/home/notify_counts.cpp
  features/home/notify_item.h features/home/notify_item.cpp
  features/home/message_conversation.h features/home/message_conversation.cpp
  features/home/message_record.h features/home/message_record.cpp
  features/home/message_records_page.h features/home/message_records_page.cpp
  features/home/home_repository_messages.cpp
)
# Feeds and comments: records, the forward payload and the family's operations
target_sources(app PRIVATE
  features/home/timeline_feed.h features/home/timeline_feed.cpp
  features/home/feed_detail.h features/home/feed_detail.cpp
  features/home/community_comment.h features/home/community_comment.cpp
  features/home/resource_ref.h
  features/home/invalid_argument_error.h
  features/home/feed_forward_payload.h features/home/feed_forward_payload.cpp
  features/home/home_repository_feeds.cpp
)
# Users, follows and the blacklist: records and the family's operations
target_sources(app PRIVATE
  features/home/user_profile.h features/home/user_profile.cpp
  features/home/backpack_item.h features/home/backpack_item.cpp
  features/home/level_section.h features/home/level_section.cpp
  features/home/search_result_page.h
  features/home/home_repository_users.cpp
)
# The QML type registration includes the records' headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/home)
# Creator submissions: records and the repository's operations
target_sources(app PRIVATE
  features/home/submission_item.h features/home/submission_item.cpp
  features/home/submission_items_page.h features/home/submission_items_page.cpp
  features/home/submission_detail.h features/home/submission_detail.cpp
  features/home/submission_video_part.h features/home/submission_video_part.cpp
  features/home/home_repository_submissions.cpp
)
# The tag page: the articles and videos of one tag
target_sources(app PRIVATE
  features/home/tag_articles_page_state.h features/home/tag_articles_page_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/home/TagArticlesPage.qml
)
