# Tolerant readers of the service's JSON
target_sources(app PRIVATE
  features/home/value_converters.h features/home/value_converters.cpp
)
# Rich text: runs, plain text and images of bodies, and the composer's Quill delta
target_sources(app PRIVATE
  features/home/comment_span.h features/home/comment_span.cpp
  features/home/rich_text.h features/home/rich_text.cpp
  features/home/comment_delta.h features/home/comment_delta.cpp
)
# Content records
target_sources(app PRIVATE
  features/home/content_preview.h features/home/content_preview.cpp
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
# The QML type registration includes the records' headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/home)
