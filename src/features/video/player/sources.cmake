# The inline player: its state, the helpers every player shares, the seam the video page holds it by, the
# surface, its level chip, the part chips and its settings sheet
target_sources(app PRIVATE
  features/video/player/player_handle.h
  features/video/player/player_helpers.h features/video/player/player_helpers.cpp
  features/video/player/kelvu_video_player_state.h features/video/player/kelvu_video_player_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/video/player/KelvuVideoPlayer.qml
  features/video/player/VerticalSlideFeedback.qml
  features/video/player/PortraitPartSelector.qml
  features/video/player/PlayerSettingsSheet.qml
)
# The full-screen player the inline player lends its controller to
target_sources(app PRIVATE
  features/video/player/fullscreen_video_overlay_state.h features/video/player/fullscreen_video_overlay_state.cpp
)
set_source_files_properties(features/video/player/FullscreenTextButton.qml PROPERTIES QT_QML_INTERNAL_TYPE TRUE)
qt_target_qml_sources(app QML_FILES
  features/video/player/FullscreenVideoOverlay.qml
  features/video/player/FullscreenTextButton.qml
)
# The floating mini player: the holder of its one session and the window the shell places over every page
target_sources(app PRIVATE
  features/video/player/floating_video_session.h
  features/video/player/floating_video_controller.h features/video/player/floating_video_controller.cpp
  features/video/player/floating_video_overlay_state.h features/video/player/floating_video_overlay_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/video/player/FloatingVideoOverlay.qml
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/video/player)
