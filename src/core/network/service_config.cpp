/*
 * Builds the set of service addresses the client uses and holds one copy of it for the whole
 * process. The release values come first, environment overrides are then laid over some of them,
 * and the result is stored when current() is first called. setCurrent() writes to the same
 * storage, so after a configuration is set before that first call, current() returns it without
 * consulting the environment.
 */
#include "core/network/service_config.h"

#include <QtGlobal>
#include <optional>

namespace {

// An empty optional means nothing was built or set yet; current() fills it once, so later changes
// to the environment go unseen.
std::optional<ServiceConfig> &overridden()
{
    static std::optional<ServiceConfig> config;
    return config;
}

// Takes scheme, host and port of an override; a value that is not an absolute address is ignored.
QUrl withOrigin(const QUrl &base, const QByteArray &variable)
{
    const QString value = qEnvironmentVariable(variable.constData()).trimmed();
    if (value.isEmpty())
        return base;
    const QUrl origin(value);
    if (!origin.isValid() || origin.scheme().isEmpty() || origin.host().isEmpty())
        return base;
    QUrl url = base;
    url.setScheme(origin.scheme());
    url.setHost(origin.host());
    // port() is -1 when the override names none, which clears any port of the base; the base's
    // path stays.
    url.setPort(origin.port());
    return url;
}

QString originText(const QUrl &url)
{
    return url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
}

} // namespace

ServiceConfig ServiceConfig::releaseDefaults()
{
    ServiceConfig config;
    config.apiBase = QUrl(QStringLiteral("https://api.kelvu.community"));
    config.latestBase = QUrl(QStringLiteral("https://kelvulatest.net"));
    config.cdnBase = QStringLiteral("https://cdn.kelvu.community");
    config.legacyResourceBase = QStringLiteral("https://res.kelvu.community");
    config.staticResourceHost = QStringLiteral("static.kelvu.community");
    config.videoBase = QUrl(QStringLiteral("https://video.kelvu.community"));
    config.siteDomain = QStringLiteral("kelvu.community");
    config.mobileWebBase = QStringLiteral("https://m.kelvu.community/");
    config.latestWebHosts = {QStringLiteral("kelvulatest.net"), QStringLiteral("www.kelvulatest.net")};
    config.updateManifestUrl =
        QStringLiteral("https://raw.githubusercontent.com/orvane/kelvu_client/main/version.json");
    config.repositoryPage = QStringLiteral("https://github.com/orvane/kelvu_client");
    config.latestReleasePage = QStringLiteral("https://github.com/orvane/kelvu_client/releases/latest");
    return config;
}

ServiceConfig ServiceConfig::fromEnvironment()
{
    ServiceConfig config = releaseDefaults();
    config.apiBase = withOrigin(config.apiBase, "KELVU_API_BASE");
    config.latestBase = withOrigin(config.latestBase, "KELVU_LATEST_BASE");
    config.cdnBase = originText(withOrigin(QUrl(config.cdnBase), "KELVU_CDN_BASE"));
    config.videoBase = withOrigin(config.videoBase, "KELVU_VIDEO_BASE");
    // The empty base leaves the origin empty when no override applies, which uploadVideoToOss()
    // takes as using the storage's own address.
    config.uploadOrigin = withOrigin(QUrl(), "KELVU_UPLOAD_BASE");
    return config;
}

const ServiceConfig &ServiceConfig::current()
{
    std::optional<ServiceConfig> &config = overridden();
    if (!config)
        config = fromEnvironment();
    return *config;
}

void ServiceConfig::setCurrent(const ServiceConfig &config)
{
    overridden() = config;
}

QByteArray ServiceConfig::userAgent()
{
    return QByteArrayLiteral("Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/131.0.0.0 Mobile Safari/537.36");
}
