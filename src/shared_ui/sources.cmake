# What every page shares: the scroll position a page keeps and the time labels of its rows
target_sources(app PRIVATE
  shared_ui/scroll_memory.h shared_ui/scroll_memory.cpp
  shared_ui/time_labels.h shared_ui/time_labels.cpp
)
# The lists every page builds on
target_sources(app PRIVATE
  shared_ui/keyed_list_model.h shared_ui/keyed_list_model.cpp
  shared_ui/record_list_model.h shared_ui/record_list_model.cpp
)
# Shared pieces of the pages: the content grid and its card, covers, pull-to-refresh and section bar, and
# what decides the states of a list
target_sources(app PRIVATE
  shared_ui/list_states.h shared_ui/list_states.cpp shared_ui/list_status.h shared_ui/list_status.cpp
  shared_ui/scroll_notification.h shared_ui/scroll_notification.cpp
  shared_ui/load_more_trigger.h shared_ui/load_more_trigger.cpp
  shared_ui/grid_geometry.h shared_ui/grid_geometry.cpp
  shared_ui/content_grid_rows.h shared_ui/content_grid_rows.cpp
  shared_ui/content_grid_state.h shared_ui/content_grid_state.cpp
  shared_ui/pull_to_refresh_state.h shared_ui/pull_to_refresh_state.cpp
  shared_ui/section_tabs_state.h shared_ui/section_tabs_state.cpp
  shared_ui/card_text.h shared_ui/card_text.cpp
  shared_ui/safe_address.h shared_ui/safe_address.cpp
)
qt_target_qml_sources(app
  QML_FILES
    shared_ui/ContentGrid.qml
    shared_ui/ContentCard.qml
    shared_ui/CoverImage.qml
    shared_ui/CoverFallback.qml
    shared_ui/ListFooter.qml
    shared_ui/PullToRefresh.qml
    shared_ui/SectionTabs.qml
    shared_ui/PageBar.qml
)
# The small views every page shares: tabs kept alive, the loading and message states, the icon button, the
# sheets and dialogs
qt_target_qml_sources(app
  QML_FILES
    shared_ui/KeepAliveTab.qml
    shared_ui/LoadingState.qml
    shared_ui/MessageState.qml
    shared_ui/IconButton.qml
    shared_ui/BottomSheet.qml
    shared_ui/ConfirmDialog.qml
    shared_ui/ChoiceSheet.qml
    shared_ui/ModalDim.qml
)
# The paged list and the letter avatar, which the timeline, the search page and the community pages share;
# the tabs' sections that swipe
target_sources(app PRIVATE
  shared_ui/swipe_sections.h shared_ui/swipe_sections.cpp
)
qt_target_qml_sources(app
  QML_FILES
    shared_ui/PagedList.qml
    shared_ui/LetterAvatar.qml
)
# The rich text field of comments, replies and messages
target_sources(app PRIVATE
  shared_ui/inline_emoji_input_state.h shared_ui/inline_emoji_input_state.cpp
  shared_ui/mention_user_dialog_state.h shared_ui/mention_user_dialog_state.cpp
)
qt_target_qml_sources(app QML_FILES
  shared_ui/InlineEmojiInput.qml
  shared_ui/MentionUserDialog.qml
)

# The icons every page draws from (IconButton's iconName names them by file name) and the logo
qt_target_qml_sources(app
  RESOURCES
    # the content grid and its cards
    shared_ui/icons/heart_filled.svg shared_ui/icons/eye.svg shared_ui/icons/bookmark_remove.svg
    shared_ui/icons/play_circle_filled.svg shared_ui/icons/article_sheet.svg shared_ui/icons/play_arrow.svg
    shared_ui/icons/article_outline.svg shared_ui/icons/video_display.svg
    # the history and favourites pages
    shared_ui/icons/bookmark.svg
    # the home shell, the dialogs and the controls
    shared_ui/assets/kelvu_logo.png
    shared_ui/icons/house.svg shared_ui/icons/house_filled.svg
    shared_ui/icons/sparkles.svg shared_ui/icons/sparkles_filled.svg
    shared_ui/icons/chat.svg shared_ui/icons/chat_filled.svg
    shared_ui/icons/person.svg shared_ui/icons/person_filled.svg
    shared_ui/icons/search.svg shared_ui/icons/refresh.svg shared_ui/icons/back.svg
    shared_ui/icons/copy.svg shared_ui/icons/copy_all.svg shared_ui/icons/check.svg shared_ui/icons/download.svg
    shared_ui/icons/image.svg shared_ui/icons/broken_image.svg shared_ui/icons/smile.svg
    # the timeline and the search page
    shared_ui/icons/people.svg shared_ui/icons/edit_note.svg shared_ui/icons/thumb_up.svg
    shared_ui/icons/comment.svg shared_ui/icons/flag_outline.svg shared_ui/icons/flag_filled.svg
    shared_ui/icons/expand_more.svg shared_ui/icons/arrow_forward.svg
    # the login sheet, the account page and the blacklist
    shared_ui/icons/lock.svg shared_ui/icons/sms.svg shared_ui/icons/paw.svg shared_ui/icons/swap.svg
    shared_ui/icons/more.svg shared_ui/icons/logout.svg shared_ui/icons/person_add.svg
    shared_ui/icons/person_off.svg shared_ui/icons/eye_off.svg
    # the profile tab and the theme sheet
    shared_ui/icons/palette.svg shared_ui/icons/calendar.svg shared_ui/icons/wallet.svg
    shared_ui/icons/settings.svg shared_ui/icons/history.svg shared_ui/icons/chevron_right.svg
    shared_ui/icons/sun.svg shared_ui/icons/moon.svg shared_ui/icons/brightness_auto.svg shared_ui/icons/grid.svg
)

# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shared_ui)
