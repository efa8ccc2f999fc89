# Bullet comments: their flight and the canvas that draws them over the picture
target_sources(app PRIVATE
  features/video/danmaku_engine.h features/video/danmaku_engine.cpp
  features/video/danmaku_sprite_sheet.h features/video/danmaku_sprite_sheet.cpp
  features/video/danmaku_canvas.h features/video/danmaku_canvas.cpp
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/video)
# The floating mini player: the holder of its one session and the window the shell places over every page
target_sources(app PRIVATE
  features/video/floating_video_session.h
  features/video/floating_video_controller.h features/video/floating_video_controller.cpp
  features/video/floating_video_overlay_state.h features/video/floating_video_overlay_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/video/FloatingVideoOverlay.qml
)
