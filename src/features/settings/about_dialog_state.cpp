/*
 * Supplies an about dialog with version, build number, repository address and licence list, and
 * opens the repository on request. It keeps no state: each getter asks its source again or builds
 * its result anew.
 */
#include "features/settings/about_dialog_state.h"

#include "core/common/app_version.h"
#include "core/common/detached_task.h"
#include "core/network/service_config.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"

#include <QUrl>
#include <QVariantMap>

AboutDialogState::AboutDialogState(QObject *parent)
    : QObject(parent)
{
}

QString AboutDialogState::versionName() const
{
    return AppVersion::name();
}

int AboutDialogState::buildNumber() const
{
    return AppVersion::buildNumber();
}

QString AboutDialogState::repositoryPage() const
{
    return ServiceConfig::current().repositoryPage;
}

QVariantList AboutDialogState::licences() const
{
    const auto entry = [](const char *name, const char *licence) {
        // Plain char pointers let the Qt entry join its name and QT_VERSION_STR at compile time,
        // so it shows the version built against, not one queried at run time.
        return QVariantMap{{QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("licence"), QString::fromUtf8(licence)}};
    };
    return {entry("Qt " QT_VERSION_STR, "GNU LGPL v3"),
            entry("QCoro", "MIT License"),
            entry("QtKeychain", "BSD 3-Clause License"),
            entry("Gumbo HTML5 parser", "Apache License 2.0"),
            entry("MD4C", "MIT License"),
            entry("JSON for Modern C++", "MIT License")};
}

void AboutDialogState::openRepository()
{
    // With no launcher registered, the call does nothing.
    if (auto *launcher = PlatformRegistry::service<UrlLauncher>(UrlLauncher::serviceName()))
        startDetached(launcher->launch(QUrl(repositoryPage())));
}
