# The download engine: task records, storage layout, transport and the persisted task list
target_sources(app PRIVATE
  core/download/download_status.h core/download/download_status.cpp
  core/download/download_part_source.h
  core/download/download_request.h core/download/download_request.cpp
  core/download/download_record_reading.h core/download/download_record_reading.cpp
  core/download/download_part_task.h core/download/download_part_task.cpp
  core/download/download_task.h core/download/download_task.cpp
  core/download/download_exception.h core/download/download_exception.cpp
  core/download/download_storage.h core/download/download_storage.cpp
  core/download/disk_space.h core/download/disk_space.cpp
  core/download/format_bytes.h core/download/format_bytes.cpp
  core/download/download_transport.h core/download/download_transport.cpp
  core/download/http_client_download_transport.h core/download/http_client_download_transport.cpp
  core/download/download_task_store.h
  core/download/task_file_writer.h core/download/task_file_writer.cpp
  core/download/file_download_task_store.h core/download/file_download_task_store.cpp
  core/download/download_repository.h core/download/download_repository.cpp
)

# The download manager: queue, runs, part download with resume and retry, and the network policy
target_sources(app PRIVATE
  core/download/download_policy.h core/download/download_policy.cpp
  core/download/download_preferences.h core/download/download_preferences.cpp
  core/download/download_network_type.h core/download/download_network_type.cpp
  core/download/download_environment.h
  core/download/connectivity_download_environment.h core/download/connectivity_download_environment.cpp
  core/download/download_task_control.h
  core/download/download_part_downloader.h core/download/download_part_downloader.cpp
  core/download/download_manager.h core/download/download_manager.cpp
)
