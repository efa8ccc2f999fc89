#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A link to the site's own content: a video, an article or a feed, by its identifier (always above 0).
struct KelvuLinkTarget
{
    QString kind; // "video", "article" or "feed"
    qint64 id = 0;

    friend bool operator==(const KelvuLinkTarget &, const KelvuLinkTarget &) = default;
};

// The site's web hosts: its domain with every sub-domain, and the latest-content service's hosts exactly.
struct SiteHosts
{
    QString siteDomain;
    QStringList exactHosts;

    // From ServiceConfig::current().
    static SiteHosts current();
    bool contains(const QString &host) const;
};

// The content a text links to: "kx" and digits, a "kelvu:" address, or a web address on a site host.
std::optional<KelvuLinkTarget> parseKelvuLink(const QString &text, const SiteHosts &hosts);
std::optional<KelvuLinkTarget> parseKelvuLink(const QString &text);
