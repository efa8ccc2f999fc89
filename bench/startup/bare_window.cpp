// The floor of the startup bench: a Qt Quick window with nothing in it, in a program that links only Qt.
// Writes "frame us=<microseconds>" at its first frame, on the monotonic clock the client's start-up trace
// uses, then stays until it is ended, so that its resident memory can be read as the client's is.

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <chrono>
#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nRectangle { color: \"white\" }\n", QUrl(QStringLiteral("qrc:/bare.qml")));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root)
        return 1;
    view.setContent(QUrl(), &component, root);
    view.setGeometry(10, 10, 1280, 720);
    // On the render thread the moment the frame is swapped, as the client's host marks its own.
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [] {
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        std::printf("frame us=%lld\n", static_cast<long long>(now.count()));
        std::fflush(stdout);
    }, static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    view.show();
    return application.exec();
}
