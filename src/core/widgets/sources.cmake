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
# Comment runs and plain text with their links, stickers inline from the packs, the clipboard with its
# feedback
target_sources(app PRIVATE
  core/widgets/web_address.h core/widgets/web_address.cpp
  core/widgets/content_spans.h core/widgets/content_spans.cpp
  core/widgets/sticker_image_provider.h core/widgets/sticker_image_provider.cpp
  core/widgets/sticker_lookup.h core/widgets/sticker_lookup.cpp
  core/widgets/emoji_picker_state.h core/widgets/emoji_picker_state.cpp
)
# The image preview and where its saved images go
target_sources(app PRIVATE
  core/widgets/image_saver.h
  core/widgets/image_preview_page_state.h core/widgets/image_preview_page_state.cpp
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/core/widgets)
