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
# The assets page: the coin balance and the backpack
target_sources(app PRIVATE
  features/user/assets_page_state.h features/user/assets_page_state.cpp
)
qt_target_qml_sources(app
  QML_FILES
    features/user/AssetsPage.qml
  RESOURCES
    features/user/icons/badge.svg
    features/user/icons/event_repeat.svg
    features/user/icons/box.svg
    features/user/icons/coin.svg
)
# The profile page of a member, its content tabs and the follow lists
target_sources(app PRIVATE
  features/user/profile_text.h features/user/profile_text.cpp
  features/user/profile_list_state.h features/user/profile_list_state.cpp
  features/user/profile_tab_state.h features/user/profile_tab_state.cpp
  features/user/follow_list_state.h features/user/follow_list_state.cpp
  features/user/profile_header_state.h features/user/profile_header_state.cpp
  features/user/user_profile_state.h features/user/user_profile_state.cpp
)
qt_target_qml_sources(app
  QML_FILES
    features/user/UserProfilePage.qml
    features/user/ProfileHeader.qml
    features/user/ProfileTab.qml
    features/user/ProfileMessage.qml
    features/user/UserFeedCard.qml
    features/user/FollowListPage.qml
  RESOURCES
    features/user/icons/heart_outline.svg
    features/user/icons/share.svg
)
