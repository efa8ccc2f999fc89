# Where the services live
target_sources(app PRIVATE
  core/network/service_config.h core/network/service_config.cpp
)
