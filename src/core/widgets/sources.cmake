# Tapped links: the site's content inside the client, web addresses in the system browser
target_sources(app PRIVATE
  core/widgets/content_link_handler.h core/widgets/content_link_handler.cpp
)
# One-colour icons the theme recolours
target_sources(app PRIVATE
  core/widgets/svg_icon.h core/widgets/svg_icon.cpp core/widgets/bundled_file.h
)
# Images bundled with the client, read without asking every image plugin
target_sources(app PRIVATE
  core/widgets/asset_image.h core/widgets/asset_image.cpp
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/core/widgets)
