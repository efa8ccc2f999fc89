# Rich text: runs, plain text and images of bodies, and the composer's Quill delta
target_sources(app PRIVATE
  features/home/rich_text/comment_span.h features/home/rich_text/comment_span.cpp
  features/home/rich_text/rich_text.h features/home/rich_text/rich_text.cpp
  features/home/rich_text/comment_delta.h features/home/rich_text/comment_delta.cpp
)
# The QML type registration includes the records' headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/home/rich_text)
