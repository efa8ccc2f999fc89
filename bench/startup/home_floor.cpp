// The home floor of the startup bench: a bare Qt Quick window that does the least the client's home does to
// show its recommendations, in a program that links only Qt. From its start it asks the service for the same
// home reply the client asks for, and shows the covers of as many cards as the client showed, each decoded
// at the size the client decoded it (the client's trace names both). Writes "home-filled us=<microseconds>" at
// the first frame that shows them all, then stays until it is ended.

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QUrlQuery>
#include <chrono>
#include <cstdio>

namespace {

const char *const document = R"(
import QtQuick

Rectangle {
    id: root
    property var covers: []
    property size box
    readonly property bool filled: covers.length > 0 && shown.every(function (image) {
        return image && (image.status === Image.Ready || image.status === Image.Error)
    })
    property var shown: []
    color: "white"

    Grid {
        x: 12
        y: 12
        columns: 4
        columnSpacing: 10
        rowSpacing: 12
        Repeater {
            model: root.covers
            Image {
                required property string modelData
                required property int index
                width: root.box.width
                height: root.box.height
                sourceSize: root.box
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                source: modelData
                Component.onCompleted: {
                    const list = root.shown.slice()
                    list[index] = this
                    root.shown = list
                }
                onStatusChanged: root.shown = root.shown.slice()
            }
        }
    }
}
)";

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption api(QStringLiteral("api"), QStringLiteral("The service's address."),
                                 QStringLiteral("address"));
    const QCommandLineOption cards(QStringLiteral("cards"), QStringLiteral("How many covers to show."),
                                   QStringLiteral("count"), QStringLiteral("8"));
    const QCommandLineOption cover(QStringLiteral("cover"), QStringLiteral("The covers' decoded size, WxH."),
                                   QStringLiteral("size"), QStringLiteral("288x209"));
    parser.addOptions({api, cards, cover});
    parser.process(application);
    const QStringList sides = parser.value(cover).split(u'x');
    const QSize box(sides.value(0).toInt(), sides.value(1).toInt());
    const int count = parser.value(cards).toInt();
    const QUrl base(parser.value(api));
    if (!base.isValid() || box.isEmpty() || count < 1) {
        std::fprintf(stderr, "home floor: --api, --cards and --cover are needed\n");
        return 1;
    }

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    component.setData(document, QUrl(QStringLiteral("qrc:/home_floor.qml")));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    root->setProperty("box", box);
    view.setContent(QUrl(), &component, root);
    view.setGeometry(10, 10, 1280, 720);

    // The request the client's home makes.
    QNetworkAccessManager network;
    QUrl address = base.resolved(QUrl(QStringLiteral("/v1/recommend/get")));
    address.setQuery(QUrlQuery{{QStringLiteral("category"), QStringLiteral("-1")}, {QStringLiteral("size"), QStringLiteral("10")}});
    QNetworkReply *reply = network.get(QNetworkRequest(address));
    QObject::connect(reply, &QNetworkReply::finished, root, [reply, root, base, count] {
        reply->deleteLater();
        const QJsonArray list = QJsonDocument::fromJson(reply->readAll())["data"]["list"].toArray();
        QStringList covers;
        for (const QJsonValue &card : list) {
            if (covers.size() < count)
                covers.append(base.resolved(QUrl(card["cover"].toString())).toString());
        }
        root->setProperty("covers", covers);
    });
    // Looked at after each frame; the next frame is the one that shows them.
    QObject::connect(&view, &QQuickWindow::frameSwapped, root, [&view, root] {
        if (!root->property("filled").toBool())
            return;
        QObject::disconnect(&view, &QQuickWindow::frameSwapped, root, nullptr);
        QObject::connect(
            &view, &QQuickWindow::frameSwapped, &view,
            [] {
                const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::steady_clock::now().time_since_epoch());
                std::printf("home-filled us=%lld\n", static_cast<long long>(now.count()));
                std::fflush(stdout);
            },
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
        view.update();
    }, Qt::QueuedConnection);
    view.show();
    return application.exec();
}
