# Bullet comments: their flight and the canvas that draws them over the picture
target_sources(app PRIVATE
  features/video/danmaku_engine.h features/video/danmaku_engine.cpp
  features/video/danmaku_sprite_sheet.h features/video/danmaku_sprite_sheet.cpp
  features/video/danmaku_canvas.h features/video/danmaku_canvas.cpp
  features/video/danmaku_compose_sheet_state.h features/video/danmaku_compose_sheet_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/video/DanmakuComposeSheet.qml
  features/video/PlayerSettingsSheet.qml
)
# The full-screen player the inline player lends its controller to
target_sources(app PRIVATE
  features/video/fullscreen_video_overlay_state.h features/video/fullscreen_video_overlay_state.cpp
)
set_source_files_properties(features/video/FullscreenTextButton.qml PROPERTIES QT_QML_INTERNAL_TYPE TRUE)
qt_target_qml_sources(app QML_FILES
  features/video/FullscreenVideoOverlay.qml
  features/video/FullscreenTextButton.qml
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/video)
# The floating mini player: the holder of its one session and the window the shell places over every page
target_sources(app PRIVATE
  features/video/floating_video_session.h
  features/video/floating_video_controller.h features/video/floating_video_controller.cpp
  features/video/floating_video_overlay_state.h features/video/floating_video_overlay_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/video/FloatingVideoOverlay.qml
)
# The video page: its state, the player seam, the interaction row and author bar
# that every detail page shows, and the row's download entry and sheets
target_sources(app PRIVATE
  features/video/player_handle.h features/video/detail_text.h features/video/detail_text.cpp
  features/video/video_detail_state.h features/video/video_detail_state.cpp
  features/video/video_actions_state.h features/video/video_actions_state.cpp
  features/video/author_bar_state.h features/video/author_bar_state.cpp
  features/video/download_entry_state.h features/video/download_entry_state.cpp
)
set_source_files_properties(
  features/video/DetailTabs.qml features/video/VideoDetailPane.qml features/video/ExpandableDescription.qml
  features/video/RelatedContentTile.qml features/video/DownloadEntry.qml
  PROPERTIES QT_QML_INTERNAL_TYPE TRUE)
qt_target_qml_sources(app QML_FILES
  features/video/VideoDetailPage.qml
  features/video/DetailTabs.qml
  features/video/VideoDetailPane.qml
  features/video/ExpandableDescription.qml
  features/video/RelatedContentTile.qml
  features/video/InlineLoading.qml
  features/video/VideoActions.qml
  features/video/AuthorBar.qml
  features/video/DownloadEntry.qml
  features/video/FavoriteFolderSheet.qml
  features/video/CoinSheet.qml
  features/video/ContentMoreSheet.qml
  RESOURCES
    features/video/icons/chevron_right.svg
    features/video/icons/coin.svg
    features/video/icons/coin_filled.svg
    features/video/icons/delete_outline.svg
    features/video/icons/expand_less.svg
    features/video/icons/expand_more.svg
    features/video/icons/folder.svg
    features/video/icons/link.svg
    features/video/icons/more_vert.svg
    features/video/icons/pause.svg
    features/video/icons/play.svg
    features/video/icons/plus.svg
    features/video/icons/repeat.svg
    features/video/icons/star.svg
    features/video/icons/star_filled.svg
    features/video/icons/subtitles.svg
    features/video/icons/subtitles_off.svg
    features/video/icons/thumb_down.svg
    features/video/icons/thumb_down_filled.svg
    features/video/icons/thumb_up.svg
    features/video/icons/thumb_up_filled.svg
)
# The article page: its state, the rows of its one list and the reading-progress slider
target_sources(app PRIVATE
  features/video/article_detail_state.h features/video/article_detail_state.cpp
  features/video/article_rows_model.h features/video/article_rows_model.cpp
  features/video/article_progress_slider_state.h features/video/article_progress_slider_state.cpp
)
set_source_files_properties(
  features/video/ArticleInfoCard.qml features/video/ArticleReaderScrollScope.qml
  PROPERTIES QT_QML_INTERNAL_TYPE TRUE)
qt_target_qml_sources(app QML_FILES
  features/video/ArticleDetailPage.qml
  features/video/ArticleInfoCard.qml
  features/video/ArticleProgressSlider.qml
  features/video/ArticleReaderScrollScope.qml
  features/video/LandscapeCentered.qml
)
# The comment section: its cards and their replies
target_sources(app PRIVATE
  features/video/comment_text.h features/video/comment_text.cpp
  features/video/comment_like_state.h features/video/comment_like_state.cpp
  features/video/comment_card_state.h features/video/comment_card_state.cpp
  features/video/comment_section_state.h features/video/comment_section_state.cpp
  features/video/comment_reply_dialog_state.h features/video/comment_reply_dialog_state.cpp
  features/video/comment_composer_bar_state.h features/video/comment_composer_bar_state.cpp
)
# The feed page
target_sources(app PRIVATE
  features/video/feed_detail_state.h features/video/feed_detail_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/video/CommentSectionHeader.qml
  features/video/CommentSectionFooter.qml
  features/video/CommentCard.qml
  features/video/CommentLikeButton.qml
  features/video/CommentReplyPanel.qml
  features/video/CommentReplyTile.qml
  features/video/CommentReplyDialog.qml
  features/video/CommentComposerBar.qml
  features/video/FeedDetailPage.qml
  RESOURCES
    features/video/icons/alternate_email.svg
    features/video/icons/send.svg
)
# The inline player: its state, the helpers every player shares, the surface, its level chip and the part chips
target_sources(app PRIVATE
  features/video/player_helpers.h features/video/player_helpers.cpp
  features/video/kelvu_video_player_state.h features/video/kelvu_video_player_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/video/KelvuVideoPlayer.qml
  features/video/VerticalSlideFeedback.qml
  features/video/PortraitPartSelector.qml
  RESOURCES
    features/video/icons/brightness.svg
    features/video/icons/fullscreen.svg
    features/video/icons/hd.svg
    features/video/icons/network_check.svg
    features/video/icons/tune.svg
    features/video/icons/volume_off.svg
    features/video/icons/volume_up.svg
)
