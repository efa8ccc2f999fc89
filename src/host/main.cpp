#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#ifdef Q_OS_WIN
#include "host/windows/com_apartment.h"
#include "host/windows/console.h"
#include "host/windows/program_icon.h"
#include "host/windows/title_bar_theme.h"
#include "title_bar_event_filter.h"
#endif

// The desktop host: creates the window and starts the engine on the "data" folder beside the program. It
// knows the app only by its QML module name.
int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // Before the application exists, so that its first words already reach the console.
    KelvuWindows::attachConsole();
    const KelvuWindows::ComApartment com;
#endif
    QGuiApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral(KELVU_COMPANY_NAME));
    QCoreApplication::setApplicationName(QStringLiteral(KELVU_PRODUCT_NAME));

    QQuickView view;
    view.setTitle(QStringLiteral("kelvu_client"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setGeometry(10, 10, 1280, 720);
    view.engine()->addImportPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data")));

    QQmlComponent root(view.engine());
    root.setData("import Kelvu\nKelvuMain {}\n", QUrl(QStringLiteral("qrc:/kelvu_host.qml")));
    auto *item = qobject_cast<QQuickItem *>(root.create());
    if (!item) {
        qWarning().noquote() << root.errorString();
        return 1;
    }
    view.setContent(QUrl(), &root, item);

#ifdef Q_OS_WIN
    // winId() creates the native window, still hidden, so its title bar is right before it first shows.
    const auto window = reinterpret_cast<HWND>(view.winId());
    KelvuWindows::applySystemTitleBarTheme(window);
    KelvuWindows::applyProgramIcon(window);
    TitleBarEventFilter titleBar(window);
    application.installNativeEventFilter(&titleBar);
#endif
    view.show();
    return application.exec();
}
