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
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/core/widgets)
