/*
 * Recognises texts that point to a video, an article or a feed and reduces them to a kind and an
 * identifier. parseKelvuLink tries the short "kx" form first, then parses the text as a URL and
 * lets its scheme choose between customScheme and webAddress. Web addresses count only on a host
 * that SiteHosts accepts. Whatever does not fit gives no target, never an error.
 */
#include "core/network/kelvu_link_target.h"

#include "core/network/service_config.h"
#include "core/common/id_text.h"
#include "core/common/value_converters.h"

#include <QUrl>

namespace {

bool isKind(const QString &kind)
{
    return kind == u"video" || kind == u"article" || kind == u"feed";
}

std::optional<KelvuLinkTarget> target(const QString &kind, const std::optional<QString> &idText)
{
    if (!idText || !isKind(kind))
        return std::nullopt;
    const std::optional<qint64> id = idFromText(*idText);
    if (!id)
        return std::nullopt;
    return KelvuLinkTarget{kind, *id};
}

// The path's non-empty segments, each decoded on its own so that an encoded "/" stays inside its segment.
QStringList segments(const QUrl &url)
{
    QStringList list;
    const QString encoded = url.path(QUrl::FullyEncoded);
    for (const QStringView piece : QStringView(encoded).split(u'/')) {
        if (!piece.isEmpty())
            list.append(QUrl::fromPercentEncoding(piece.toUtf8()));
    }
    return list;
}

std::optional<KelvuLinkTarget> customScheme(const QUrl &url)
{
    const QString authority = url.authority().toLower();
    if (authority.startsWith(u"kx")) {
        if (const std::optional<qint64> id = idFromText(QStringView(authority).mid(2)))
            return KelvuLinkTarget{QStringLiteral("video"), *id};
    }
    const QStringList parts = segments(url);
    if (isKind(authority))
        return target(authority, parts.isEmpty() ? std::nullopt : std::optional<QString>(parts.first()));
    // Reached when the authority names no kind, as in "kelvu:/article/34", where the path carries
    // both the kind and the identifier.
    if (parts.size() < 2)
        return std::nullopt;
    return target(parts.at(0).toLower(), parts.at(1));
}

std::optional<KelvuLinkTarget> webAddress(const QUrl &url, const SiteHosts &hosts)
{
    if (!hosts.contains(url.host(QUrl::FullyDecoded).toLower()))
        return std::nullopt;
    const QStringList parts = segments(url);
    // The path "/kx12" gives video 12. A first segment that starts with "kx" settles the result:
    // without a valid identifier there is no target, and the kind form is not tried.
    if (!parts.isEmpty() && parts.first().startsWith(u"kx"))
        return target(QStringLiteral("video"), parts.first().mid(2));
    if (parts.size() < 2)
        return std::nullopt;
    // Segments after the second are ignored, so "/article/34/comments" still gives article 34.
    return target(parts.at(0).toLower(), parts.at(1));
}

} // namespace

SiteHosts SiteHosts::current()
{
    const ServiceConfig &config = ServiceConfig::current();
    return {config.siteDomain.toLower(), config.latestWebHosts};
}

// The host has to come in lower case, as webAddress passes it: the exact hosts are compared
// without regard to case, but the domain test is case-sensitive.
bool SiteHosts::contains(const QString &host) const
{
    if (host.isEmpty())
        return false;
    for (const QString &exact : exactHosts) {
        if (host.compare(exact, Qt::CaseInsensitive) == 0)
            return true;
    }
    // With an empty domain the suffix below would be a bare ".", which any host written with a
    // trailing dot would match.
    if (siteDomain.isEmpty())
        return false;
    // A sub-domain only on a dot boundary: "evilkelvu.community" is not the site.
    return host == siteDomain || host.endsWith(QLatin1Char('.') + siteDomain);
}

std::optional<KelvuLinkTarget> parseKelvuLink(const QString &text, const SiteHosts &hosts)
{
    const QString trimmed = trimmedText(text);
    const auto either = [](QChar c, char16_t lower) { return c == lower || c == QChar(lower).toUpper(); };
    // "KX12" gives video 12. A text that only begins like the short form falls through to the URL
    // parsing.
    if (trimmed.size() > 2 && either(trimmed.at(0), u'k') && either(trimmed.at(1), u'x')) {
        if (const std::optional<qint64> id = idFromText(QStringView(trimmed).mid(2)))
            return KelvuLinkTarget{QStringLiteral("video"), *id};
    }

    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"kelvu")
        return customScheme(url);
    if (scheme == u"http" || scheme == u"https")
        return webAddress(url, hosts);
    return std::nullopt;
}

std::optional<KelvuLinkTarget> parseKelvuLink(const QString &text)
{
    return parseKelvuLink(text, SiteHosts::current());
}
