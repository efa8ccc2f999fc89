#pragma once

#include "core/network/kelvu_link_target.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Navigator;
class UrlLauncher;
class QJSEngine;
class QQmlEngine;

// Pushes the target's page on the application's navigator; returns at once.
bool pushKelvuTarget(QObject *controller, const KelvuLinkTarget &target);
// True when the text is a link to the site's content and its page was pushed.
bool routeKelvuLink(Navigator *navigator, QObject *controller, const QString &text);
// A tapped link: the site's content opens inside the client; an absolute http or https address with a host
// goes to the system browser without waiting; anything else is ignored, so text from outside never reaches a
// file, share or protocol handler of the system.
void openContentLink(Navigator *navigator, UrlLauncher *launcher, QObject *controller, const QString &text);

// Rich text hands its tapped links here.
class ContentLinkHandler : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Not default-constructible, or QML would build an instance of its own.
    explicit ContentLinkHandler(QObject *parent);

    static ContentLinkHandler *instance();
    static ContentLinkHandler *create(QQmlEngine *, QJSEngine *);

    // On the application's navigator, with the registered launcher (the desktop's when none is).
    Q_INVOKABLE void openContentLink(QObject *controller, const QString &text);
    Q_INVOKABLE bool routeKelvuLink(QObject *controller, const QString &text);
};
