/*
 * Turns link texts into pages pushed on the navigator. A link from the source goes through route,
 * which hands it to the scheduler, and then to attempt, which either pushes the page or schedules
 * another route while the navigator is not ready. The retry count travels in the arguments, so
 * several links can wait side by side without sharing state.
 */
#include "core/network/link_router.h"

#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "core/platform/deep_link_source.h"
#include "core/platform/desktop_deep_link_source.h"
#include "core/platform/platform_registry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

namespace {

// Only an exposed window renders, so only such a window can be relied on to emit frameSwapped for
// the scheduler below.
QQuickWindow *shownQuickWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->isExposed())
            return quick;
    }
    return nullptr;
}

ContentPreview preview(qint64 id, int type)
{
    ContentPreview::Fields fields;
    fields.id = id;
    fields.type = type;
    return ContentPreview(std::move(fields));
}

} // namespace

bool pushKelvuTargetOnNavigator(Navigator *navigator, QObject *controller, const KelvuLinkTarget &target)
{
    if (!navigator)
        return false;
    const QVariant controllerValue = QVariant::fromValue(controller);
    if (target.kind == u"video" || target.kind == u"article") {
        const int type = target.kind == u"video" ? ContentPreview::videoType : ContentPreview::articleType;
        const QVariantMap properties = {{QStringLiteral("controller"), controllerValue},
                                        {QStringLiteral("preview"), QVariant::fromValue(preview(target.id, type))}};
        return navigator->push(QStringLiteral("ContentDetailPage"), properties) != nullptr;
    }
    if (target.kind == u"feed") {
        const QVariantMap properties = {{QStringLiteral("controller"), controllerValue},
                                        {QStringLiteral("feedId"), target.id}};
        return navigator->push(QStringLiteral("FeedDetailPage"), properties) != nullptr;
    }
    return false;
}

LinkRouter::LinkRouter(QObject *controller, Navigator *navigator, QObject *parent)
    : LinkRouter(controller, navigator, Settings(), Scheduler(), parent)
{
}

LinkRouter::LinkRouter(QObject *controller, Navigator *navigator, Settings settings, Scheduler scheduler,
                       QObject *parent)
    : QObject(parent), m_controller(controller), m_navigator(navigator), m_settings(settings),
      m_scheduler(std::move(scheduler))
{
    // The default scheduler uses the router as the context of its timers and connections, so tasks
    // still waiting are dropped when the router is destroyed.
    if (!m_scheduler) {
        m_scheduler = [this](std::chrono::milliseconds delay, std::function<void()> task) {
            if (delay.count() > 0) {
                QTimer::singleShot(delay, this, std::move(task));
                return;
            }
            // After the next frame of the shown window; with none shown no frame comes, so at once.
            QQuickWindow *window = qGuiApp ? shownQuickWindow() : nullptr;
            if (!window) {
                QTimer::singleShot(0, this, std::move(task));
                return;
            }
            // The queued connection brings the task to the router's thread, as frameSwapped may
            // come from the render thread. The single-shot flag keeps the task from running again
            // on each later frame.
            connect(window, &QQuickWindow::frameSwapped, this, std::move(task),
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
            // An idle scene draws no frames, so without this request the task could wait
            // indefinitely.
            window->update();
        };
    }
}

QCoro::Task<> LinkRouter::start(DeepLinkSource *source)
{
    // The coroutine can outlive the router, so the pointer is checked after the wait, before any
    // member is touched.
    QPointer<LinkRouter> self(this);
    if (!source)
        source = PlatformRegistry::service<DeepLinkSource>(DeepLinkSource::serviceName());
    if (!source) {
        m_ownSource = new DesktopDeepLinkSource(QCoreApplication::arguments(), this);
        source = m_ownSource;
    }
    // The source can also disappear during the wait, and it is needed again for the connection at
    // the end.
    QPointer<DeepLinkSource> guarded(source);
    try {
        auto initial = source->initialLink();
        const std::optional<QString> link = co_await std::move(initial);
        if (!self || !guarded)
            co_return;
        if (link)
            route(*link);
    } catch (...) {
        co_return;
    }
    connect(guarded.data(), &DeepLinkSource::linkReceived, this, [this](const QString &link) { route(link); });
}

void LinkRouter::route(const QString &text, int retries)
{
    // The task holds a plain pointer to the router, so a scheduler passed in must not run it after
    // the router is gone.
    m_scheduler(std::chrono::milliseconds(0), [this, text, retries] { attempt(text, retries); });
}

void LinkRouter::attempt(const QString &text, int retries)
{
    // A destroyed navigator counts as not ready and uses up the retries in the same way.
    if (m_navigator && m_navigator->ready()) {
        // Only the site's own content; the router never opens the browser.
        if (const std::optional<KelvuLinkTarget> target = parseKelvuLink(text))
            pushKelvuTargetOnNavigator(m_navigator, m_controller, *target);
        // A text that is no link to the site's content ends here too; retrying could not change
        // that.
        return;
    }
    // With the defaults, attempts 0 to 10 make eleven tries with ten waits of 200 ms between them,
    // so a link is given up after about two seconds plus the frame waits.
    if (retries >= m_settings.maxRetries)
        return;
    m_scheduler(m_settings.retryInterval, [this, text, retries] { route(text, retries + 1); });
}
