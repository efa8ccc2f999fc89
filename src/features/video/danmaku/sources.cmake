# Bullet comments: their flight, the canvas that draws them over the picture and the sheet that sends one
target_sources(app PRIVATE
  features/video/danmaku/danmaku_engine.h features/video/danmaku/danmaku_engine.cpp
  features/video/danmaku/danmaku_sprite_sheet.h features/video/danmaku/danmaku_sprite_sheet.cpp
  features/video/danmaku/danmaku_canvas.h features/video/danmaku/danmaku_canvas.cpp
  features/video/danmaku/danmaku_compose_sheet_state.h features/video/danmaku/danmaku_compose_sheet_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/video/danmaku/DanmakuComposeSheet.qml
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/video/danmaku)
