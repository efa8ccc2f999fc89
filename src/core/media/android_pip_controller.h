#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The picture-in-picture state of a platform that has one: whether the application may enter it and whether
// it is in it now. The desktop has none, so both stay false and the holder never notifies.
class AndroidPipController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool available READ isAvailable NOTIFY changed FINAL)
    Q_PROPERTY(bool active READ isActive NOTIFY changed FINAL)

public:
    // No default arguments: a default-constructible type would make QML build its own instance.
    explicit AndroidPipController(QObject *parent);

    // The one holder of the process, created on first use and never destroyed.
    static AndroidPipController &instance();
    static AndroidPipController *create(QQmlEngine *, QJSEngine *);

    bool isAvailable() const { return false; }
    bool isActive() const { return false; }

Q_SIGNALS:
    void changed();
};
