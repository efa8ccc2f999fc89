/*
 * Returns the version name and build number compiled in as macros.
 */
#include "core/common/app_version.h"

namespace AppVersion {

QString name()
{
    return QStringLiteral(KELVU_VERSION_NAME);
}

int buildNumber()
{
    return KELVU_BUILD_NUMBER;
}

} // namespace AppVersion
