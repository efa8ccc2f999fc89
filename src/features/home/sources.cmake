# Tolerant readers of the service's JSON
target_sources(app PRIVATE
  features/home/value_converters.h features/home/value_converters.cpp
)
