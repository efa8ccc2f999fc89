# Where the services live
target_sources(app PRIVATE
  core/network/service_config.h core/network/service_config.cpp
)

# The web-interface client and the connection and body limits the clients share
target_sources(app PRIVATE
  core/network/connect_timeout.h core/network/connect_timeout.cpp
  core/network/reply_deadlines.h core/network/reply_deadlines.cpp
  core/network/body_decoding.h core/network/body_decoding.cpp
  core/network/reply_body_limit.h core/network/reply_body_limit.cpp
  core/network/reply_transport.h core/network/reply_transport.cpp
  core/network/kelvu_api_client.h core/network/kelvu_api_client.cpp
)

# The upload of creators' video files to object storage, with the credential the service issues for it
target_sources(app PRIVATE
  core/network/vod_uploader.h core/network/vod_uploader.cpp
  core/network/video_upload_auth.h core/network/video_upload_auth.cpp
)

# Plain HTTP for the update check and the diagnostics, and waiting for whichever signal comes first
target_sources(app PRIVATE
  core/network/signal_gate.h core/network/signal_gate.cpp
  core/network/http_client.h core/network/http_client.cpp
)

# The on-request update check
target_sources(app PRIVATE
  core/network/update_checker.h core/network/update_checker.cpp
)

# The read-only network probes behind the diagnostics page
target_sources(app PRIVATE
  core/network/network_diagnostics.h core/network/network_diagnostics.cpp
)

# Links to the site's own content and the routing of the links the system hands over; the record of a content
# item as the lists show it, with which a link opens the content page
target_sources(app PRIVATE
  core/network/kelvu_link_target.h core/network/kelvu_link_target.cpp
  core/network/link_router.h core/network/link_router.cpp
  core/network/content_preview.h core/network/content_preview.cpp
)
# The QML type registration includes the content record's header by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/core/network)

# The QML engine's network access, which every picture from the service comes through
target_sources(app PRIVATE
  core/network/image_network.h core/network/image_network.cpp
)
