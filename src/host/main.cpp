#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

// The desktop host: creates the window and starts the engine on the "data" folder beside the program. It
// knows the app only by its QML module name.
int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral(KELVU_COMPANY_NAME));
    QCoreApplication::setApplicationName(QStringLiteral(KELVU_PRODUCT_NAME));

    QQuickView view;
    view.setTitle(QStringLiteral("kelvu_client"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setGeometry(10, 10, 1280, 720);
    view.engine()->addImportPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data")));

    QQmlComponent root(view.engine());
    root.setData("import Kelvu\nKelvuApp {}\n", QUrl(QStringLiteral("qrc:/kelvu_host.qml")));
    auto *item = qobject_cast<QQuickItem *>(root.create());
    if (!item) {
        qWarning().noquote() << root.errorString();
        return 1;
    }
    view.setContent(QUrl(), &root, item);

    view.show();
    return application.exec();
}
