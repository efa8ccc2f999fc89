#include "core/platform/local_time_zone.h"

#include <QFileInfo>
#include <QtGlobal>
#include <ctime>

void pinLocalTimeZone()
{
#if defined(__GLIBC__)
    const char *systemZone = "/etc/localtime";
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QString::fromLatin1(systemZone)))
        return;
    // The leading colon names a zone file rather than a rule; Qt reads this value as the system's zone too.
    qputenv("TZ", QByteArray(":") + systemZone);
    tzset();
#endif
}
