/*
 * Completes and parses an address, then gives it back encoded if its scheme and host pass.
 */
#include "core/widgets/web_address.h"

#include "core/common/value_converters.h"

#include <QUrl>

QString webAddress(const QString &address)
{
    QString text = trimmedText(address);
    // "//host/a.png" has no scheme and would fail the check below.
    if (text.startsWith(QStringLiteral("//")))
        text.prepend(QStringLiteral("https:"));
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return QString::fromLatin1(url.toEncoded());
}
