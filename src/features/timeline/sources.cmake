# The timeline tab: its sub-tabs, the feed and latest lists and the marks; the segmented control and the
# sign-in prompt, which the message center shares
target_sources(app PRIVATE
  features/timeline/timeline_page_state.h features/timeline/timeline_page_state.cpp
  features/timeline/timeline_text.h features/timeline/timeline_text.cpp
)
qt_target_qml_sources(app
  QML_FILES
    features/timeline/TimelineTabs.qml
    features/timeline/FollowingFeedState.qml
    features/timeline/TimelinePage.qml
    features/timeline/TimelineFeedList.qml
    features/timeline/TimelineFeedCard.qml
    features/timeline/LatestItemList.qml
    features/timeline/LatestItemCard.qml
    features/timeline/LatestMarkSheet.qml
)

# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/timeline)
