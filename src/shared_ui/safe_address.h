#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The one address filter, for QML: an image or link address from the service reaches an Image or a handler
// only when it is an absolute http(s) address with a host.
class SafeAddress : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SafeAddress(QObject *parent = nullptr);

    // The address, or an empty one when the filter refuses it (file:, qrc:, data:, image: and the like).
    Q_INVOKABLE static QUrl http(const QString &address);
};
