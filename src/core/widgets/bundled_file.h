#pragma once

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

// The file a QML object's source names, as a path Qt's file classes open. QML hands a relative address over as
// written; it is meant relative to the file that wrote it.
inline QString bundledFilePath(const QObject *owner, const QUrl &source)
{
    const QQmlContext *context = qmlContext(owner);
    const QUrl url = source.isRelative() && context ? context->resolvedUrl(source) : source;
    if (url.scheme() == u"qrc")
        return QLatin1Char(':') + url.path();
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}
