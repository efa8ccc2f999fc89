# The one preference store and the user's preferences in it
target_sources(app PRIVATE
  core/config/preference_store.h core/config/preference_store.cpp
  core/config/profile_entry_layout.h
  core/config/user_preferences.h core/config/user_preferences.cpp
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/core/config)
