/*
 * Resolves folders through QStandardPaths; the support and cache folders are created on request,
 * while the user's own folders are returned without being created.
 */
#include "core/common/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString ensured(const QString &path)
{
    // An empty path means Qt found no location; mkpath also succeeds when the folder already
    // exists.
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}
} // namespace

namespace AppPaths {

QString supportDir()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString documentsDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString picturesDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QString moviesDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

QString cacheDir()
{
    return ensured(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

} // namespace AppPaths
