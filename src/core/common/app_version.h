#pragma once

#include <QString>

// The running release. The build files set it once (cmake/kelvu_identity.cmake); the version block of the
// host, the about dialog, the update comparison and the diagnostics all read the same value.
namespace AppVersion {

// "major.minor.patch"
QString name();
int buildNumber();

} // namespace AppVersion
