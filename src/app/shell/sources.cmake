# The root view: its theme state and the holder of the pages' background image
target_sources(app PRIVATE
  app/shell/kelvu_app_state.h app/shell/kelvu_app_state.cpp
  app/shell/app_background_scope.h app/shell/app_background_scope.cpp
)
qt_target_qml_sources(app QML_FILES
  app/shell/KelvuApp.qml
)
# What a screen reader and the keyboard reach of every page: what shows, the press, Enter, Esc, Tab and the
# focus ring
target_sources(app PRIVATE
  app/shell/sight.h app/shell/sight.cpp
  app/shell/accessible_item.h app/shell/accessible_item.cpp
  app/shell/keyboard_navigation.h app/shell/keyboard_navigation.cpp
)
qt_target_qml_sources(app QML_FILES
  app/shell/FocusRing.qml
)
# The stages of a start, for whoever measures them
target_sources(app PRIVATE
  app/shell/startup_stages.h app/shell/startup_stages.cpp
)
# What start-up hands the local message notifier
target_sources(app PRIVATE
  app/shell/notification_tap_router.h app/shell/notification_tap_router.cpp
)
# What every page shares: the transient notice, dialogs and sheets
target_sources(app PRIVATE
  app/shell/notice_host.h app/shell/notice_host.cpp
  app/shell/share_notice.h app/shell/share_notice.cpp
  app/shell/dialogs.h app/shell/dialogs.cpp
)

# The home shell, what it asks of its tabs, and the pages' background pattern
target_sources(app PRIVATE
  app/shell/refreshable_tab.h
  app/shell/home_shell_state.h app/shell/home_shell_state.cpp
  app/shell/pattern_background_state.h app/shell/pattern_background_state.cpp
  app/shell/diamond_pattern_painter.h app/shell/diamond_pattern_painter.cpp
)
qt_target_qml_sources(app
  QML_FILES
    app/shell/HomeShell.qml
    app/shell/PatternBackground.qml
    app/shell/BackgroundPreview.qml
    app/shell/NoticeBar.qml
)
# What the message center asks of the pages it hosts
target_sources(app PRIVATE
  app/shell/reloadable_page.h
)
# The root view's dimming, the desktop's application brightness
target_sources(app PRIVATE
  app/shell/screen_dimming.h app/shell/screen_dimming.cpp
)

# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/app/shell)
# The controls' style, read where Qt Quick Controls first loads
qt_add_resources(app "controls_style" PREFIX "/" BASE app/shell FILES app/shell/qtquickcontrols2.conf)
