# The blacklist and the confirmed block action that the profile, conversation and blacklist pages share
target_sources(app PRIVATE
  features/user/block_action.h features/user/block_action.cpp
  features/user/blacklist_state.h features/user/blacklist_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/user/BlacklistPage.qml
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/user)
