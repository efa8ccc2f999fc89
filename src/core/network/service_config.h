#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Where the client finds the services. The defaults are the release hosts; KELVU_API_BASE, KELVU_LATEST_BASE,
// KELVU_CDN_BASE, KELVU_VIDEO_BASE and KELVU_UPLOAD_BASE replace scheme, host and port (the demo and the tests
// point them at loopback). Nothing else in the client reads the environment.
struct ServiceConfig
{
    QUrl apiBase;              // the community web interface; paths under "/v1/"
    QUrl latestBase;           // the latest-content service
    QString cdnBase;           // images, avatars, stickers: scheme and host, no trailing slash
    QString legacyResourceBase; // the older resource host, whose "/static/" paths moved to the CDN
    QString staticResourceHost; // the site's static-resource host (the sticker placeholder address)
    QUrl videoBase;            // where video files are served from: scheme and host (probed by the diagnostics)
    QString siteDomain;        // the community's web domain; its sub-domains are the site too
    QStringList latestWebHosts; // the latest-content service's web hosts, compared in lower case
    QString mobileWebBase;     // the site's mobile web address, ending in "/": the start of an item's link
    QString updateManifestUrl; // the release manifest in the project's public repository, requested
                               // behind the user's accelerator prefix
    QString repositoryPage;    // the project's public repository, linked from the about dialog
    QString latestReleasePage; // its newest release, where an update without a page of its own points
    QUrl uploadOrigin;         // when set, video uploads go to this scheme, host and port instead of the
                               // storage the credential names (KELVU_UPLOAD_BASE; the demo's loopback)

    static ServiceConfig releaseDefaults();
    // The release defaults with the environment's overrides applied.
    static ServiceConfig fromEnvironment();

    // The configuration of this run: fromEnvironment() until a test sets another.
    static const ServiceConfig &current();
    static void setCurrent(const ServiceConfig &config);

    QString apiHost() const { return apiBase.host(); }
    QString latestHost() const { return latestBase.host(); }
    QString cdnHost() const { return QUrl(cdnBase).host(); }

    // The user agent every request of the client sends: the web interface, the latest-content service and
    // the download transport alike.
    static QByteArray userAgent();
};
