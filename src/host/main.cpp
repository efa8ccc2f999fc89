#include "core/platform/local_time_zone.h"
#include "core/platform/memory_release.h"
#include "core/platform/startup_trace.h"
#include "host/host_window.h"
#include "host/platform_services.h"
#include "host/qt_translations.h"
#include "host/root_type.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#ifdef Q_OS_WIN
#include "host/windows/com_apartment.h"
#include "host/windows/console.h"
#include "host/windows/program_icon.h"
#include "host/windows/title_bar_theme.h"
#include "title_bar_event_filter.h"
#endif

namespace {

// The data folder beside the program; tests may name another one to see a root view that cannot load.
QString dataFolder()
{
    const QString replaced = qEnvironmentVariable("KELVU_HOST_DATA_DIR");
    if (!replaced.isEmpty())
        return replaced;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
}

} // namespace

// The desktop host: creates the window and starts the engine on the data folder. It knows the app only by its
// QML module and root type; the app finds the platform services by name.
int main(int argc, char *argv[])
{
    StartupTrace::mark("main");
    MemoryRelease::limitPools();
    pinLocalTimeZone();
#ifdef Q_OS_WIN
    // Before the application exists, so that its first words already reach the console.
    KelvuWindows::attachConsole();
    const KelvuWindows::ComApartment com;
#endif
    QGuiApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral(KELVU_COMPANY_NAME));
    QCoreApplication::setApplicationName(QStringLiteral(KELVU_PRODUCT_NAME));
    StartupTrace::mark("application");
    installQtTranslations(dataFolder());

    // Declared before the window, so that they outlive the root view that uses them.
    QObject services;
    HostWindow window(qEnvironmentVariableIntValue("KELVU_HOST_TRACE") == 1);
    if (!window.createHidden()) {
        qCritical("kelvu_client: the main window could not be created");
        return 1;
    }
    StartupTrace::mark("window");
    registerPlatformServices(&services);

    window.engine()->addImportPath(dataFolder());
    QQmlComponent root(window.engine());
    const QByteArray document = QByteArray("import Kelvu\n") + rootTypeName + " {}\n";
    root.setData(document, QUrl(QStringLiteral("qrc:/kelvu_host.qml")));
    StartupTrace::mark("module");
    QObject *created = root.isReady() ? root.create() : nullptr;
    StartupTrace::mark("root");
    auto *item = qobject_cast<QQuickItem *>(created);
    if (!item) {
        qCritical().noquote() << "kelvu_client: the root view could not be created:"
                              << (created ? QStringLiteral("its root type is not an item") : root.errorString());
        delete created;
        return 1;
    }
    window.setContent(QUrl(), &root, item);

#ifdef Q_OS_WIN
    // The native window exists, still hidden, so its title bar is right before it first shows.
    const auto handle = reinterpret_cast<HWND>(window.winId());
    KelvuWindows::applySystemTitleBarTheme(handle);
    KelvuWindows::applyProgramIcon(handle);
    TitleBarEventFilter titleBar(handle);
    application.installNativeEventFilter(&titleBar);
#endif
    window.showAfterFirstFrame();
    return application.exec();
}
