#pragma once

#include "app/shell/home_shell_state.h"
#include "kelvu_main.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <functional>

namespace StartupTest {

// The application as the host starts it: the one type the host instantiates, in a window of the given size.
struct Started
{
    QQuickView view;
    KelvuMain *main = nullptr;

    // beforeShow sees the window made and filled, before it is shown.
    explicit Started(QSize size = QSize(800, 900), const std::function<void(QQuickView &)> &beforeShow = {})
    {
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view.engine());
        component.setData("import Kelvu\nKelvuMain {}\n", QUrl(QStringLiteral("qrc:/test/host.qml")));
        main = qobject_cast<KelvuMain *>(component.create());
        if (!main) {
            qWarning().noquote() << component.errorString();
            return;
        }
        view.setContent(QUrl(), &component, main);
        view.resize(size);
        if (beforeShow)
            beforeShow(view);
        view.show();
    }

    // The shell builds its other tabs after its first frame; an engine that goes meanwhile would warn.
    ~Started()
    {
        KelvuTest::waitUntil([this] {
            QObject *home = rootView() ? rootView()->property("homeShell").value<QObject *>() : nullptr;
            return !home || home->property("tabsBuilt").toBool();
        });
    }

    bool shown() { return main && QTest::qWaitForWindowExposed(&view, KelvuTest::defaultTimeoutMs); }
    QQuickItem *rootView() const { return main ? main->rootView() : nullptr; }
    QObject *controller() const { return rootView() ? rootView()->property("controller").value<QObject *>() : nullptr; }
    HomeShellState *shell() const
    {
        return rootView() ? rootView()->findChild<HomeShellState *>(QStringLiteral("homeShellState")) : nullptr;
    }
};

} // namespace StartupTest
