/*
 * Decides where a tapped link goes. The text is first tried as a link to the site's own content,
 * which ends as a page on the navigator; only when that fails is it checked as a web address and
 * handed to a launcher. The singleton's methods supply the application's navigator and launcher to
 * the free functions that do the work.
 */
#include "core/widgets/content_link_handler.h"

#include "core/common/detached_task.h"
#include "core/navigation/navigator.h"
#include "core/network/link_router.h"
#include "core/platform/desktop_url_launcher.h"
#include "core/platform/platform_registry.h"

#include <QJSEngine>
#include <QPointer>
#include <QUrl>

namespace {

UrlLauncher *registeredLauncher()
{
    // Looked up on every call, so a launcher registered later takes over from the desktop one.
    if (auto *launcher = PlatformRegistry::service<UrlLauncher>(UrlLauncher::serviceName()))
        return launcher;
    static DesktopUrlLauncher desktop(nullptr);
    return &desktop;
}

} // namespace

bool pushKelvuTarget(QObject *controller, const KelvuLinkTarget &target)
{
    return pushKelvuTargetOnNavigator(Navigator::instance(), controller, target);
}

bool routeKelvuLink(Navigator *navigator, QObject *controller, const QString &text)
{
    const std::optional<KelvuLinkTarget> target = parseKelvuLink(text);
    // False both for text that is no site link and for a push that reports failure.
    return target && pushKelvuTargetOnNavigator(navigator, controller, *target);
}

void openContentLink(Navigator *navigator, UrlLauncher *launcher, QObject *controller, const QString &text)
{
    if (routeKelvuLink(navigator, controller, text))
        return;
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!launcher || !url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return;
    // A refused or failed launch is nobody's concern.
    startDetached(launcher->launch(url));
}

ContentLinkHandler::ContentLinkHandler(QObject *parent) : QObject(parent) {}

ContentLinkHandler *ContentLinkHandler::instance()
{
    static ContentLinkHandler *handler = new ContentLinkHandler(nullptr);
    return handler;
}

ContentLinkHandler *ContentLinkHandler::create(QQmlEngine *, QJSEngine *)
{
    ContentLinkHandler *handler = instance();
    QJSEngine::setObjectOwnership(handler, QJSEngine::CppOwnership);
    return handler;
}

// The leading :: reaches the free function, which the member of the same name would otherwise
// hide.
void ContentLinkHandler::openContentLink(QObject *controller, const QString &text)
{
    ::openContentLink(Navigator::instance(), registeredLauncher(), controller, text);
}

bool ContentLinkHandler::routeKelvuLink(QObject *controller, const QString &text)
{
    return ::routeKelvuLink(Navigator::instance(), controller, text);
}
