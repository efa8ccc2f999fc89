# Login, the signed-in member and the saved accounts
target_sources(app PRIVATE
  features/auth/auth_values.h features/auth/auth_values.cpp
  features/auth/user_session.h features/auth/user_session.cpp
  features/auth/auth_repository.h features/auth/auth_repository.cpp
  features/auth/stored_account.h features/auth/stored_account.cpp
  features/auth/session_store.h features/auth/session_store.cpp
)
