/*
 * Reads the two forms of a Content-Range value and builds the headers that media requests share.
 * Both parsers return none for text of another form, but they treat a number too large for qint64
 * differently.
 */
#include "core/download/download_transport.h"

#include "core/network/service_config.h"

#include <QRegularExpression>
#include <QString>

std::optional<ContentRange> parseContentRange(QByteArrayView value)
{
    // Possessive: a backtracking split of a long run of blanks or digits takes quadratic time.
    static const QRegularExpression pattern(QStringLiteral("bytes\\s*+=?+\\s*+(\\d++)-(\\d++)/(\\d++|\\*)"));
    // Searches anywhere in the value and also takes "=" after the unit: "bytes=0-99/200" gives 0,
    // 99 and 200. Whether first lies before last is left to the caller.
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(value));
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int group) {
        bool ok = false;
        const qint64 parsed = match.capturedView(group).toLongLong(&ok);
        // A number beyond qint64 becomes -1, the same as one not given.
        return ok ? parsed : qint64(-1);
    };
    ContentRange range;
    range.first = number(1);
    range.last = number(2);
    range.total = match.capturedView(3) == u"*" ? -1 : number(3);
    return range;
}

std::optional<qint64> parseUnsatisfiedRange(QByteArrayView value)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*bytes\\s+\\*/(\\d+)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(value));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 total = match.capturedView(1).toLongLong(&ok);
    // Here an overflow gives none, so a returned total is never negative.
    return ok ? std::optional<qint64>(total) : std::nullopt;
}

DownloadHeaders DownloadTransport::mediaHeaders()
{
    // A copy, cut down to the root so that the API's path and query stay out of the referer.
    QUrl referer = ServiceConfig::current().apiBase;
    referer.setPath(QStringLiteral("/"));
    referer.setQuery(QString());
    referer.setFragment(QString());
    return {
        {QByteArrayLiteral("user-agent"), ServiceConfig::userAgent()},
        {QByteArrayLiteral("referer"), referer.toString(QUrl::FullyEncoded).toUtf8()},
    };
}
