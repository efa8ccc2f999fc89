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
