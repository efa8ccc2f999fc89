/*
 * Answers with openUrl's own result, so a failed launch is false, not an exception.
 */
#include "core/platform/desktop_url_launcher.h"

#include <QDesktopServices>

QCoro::Task<bool> DesktopUrlLauncher::launch(QUrl url)
{
    co_return QDesktopServices::openUrl(url);
}
