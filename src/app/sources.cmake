# The root view: its theme state and the holder of the pages' background image
target_sources(app PRIVATE
  app/kelvu_app_state.h app/kelvu_app_state.cpp
  app/app_background_scope.h app/app_background_scope.cpp
)
qt_target_qml_sources(app QML_FILES
  app/KelvuApp.qml
)
# What a screen reader and the keyboard reach of every page: what shows, the press, Enter, Esc, Tab and the
# focus ring
target_sources(app PRIVATE
  app/sight.h app/sight.cpp
  app/accessible_item.h app/accessible_item.cpp
  app/keyboard_navigation.h app/keyboard_navigation.cpp
)
qt_target_qml_sources(app QML_FILES
  app/FocusRing.qml
)
# The stages of a start, for whoever measures them
target_sources(app PRIVATE
  app/startup_stages.h app/startup_stages.cpp
)

# The app-wide controller, its lists and the completion QML awaits
target_sources(app PRIVATE
  app/app_controller.h app/app_controller.cpp app/app_controller_forwarders.cpp
  app/app_controller_home_lists.cpp app/app_controller_qml.cpp
  app/app_controller_timeline.cpp app/app_controller_search.cpp app/app_controller_member.cpp
  app/app_controller_polling.cpp app/app_controller_community.cpp app/qml_values.h app/guarded_reply.h
  app/keyed_list_model.h app/keyed_list_model.cpp
  app/content_list_model.h app/content_list_model.cpp
  app/category_list_model.h app/category_list_model.cpp
  app/record_list_model.h app/record_list_model.cpp
  app/timeline_feed_list_model.h app/latest_item_list_model.h app/user_list_model.h
  app/favorite_folder_list_model.h
  app/pending_result.h app/pending_result.cpp
)
# What start-up hands the download manager and the local message notifier
target_sources(app PRIVATE
  app/part_source_resolver.h app/part_source_resolver.cpp
  app/notification_tap_router.h app/notification_tap_router.cpp
)
# What every page shares: the transient notice, dialogs and sheets
target_sources(app PRIVATE
  app/notice_host.h app/notice_host.cpp
  app/share_notice.h app/share_notice.cpp
  app/dialogs.h app/dialogs.cpp
  app/scroll_memory.h app/scroll_memory.cpp
  app/time_labels.h app/time_labels.cpp
)

# The home shell and the small views its tab pages share
target_sources(app PRIVATE
  app/refreshable_tab.h
  app/home_shell_state.h app/home_shell_state.cpp
  app/pattern_background_state.h app/pattern_background_state.cpp
  app/diamond_pattern_painter.h app/diamond_pattern_painter.cpp
)
# Shared pieces of the pages: the content grid and its card, covers, pull-to-refresh, section bar and category
# strip, and what decides the states of a list
target_sources(app PRIVATE
  app/list_states.h app/list_states.cpp app/list_status.h app/list_status.cpp
  app/scroll_notification.h app/scroll_notification.cpp
  app/load_more_trigger.h app/load_more_trigger.cpp
  app/grid_geometry.h app/grid_geometry.cpp
  app/content_grid_rows.h app/content_grid_rows.cpp
  app/content_grid_state.h app/content_grid_state.cpp
  app/pull_to_refresh_state.h app/pull_to_refresh_state.cpp
  app/section_tabs_state.h app/section_tabs_state.cpp
  app/card_text.h app/card_text.cpp
  app/safe_address.h app/safe_address.cpp
)
qt_target_qml_sources(app
  QML_FILES
    app/ContentGrid.qml
    app/ContentCard.qml
    app/CoverImage.qml
    app/CoverFallback.qml
    app/ListFooter.qml
    app/PullToRefresh.qml
    app/SectionTabs.qml
    app/CategoryStrip.qml
    app/CategoryChip.qml
    app/PageBar.qml
  RESOURCES
    app/icons/heart_filled.svg app/icons/eye.svg app/icons/bookmark_remove.svg
    app/icons/play_circle_filled.svg app/icons/article_sheet.svg app/icons/play_arrow.svg
    app/icons/article_outline.svg app/icons/video_display.svg
)

# The history and favourites pages
target_sources(app PRIVATE
  app/history_page_state.h app/history_page_state.cpp
  app/favorite_folders_page_state.h app/favorite_folders_page_state.cpp
  app/favorite_items_page_state.h app/favorite_items_page_state.cpp
)
qt_target_qml_sources(app
  QML_FILES
    app/HistoryPage.qml
    app/FavoriteFoldersPage.qml
    app/FavoriteItemsPage.qml
  RESOURCES
    app/icons/bookmark.svg
)

