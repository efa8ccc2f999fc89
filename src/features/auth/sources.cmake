# Login, the signed-in member and the saved accounts
target_sources(app PRIVATE
  features/auth/auth_values.h features/auth/auth_values.cpp
  features/auth/user_session.h features/auth/user_session.cpp
  features/auth/auth_repository.h features/auth/auth_repository.cpp
  features/auth/stored_account.h features/auth/stored_account.cpp
  features/auth/session_store.h features/auth/session_store.cpp
)
# The login sheet and the rows of saved accounts it shares with the account page
target_sources(app PRIVATE
  features/auth/account_rows.h features/auth/account_rows.cpp
  features/auth/login_sheet_state.h features/auth/login_sheet_state.cpp
  features/auth/account_manage_state.h features/auth/account_manage_state.cpp
)
qt_target_qml_sources(app QML_FILES
  features/auth/AccountAvatar.qml
  features/auth/LoginSheet.qml
  features/auth/AccountManagePage.qml
)
# The QML type registration includes headers by file name alone.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/features/auth)
