# Where the services live
target_sources(app PRIVATE
  core/network/service_config.h core/network/service_config.cpp
)

# The web-interface client and the connection time limit the clients share
target_sources(app PRIVATE
  core/network/connect_timeout.h core/network/connect_timeout.cpp
  core/network/kelvu_api_client.h core/network/kelvu_api_client.cpp
)

# The upload of creators' video files to object storage
target_sources(app PRIVATE
  core/network/vod_uploader.h core/network/vod_uploader.cpp
)
