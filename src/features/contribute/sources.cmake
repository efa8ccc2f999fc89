# Creator submissions: the list, the detail page and the editor with its article body and video parts
target_sources(app PRIVATE
  features/contribute/submission_text.h features/contribute/submission_text.cpp
  features/contribute/submission_list_model.h features/contribute/submission_list_model.cpp
  features/contribute/submissions_page_state.h features/contribute/submissions_page_state.cpp
  features/contribute/submission_detail_state.h features/contribute/submission_detail_state.cpp
  features/contribute/submission_editor_state.h features/contribute/submission_editor_state.cpp
)
qt_target_qml_sources(app
  QML_FILES
    features/contribute/SubmissionsPage.qml
    features/contribute/SubmissionCard.qml
    features/contribute/SubmissionDetailPage.qml
    features/contribute/SubmissionEditorPage.qml
    features/contribute/ArticleBodyEditor.qml
    features/contribute/VideoPartsCard.qml
    features/contribute/TagEditor.qml
    features/contribute/SubmissionPartTitleDialog.qml
  RESOURCES
    features/contribute/icons/add_photo.svg
    features/contribute/icons/close.svg
    features/contribute/icons/code.svg
    features/contribute/icons/code_block.svg
    features/contribute/icons/delete.svg
    features/contribute/icons/format_bold.svg
    features/contribute/icons/format_italic.svg
    features/contribute/icons/format_list_bulleted.svg
    features/contribute/icons/format_list_numbered.svg
    features/contribute/icons/format_quote.svg
    features/contribute/icons/format_strike.svg
    features/contribute/icons/format_title.svg
    features/contribute/icons/link.svg
    features/contribute/icons/pencil.svg
    features/contribute/icons/plus.svg
    features/contribute/icons/upload.svg
    features/contribute/icons/video_library.svg
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/contribute)
