# The repository of the community's endpoints; each family of operations in a source file of its own
target_sources(app PRIVATE
  features/home/repository/home_repository.h features/home/repository/home_repository.cpp
  features/home/repository/home_repository_sign.cpp
  features/home/repository/home_repository_messages.cpp
  features/home/repository/home_repository_feeds.cpp
  features/home/repository/home_repository_users.cpp
  features/home/repository/home_repository_submissions.cpp
  features/home/repository/invalid_argument_error.h
)
