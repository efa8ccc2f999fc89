#pragma once

#include "core/navigation/navigation_route.h"
#include "core/navigation/renderer_release.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class PageRegistry;
class RouteObserver;
class QJSEngine;
class QQmlEngine;

// The application's page stack and the sheets over it, driven by name from C++ and QML alike. The root view's
// StackView attaches itself as the stack; until then nothing can be pushed (not ready). A sheet is a route
// like a page: it covers what was on top, pop closes it, and its push completes with what it closed with.
//
// The attached stack is any object with the invokable functions pushPage(url, properties, immediate) → the
// created page, popPage(immediate), popToRootPage(), openSheet(url, properties) → the opened sheet, and
// closeSheet(sheet); an immediate push or pop shows its page at once, without the stack's transition.
// It reports a sheet the user closed through sheetClosed.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)

public:
    // No default arguments: a default-constructible type would make QML build its own instance.
    Navigator(RouteObserver *observer, PageRegistry *registry, QObject *parent);
    ~Navigator() override;

    static Navigator *instance();
    static Navigator *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void attach(QObject *stack, QObject *rootPage);
    Q_INVOKABLE void detach(QObject *stack);

    bool ready() const { return m_stack != nullptr; }
    // The pages on the stack, the root page included; 0 while not ready. Sheets do not count.
    int depth() const;
    // The top page on the stack (sheets over it aside), the root page when nothing is pushed.
    QObject *topPage() const;
    // The newest page or sheet; null at the root.
    NavigationRoute *topRoute() const;

    // Pushes the named page or opens the named sheet. Nothing happens (null) when not ready, for an unknown
    // name, or when it cannot be built. Stubs get {pageName, pageTitle, pageArguments}, real ones the
    // properties as given.
    Q_INVOKABLE NavigationRoute *push(const QString &name, const QVariantMap &properties = {});
    // Completes with the value the page pops with; at once with nothing when the push did not happen.
    QCoro::Task<QVariant> pushForResult(QString name, QVariantMap properties);
    // Pops the top page or closes the top sheet, which hands its result to whoever waits for it.
    Q_INVOKABLE void pop(const QVariant &result = QVariant());
    // Closes every sheet and pops every page above the root.
    Q_INVOKABLE void popToRoot();
    // From the stack: a sheet closed by other means than a pop (Esc, a tap outside, its own buttons).
    Q_INVOKABLE void sheetClosed(QObject *sheet, const QVariant &result);

Q_SIGNALS:
    void readyChanged();
    void depthChanged();

private:
    void stackGone();
    void abandonAll();
    void removeDestroyed(NavigationRoute *route);
    // What the newest route covers: its page or sheet, or the root page.
    QObject *topObject() const;
    void closeSheetOf(NavigationRoute *route);
    // Some time after a page or sheet has gone, once for pages that go in a row.
    void releaseWhatWentWithPages();

    RouteObserver *m_observer;
    PageRegistry *m_registry;
    QPointer<QObject> m_stack;
    QPointer<QObject> m_rootPage;
    QList<QPointer<NavigationRoute>> m_routes;
    QTimer m_releaseTimer;
    RendererRelease m_rendererRelease;
};
