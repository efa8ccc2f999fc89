# Playback: the phases and their state machine, the process-wide coordinator, sources, the playback log
target_sources(app PRIVATE
  core/media/kelvu_playback_phase.h core/media/kelvu_playback_phase.cpp
  core/media/playback_state_error.h
  core/media/playback_state_machine.h core/media/playback_state_machine.cpp
  core/media/video_controller_handle.h core/media/video_controller_handle.cpp
  core/media/kelvu_playback_coordinator.h core/media/kelvu_playback_coordinator.cpp
  core/media/playback_source.h core/media/playback_source.cpp
  core/media/playback_log.h core/media/playback_log.cpp
)

# Media controls: what the system's media session is told of the current video
target_sources(app PRIVATE
  core/media/kelvu_audio_handler.h core/media/kelvu_audio_handler.cpp
)

# Times as the players and the cast control show them
target_sources(app PRIVATE
  core/media/duration_text.h core/media/duration_text.cpp
)
# Casting to a network media renderer, and the picture-in-picture flags
target_sources(app PRIVATE
  core/media/dlna_renderer.h
  core/media/dlna_cast_controller.h core/media/dlna_cast_controller.cpp
  core/media/android_pip_controller.h core/media/android_pip_controller.cpp
)
# A controller's picture in any number of views
target_sources(app PRIVATE
  core/media/video_frame_relay.h core/media/video_frame_relay.cpp
)
# The floating mini player's side of a player
target_sources(app PRIVATE
  core/media/floating_video_holder.h
)
# What every player's gestures compute: drag direction, seek offsets, slides, the clock text
target_sources(app PRIVATE
  core/media/player_gestures.h core/media/player_gestures.cpp
  core/media/player_gesture_arbiter.h core/media/player_gesture_arbiter.cpp
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/core/media)
