#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class DesktopScreenBrightness;
class QJSEngine;
class QQmlEngine;

// How dark the root view's black overlay is: the desktop brightness service's dimming, 0 with any other
// brightness service.
class ScreenDimming : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double dimming READ dimming NOTIFY dimmingChanged FINAL)

public:
    explicit ScreenDimming(QObject *parent);
    static ScreenDimming *create(QQmlEngine *, QJSEngine *);

    double dimming() const;

Q_SIGNALS:
    void dimmingChanged();

private:
    QPointer<DesktopScreenBrightness> m_service;
};
