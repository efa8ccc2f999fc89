# The root view
qt_target_qml_sources(app QML_FILES
  app/KelvuApp.qml
)
