# Errors, JSON, time and fire-and-forget work shared by every layer
target_sources(app PRIVATE
  core/common/kelvu_error.h
  core/common/json.h core/common/json.cpp
  core/common/clock.h core/common/clock.cpp
  core/common/app_paths.h core/common/app_paths.cpp
  core/common/detached_task.h core/common/detached_task.cpp
)
# The running release
target_sources(app PRIVATE
  core/common/app_version.h core/common/app_version.cpp
)
# The size a picture declares before it is decoded
target_sources(app PRIVATE
  core/common/image_header.h core/common/image_header.cpp
)
# The size a picture is decoded at for the box it is shown in
target_sources(app PRIVATE
  core/common/picture_decode.h core/common/picture_decode.cpp
)
# HTML fragments parsed the way a browser does
target_sources(app PRIVATE
  core/common/html_fragment.h core/common/html_fragment.cpp
  core/common/html_nesting_bound.h core/common/html_nesting_bound.cpp
)
# Tolerant readers of the service's JSON
target_sources(app PRIVATE
  core/common/value_converters.h core/common/value_converters.cpp
  core/common/variant_lists.h
)
# The one reading of an id a page is handed
target_sources(app PRIVATE
  core/common/id_text.h core/common/id_text.cpp
)
