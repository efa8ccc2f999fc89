/*
 * Scans the command line once, in the constructor, and hands the stored result to each caller of
 * initialLink.
 */
#include "core/platform/desktop_deep_link_source.h"

#include <QRegularExpression>
#include <QUrl>

DesktopDeepLinkSource::DesktopDeepLinkSource(QStringList arguments, QObject *parent)
    : DeepLinkSource(parent), m_initial(linkIn(arguments))
{
}

QCoro::Task<std::optional<QString>> DesktopDeepLinkSource::initialLink()
{
    co_return m_initial;
}

std::optional<QString> DesktopDeepLinkSource::linkIn(const QStringList &arguments)
{
    static const QRegularExpression shortForm(QStringLiteral("^[kK][xX][0-9]+$"));
    // Index 0 is the program itself, so an empty list or a lone program name gives nullopt.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i).trimmed();
        // Options are the program's, not links.
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')))
            continue;
        if (shortForm.match(argument).hasMatch())
            return argument;
        // A plain word such as "movie" parses as valid but has an empty scheme, so the length test
        // rejects it just as it rejects "C:/film".
        const QUrl url(argument, QUrl::StrictMode);
        // A one-letter scheme is a Windows drive, not an address.
        if (url.isValid() && url.scheme().size() > 1)
            return argument;
    }
    return std::nullopt;
}
