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
