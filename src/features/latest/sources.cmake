# The latest-content service: its records, errors and client
target_sources(app PRIVATE
  features/latest/latest_kelvu_exception.h features/latest/latest_http_exception.h
  features/latest/latest_kelvu_item.h features/latest/latest_kelvu_item.cpp
  features/latest/latest_kelvu_page.h features/latest/latest_mark_result.h
  features/latest/latest_kelvu_repository.h features/latest/latest_kelvu_repository.cpp
)
# The QML type registration includes the records' headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/latest)
