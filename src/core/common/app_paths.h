#pragma once

#include <QString>

// The client's standard folders. The application-support folder is named after the organisation
// "com.orvane" and the application "kelvu_client" that the host sets; it holds the preference store, the
// download task list and the theme backgrounds.
namespace AppPaths {

QString supportDir();   // created on first use
QString documentsDir(); // the user's documents folder
QString picturesDir();
QString moviesDir();
QString cacheDir();     // the client's own cache folder, created on first use

} // namespace AppPaths
