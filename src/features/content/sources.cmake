target_sources(app PRIVATE
  features/content/rich_content_normalizer.h features/content/rich_content_normalizer.cpp
  features/content/markdown_writer.h features/content/markdown_writer.cpp
  features/content/markdown_parser.h features/content/markdown_parser.cpp
  features/content/markdown_brackets.h features/content/markdown_brackets.cpp
  features/content/markdown_document.h features/content/markdown_document.cpp
  features/content/rich_content_blocks.h features/content/rich_content_blocks.cpp
  features/content/rich_content_model.h features/content/rich_content_model.cpp
  features/content/conversion_worker.h features/content/conversion_worker.cpp
  features/content/export/pictures_image_saver.h features/content/export/pictures_image_saver.cpp
  features/content/export/article_export_data.h features/content/export/article_export_data.cpp
  features/content/export/export_result.h
  features/content/export/export_storage.h features/content/export/export_storage.cpp
  features/content/export/image_downloader.h features/content/export/image_downloader.cpp
  features/content/export/comment_collector.h features/content/export/comment_collector.cpp
  features/content/export/markdown_exporter.h features/content/export/markdown_exporter.cpp
  features/content/export/article_exporter.h features/content/export/article_exporter.cpp)
# The export dialog and the progress of a run, opened from the interaction row's more sheet
target_sources(app PRIVATE
  features/content/export/export_dialog_state.h features/content/export/export_dialog_state.cpp
  features/content/export/export_progress_state.h)
# The long image: its page, painted tile by tile into a streamed PNG
target_sources(app PRIVATE
  features/content/export/png_stream_writer.h features/content/export/png_stream_writer.cpp
  features/content/export/export_article_widget.h features/content/export/export_article_widget.cpp
  features/content/export/image_exporter.h features/content/export/image_exporter.cpp)
find_package(ZLIB REQUIRED)
target_link_libraries(app PRIVATE ZLIB::ZLIB)
qt_target_qml_sources(app QML_FILES
  features/content/export/ExportArticleDialog.qml
  features/content/export/ArticleExportProgressDialog.qml
  RESOURCES
    features/content/export/icons/text_lines.svg
)

# The rich content card, its blocks and the text copy page
set_source_files_properties(
  features/content/ArticleImage.qml features/content/CodeBlockView.qml
  PROPERTIES QT_QML_INTERNAL_TYPE TRUE)
qt_target_qml_sources(app QML_FILES
  features/content/RichContentCard.qml
  features/content/RichBlockView.qml
  features/content/ArticleImage.qml
  features/content/CodeBlockView.qml
  features/content/ArticleTextCopyPage.qml
)

# Markdown is read by md4c, whose every construct reads in time linear in its text.
pkg_check_modules(MD4C REQUIRED IMPORTED_TARGET md4c)
target_link_libraries(app PRIVATE PkgConfig::MD4C)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/content
  ${CMAKE_CURRENT_SOURCE_DIR}/features/content/export)
