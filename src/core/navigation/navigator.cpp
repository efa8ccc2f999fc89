#include "core/navigation/navigator.h"

#include "core/navigation/page_registry.h"
#include "core/navigation/route_observer.h"

#include "core/platform/memory_release.h"

#include <QCoroSignal>
#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// After the page's exit transition, and long enough for the next pop of a row to come first.
constexpr int releaseDelayMs = 1500;

// The stack hands the properties to QML as JS numbers, which hold integers whole only up to 2^53: a 64-bit
// value past that, an id mostly, goes as its text, which the page's text property keeps whole.
QVariantMap withWholeIntegers(QVariantMap properties)
{
    constexpr qint64 exactLimit = qint64(1) << 53;
    for (QVariant &value : properties) {
        const qint64 signedValue = value.toLongLong();
        if (value.typeId() == QMetaType::LongLong && (signedValue > exactLimit || signedValue < -exactLimit))
            value = QString::number(signedValue);
        else if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(exactLimit))
            value = QString::number(value.toULongLong());
    }
    return properties;
}

} // namespace

Navigator::Navigator(RouteObserver *observer, PageRegistry *registry, QObject *parent)
    : QObject(parent), m_observer(observer), m_registry(registry)
{
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(releaseDelayMs);
    connect(&m_releaseTimer, &QTimer::timeout, this, &Navigator::releaseWhatWentWithPages);
}

Navigator::~Navigator()
{
    // Whoever waits for a result must not wait forever.
    abandonAll();
}

Navigator *Navigator::instance()
{
    static Navigator *navigator = new Navigator(RouteObserver::instance(), &PageRegistry::app(), nullptr);
    return navigator;
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *)
{
    Navigator *navigator = instance();
    QJSEngine::setObjectOwnership(navigator, QJSEngine::CppOwnership);
    return navigator;
}

void Navigator::attach(QObject *stack, QObject *rootPage)
{
    if (!stack || stack == m_stack)
        return;
    if (m_stack)
        detach(m_stack);
    m_stack = stack;
    m_rootPage = rootPage;
    // By the time it signals, the guarded pointer is already null.
    connect(stack, &QObject::destroyed, this, &Navigator::stackGone);
    Q_EMIT readyChanged();
    Q_EMIT depthChanged();
}

void Navigator::detach(QObject *stack)
{
    if (!m_stack || stack != m_stack)
        return;
    disconnect(m_stack, nullptr, this, nullptr);
    stackGone();
}

void Navigator::stackGone()
{
    abandonAll();
    m_stack = nullptr;
    m_rootPage = nullptr;
    Q_EMIT readyChanged();
    Q_EMIT depthChanged();
}

int Navigator::depth() const
{
    if (!m_stack)
        return 0;
    int pages = 1;
    for (const QPointer<NavigationRoute> &route : m_routes)
        pages += route && !route->isSheet() ? 1 : 0;
    return pages;
}

QObject *Navigator::topPage() const
{
    for (auto it = m_routes.crbegin(); it != m_routes.crend(); ++it) {
        if (*it && !(*it)->isSheet())
            return (*it)->page();
    }
    return m_rootPage;
}

NavigationRoute *Navigator::topRoute() const
{
    return m_routes.isEmpty() ? nullptr : m_routes.constLast().data();
}

QObject *Navigator::topObject() const
{
    if (!m_routes.isEmpty() && m_routes.constLast())
        return m_routes.constLast()->page();
    return m_rootPage;
}

NavigationRoute *Navigator::push(const QString &requested, const QVariantMap &properties)
{
    if (!m_stack)
        return nullptr;
    const QString name = m_registry->resolve(requested, properties);
    const std::optional<PageRegistry::Entry> entry = m_registry->find(name);
    if (!entry)
        return nullptr;
    QVariantMap given = withWholeIntegers(properties);
    if (entry->stub) {
        given = {{QStringLiteral("pageName"), name},
                 {QStringLiteral("pageTitle"), entry->title},
                 {QStringLiteral("pageArguments"), properties}};
    }

    const bool sheet = entry->kind == PageRegistry::Kind::Sheet;
    const bool immediate = entry->transition == PageRegistry::Transition::None;
    QObject *covered = topObject();
    QVariant created;
    const QVariant url(entry->url.toString());
    const bool called =
        sheet ? QMetaObject::invokeMethod(m_stack, "openSheet", Q_RETURN_ARG(QVariant, created), Q_ARG(QVariant, url),
                                          Q_ARG(QVariant, given))
              : QMetaObject::invokeMethod(m_stack, "pushPage", Q_RETURN_ARG(QVariant, created), Q_ARG(QVariant, url),
                                          Q_ARG(QVariant, given), Q_ARG(QVariant, immediate));
    QObject *page = created.value<QObject *>();
    if (!called || !page)
        return nullptr;

    auto *route = new NavigationRoute(name, page, properties, sheet, this);
    route->setImmediate(immediate);
    m_routes.append(route);
    // A page or sheet that goes away by other means than a pop still completes its route.
    connect(page, &QObject::destroyed, route, [this, route] { removeDestroyed(route); });
    connect(page, &QObject::destroyed, &m_releaseTimer, qOverload<>(&QTimer::start));
    if (!sheet)
        Q_EMIT depthChanged();
    if (covered)
        m_observer->notifyCovered(covered);
    return route;
}

