// The floor of the startup bench: a Qt Quick window with nothing in it, in a program that links only Qt.
// Prints "frame" at its first frame and "rss <KiB>" right after, then ends.

#include "support/resident_memory.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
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
    view.resize(800, 900);
    // Announced on the render thread the moment the frame is swapped, as the app's child does.
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [] {
        std::printf("frame\n");
        std::fflush(stdout);
    }, static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        const qint64 rss = KelvuTest::residentKiB();
        std::printf("rss %lld\n", static_cast<long long>(rss));
        std::fflush(stdout);
        QTimer::singleShot(0, &application, &QCoreApplication::quit);
    }, Qt::SingleShotConnection);
    view.show();
    return application.exec();
}
