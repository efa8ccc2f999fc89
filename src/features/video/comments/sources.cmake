# The comment section: its cards and their replies, the reply dialog and the composer
target_sources(app PRIVATE
  features/video/comments/comment_text.h features/video/comments/comment_text.cpp
  features/video/comments/comment_like_state.h features/video/comments/comment_like_state.cpp
  features/video/comments/comment_card_state.h features/video/comments/comment_card_state.cpp
  features/video/comments/comment_section_state.h features/video/comments/comment_section_state.cpp
  features/video/comments/comment_reply_dialog_state.h features/video/comments/comment_reply_dialog_state.cpp
  features/video/comments/comment_composer_bar_state.h features/video/comments/comment_composer_bar_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/video/comments/CommentSectionHeader.qml
  features/video/comments/CommentSectionFooter.qml
  features/video/comments/CommentCard.qml
  features/video/comments/CommentLikeButton.qml
  features/video/comments/CommentReplyPanel.qml
  features/video/comments/CommentReplyTile.qml
  features/video/comments/CommentReplyDialog.qml
  features/video/comments/CommentComposerBar.qml
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/video/comments)