QCoro::Task<QVariant> Navigator::pushForResult(QString name, QVariantMap properties)
{
    NavigationRoute *route = push(name, properties);
    if (!route)
        co_return QVariant();
    // The route always completes before it is deleted, also when the navigator goes.
    const QVariant result = co_await qCoro(route, &NavigationRoute::completed);
    co_return result;
}

void Navigator::pop(const QVariant &result)
{
    if (!m_stack || m_routes.isEmpty())
        return;
    QPointer<NavigationRoute> route = m_routes.takeLast();
    if (route && route->isSheet()) {
        closeSheetOf(route);
    } else {
        QMetaObject::invokeMethod(m_stack, "popPage", Q_ARG(QVariant, route && route->isImmediate()));
        Q_EMIT depthChanged();
    }
    // Before the result: whoever gets it may push again at once.
    if (QObject *shown = topObject())
        m_observer->notifyUncovered(shown);
    if (route)
        route->complete(result);
}

void Navigator::popToRoot()
{
    if (!m_stack || m_routes.isEmpty())
        return;
    const QList<QPointer<NavigationRoute>> removed = m_routes;
    m_routes.clear();
    bool pages = false;
    for (auto it = removed.crbegin(); it != removed.crend(); ++it) {
        if (*it && (*it)->isSheet())
            closeSheetOf(*it);
        else
            pages = true;
    }
    if (pages) {
        QMetaObject::invokeMethod(m_stack, "popToRootPage");
        Q_EMIT depthChanged();
    }
    if (m_rootPage)
        m_observer->notifyUncovered(m_rootPage);
    for (auto it = removed.crbegin(); it != removed.crend(); ++it) {
        if (*it)
            (*it)->complete(QVariant());
    }
}

void Navigator::sheetClosed(QObject *sheet, const QVariant &result)
{
    for (qsizetype i = 0; i < m_routes.size(); ++i) {
        NavigationRoute *route = m_routes.at(i);
        if (!route || !route->isSheet() || route->page() != sheet)
            continue;
        const bool wasTop = i == m_routes.size() - 1;
        m_routes.removeAt(i);
        if (wasTop) {
            if (QObject *shown = topObject())
                m_observer->notifyUncovered(shown);
        }
        route->complete(result);
        return;
    }
}

void Navigator::closeSheetOf(NavigationRoute *route)
{
    if (QObject *sheet = route->page())
        QMetaObject::invokeMethod(m_stack, "closeSheet", Q_ARG(QVariant, QVariant::fromValue(sheet)));
}

void Navigator::abandonAll()
{
    const QList<QPointer<NavigationRoute>> removed = m_routes;
    m_routes.clear();
    for (auto it = removed.crbegin(); it != removed.crend(); ++it) {
        if (*it)
            (*it)->complete(QVariant());
    }
}

void Navigator::removeDestroyed(NavigationRoute *route)
{
    const qsizetype index = m_routes.indexOf(route);
    if (index < 0)
        return;
    const bool wasTop = index == m_routes.size() - 1;
    m_routes.removeAt(index);
    if (!route->isSheet())
        Q_EMIT depthChanged();
    if (wasTop) {
        if (QObject *shown = topObject())
            m_observer->notifyUncovered(shown);
    }
    route->complete(QVariant());
}

void Navigator::releaseWhatWentWithPages()
{
    // A page's script objects wait for the collector, its compiled components stay cached for a next opening,
    // and the allocator keeps what both free: without this a closed page's memory stays taken.
    if (QQmlEngine *engine = m_stack ? qmlEngine(m_stack) : nullptr) {
        engine->collectGarbage();
        engine->trimComponentCache();
    }
    MemoryRelease::returnFreed();
    auto *stack = qobject_cast<QQuickItem *>(m_stack);
    QQuickWindow *window = stack ? stack->window() : nullptr;
    if (!window || !m_rendererRelease.due())
        return;
    // The renderer drops its caches on its own thread when it next draws; what that frees is given back after.
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            MemoryRelease::returnFreed();
            m_rendererRelease.released();
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    window->releaseResources();
    window->update();
}