# The Discover tab and its ranking section
target_sources(app PRIVATE
  app/discover_page_state.h app/discover_page_state.cpp
  app/ranking_model.h app/ranking_model.cpp
)
qt_target_qml_sources(app QML_FILES
  app/DiscoverPage.qml
  app/RankingList.qml
  app/RankingCard.qml
)

qt_target_qml_sources(app
  QML_FILES
    app/HomeShell.qml
    app/PatternBackground.qml
    app/KeepAliveTab.qml
    app/LoadingState.qml
    app/MessageState.qml
    app/IconButton.qml
    app/BottomSheet.qml
    app/ConfirmDialog.qml
    app/ChoiceSheet.qml
    app/NoticeBar.qml
  RESOURCES
    app/assets/kelvu_logo.png
    app/icons/house.svg app/icons/house_filled.svg
    app/icons/sparkles.svg app/icons/sparkles_filled.svg
    app/icons/chat.svg app/icons/chat_filled.svg
    app/icons/person.svg app/icons/person_filled.svg
    app/icons/search.svg app/icons/refresh.svg app/icons/back.svg
    app/icons/copy.svg app/icons/copy_all.svg app/icons/check.svg app/icons/download.svg
    app/icons/image.svg app/icons/broken_image.svg app/icons/smile.svg
)

# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/app)

# The timeline tab: its sub-tabs, the feed and latest lists and the marks; the segmented control and the
# sign-in prompt, which the message center shares; and the search page
target_sources(app PRIVATE
  app/swipe_sections.h app/swipe_sections.cpp
  app/timeline_page_state.h app/timeline_page_state.cpp
  app/timeline_text.h app/timeline_text.cpp
  app/search_page_state.h app/search_page_state.cpp
)
qt_target_qml_sources(app
  QML_FILES
    app/TimelineTabs.qml
    app/FollowingFeedState.qml
    app/TimelinePage.qml
    app/PagedList.qml
    app/LetterAvatar.qml
    app/TimelineFeedList.qml
    app/TimelineFeedCard.qml
    app/LatestItemList.qml
    app/LatestItemCard.qml
    app/LatestMarkSheet.qml
    app/SearchPage.qml
  RESOURCES
    app/icons/people.svg app/icons/edit_note.svg app/icons/thumb_up.svg app/icons/comment.svg
    app/icons/flag_outline.svg app/icons/flag_filled.svg
    app/icons/expand_more.svg app/icons/arrow_forward.svg
)

# The message center tab and what it asks of the pages it hosts
target_sources(app PRIVATE
  app/reloadable_page.h
  app/message_center_page_state.h app/message_center_page_state.cpp
)
qt_target_qml_sources(app QML_FILES
  app/MessageCenterPage.qml
)
# Icons of the login sheet, the account page and the blacklist
qt_target_qml_sources(app
  RESOURCES
    app/icons/lock.svg app/icons/sms.svg app/icons/paw.svg app/icons/swap.svg app/icons/more.svg
    app/icons/logout.svg app/icons/person_add.svg app/icons/person_off.svg app/icons/eye_off.svg
)
# The profile tab and the theme sheet it opens
target_sources(app PRIVATE
  app/profile_page_state.h app/profile_page_state.cpp
  app/theme_sheet_state.h app/theme_sheet_state.cpp
)
qt_target_qml_sources(app
  QML_FILES
    app/ProfilePage.qml
    app/ThemeSheet.qml
    app/BackgroundPreview.qml
  RESOURCES
    app/icons/palette.svg app/icons/calendar.svg app/icons/wallet.svg app/icons/settings.svg
    app/icons/history.svg app/icons/chevron_right.svg app/icons/sun.svg app/icons/moon.svg
    app/icons/brightness_auto.svg app/icons/grid.svg
)
# The rich text field of comments, replies and messages
target_sources(app PRIVATE
  app/inline_emoji_input_state.h app/inline_emoji_input_state.cpp
  app/mention_user_dialog_state.h app/mention_user_dialog_state.cpp
)
qt_target_qml_sources(app QML_FILES
  app/InlineEmojiInput.qml
  app/MentionUserDialog.qml
)
# The root view's dimming, the desktop's application brightness
target_sources(app PRIVATE
  app/screen_dimming.h app/screen_dimming.cpp
)
