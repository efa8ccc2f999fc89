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
# Casting: the strip over every page while a renderer is connected, and its remote control
target_sources(app PRIVATE
  core/widgets/dlna_cast_widgets.h core/widgets/dlna_cast_widgets.cpp
  core/widgets/dlna_remote_control_state.h core/widgets/dlna_remote_control_state.cpp
)
set_source_files_properties(
  core/widgets/DlnaRemoteControl.qml core/widgets/DlnaRemoteControlSheet.qml
  PROPERTIES QT_QML_INTERNAL_TYPE TRUE)
qt_target_qml_sources(app
  QML_FILES
    core/widgets/DlnaCastStatusBar.qml
    core/widgets/DlnaRemoteControl.qml
    core/widgets/DlnaRemoteControlSheet.qml
    core/widgets/SystemPipLayout.qml
    core/widgets/MediaIconButton.qml
  RESOURCES
    core/widgets/icons/cast.svg core/widgets/icons/cast_connected.svg core/widgets/icons/expand.svg
    core/widgets/icons/play.svg core/widgets/icons/pause.svg core/widgets/icons/close.svg
    core/widgets/icons/rewind.svg core/widgets/icons/fast_forward.svg core/widgets/icons/volume_down.svg
)
# Comment runs and plain text with their links, stickers inline from the packs, the clipboard with its
# feedback
target_sources(app PRIVATE
  core/widgets/web_address.h core/widgets/web_address.cpp
  core/widgets/content_spans.h core/widgets/content_spans.cpp
  core/widgets/sticker_image_provider.h core/widgets/sticker_image_provider.cpp
  core/widgets/sticker_lookup.h core/widgets/sticker_lookup.cpp
  core/widgets/emoji_picker_state.h core/widgets/emoji_picker_state.cpp
  core/widgets/clipboard_writer.h core/widgets/clipboard_writer.cpp
  core/widgets/sticker_text_resources.h core/widgets/sticker_text_resources.cpp
)
qt_target_qml_sources(app QML_FILES
  core/widgets/ContentSpans.qml
  core/widgets/LinkText.qml
  core/widgets/StickerImage.qml
  core/widgets/EmojiPickerSheet.qml
  core/widgets/ProgressRing.qml
)
# Pictures from the service, decoded at the size their box shows
target_sources(app PRIVATE
  core/widgets/service_picture.h core/widgets/service_picture.cpp
)
qt_target_qml_sources(app QML_FILES
  core/widgets/ServicePicture.qml
)
# The image preview and where its saved images go
target_sources(app PRIVATE
  core/widgets/image_saver.h
  core/widgets/image_preview_page_state.h core/widgets/image_preview_page_state.cpp
)
qt_target_qml_sources(app QML_FILES
  core/widgets/ImagePreviewPage.qml
)
# The player's settings panel
target_sources(app PRIVATE
  core/widgets/player_more_overlay.h core/widgets/player_more_overlay.cpp
)
qt_target_qml_sources(app
  QML_FILES
    core/widgets/PlayerMoreOverlay.qml
    core/widgets/PlayerSettingsGroup.qml
    core/widgets/PlayerSettingsChips.qml
  RESOURCES
    core/widgets/icons/volume_up.svg core/widgets/icons/volume_off.svg
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/core/widgets)
