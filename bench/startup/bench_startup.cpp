// Start-up of the application against a bare Qt Quick window, each in fresh processes of the same run: the
// time from starting the process to its first frame, the time to the first frame that shows the home
// recommendations with their covers ("home filled"), and the resident memory once the recommendations have
// loaded (the bare window's once it has drawn). The demo service runs in this process on loopback.

#include "core/network/service_config.h"
#include "fake_service/fake_service.h"
#include "support/resident_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int rounds = 7;
constexpr double allowedFrameRatio = 1.5;
constexpr double allowedHomeRatio = 2.0;
constexpr int childTimeoutMs = 60000;

void report(const char *what, qint64 value)
{
    std::printf("%s %lld\n", what, static_cast<long long>(value));
    std::fflush(stdout);
}

QList<QQuickItem *> itemsBelow(QQuickItem *item)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : item->childItems()) {
        found.append(child);
        found.append(itemsBelow(child));
    }
    return found;
}

// Cards of the recommendations in the window, each with its cover decoded or its fallback shown.
bool homeFilled(QQuickItem *root, const QRectF &window)
{
    int cards = 0;
    for (QQuickItem *card : itemsBelow(root)) {
        if (card->objectName() != u"contentCard" || !card->isVisible())
            continue;
        if (!card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).intersects(window))
            continue;
        for (QQuickItem *image : itemsBelow(card)) {
            // Image.Ready is 1, Image.Error 3; an empty source shows the fallback at once.
            const int status = image->property("status").toInt();
            if (image->objectName() == u"coverImage" && !image->property("source").toUrl().isEmpty()
                && status != 1 && status != 3)
                return false;
        }
        ++cards;
    }
    return cards > 0;
}

// The app's child: one window as the host makes it, with the app's root type. The bare window is a program of
// its own (bare_window.cpp) that links nothing of the app.
int runApp(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("com.orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("kelvu_client"));
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.engine()->addImportPath(QStringLiteral(KELVU_DATA_DIR));
    QQmlComponent component(view.engine());
    component.setData("import Kelvu\nKelvuMain {}\n", QUrl(QStringLiteral("qrc:/bench/root.qml")));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    view.setContent(QUrl(), &component, root);
    view.resize(800, 900);

    // Announced on the render thread the moment the frame is swapped, before any handler of the app runs.
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [] { report("frame", 0); },
                     static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    // Polled: the child knows the app only through its QML objects.
    auto *poll = new QTimer(&application);
    poll->setInterval(5);
    bool memoryReported = false;
    bool homeReported = false;
    QObject::connect(poll, &QTimer::timeout, &application, [&, poll] {
        auto *shown = root->property("rootView").value<QQuickItem *>();
        QObject *controller = shown ? shown->property("controller").value<QObject *>() : nullptr;
        QObject *home = controller ? controller->property("homeItems").value<QObject *>() : nullptr;
        if (!home || home->property("count").toInt() == 0)
            return;
        if (!memoryReported) {
            memoryReported = true;
            report("rss", KelvuTest::residentKiB());
        }
        if (!homeReported && homeFilled(shown, QRectF(0, 0, view.width(), view.height()))) {
            homeReported = true;
            poll->stop();
            // The next frame is the one that shows them.
            QObject::connect(
                &view, &QQuickWindow::frameSwapped, &view,
                [&application] {
                    report("home", 0);
                    QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
                },
                static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
            view.update();
        }
    });
    poll->start();
    view.show();
    return application.exec();
}

struct Sample
{
    double frameMs = 0;
    double homeMs = 0; // the app only
    qint64 rssKib = 0;
};

// Runs one child; the time runs from the process's start to the line that announces its first frame.
Sample measure(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
               bool filled)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Sample sample;
    QElapsedTimer timer;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, [&] {
        while (child.canReadLine()) {
            const QList<QByteArray> words = child.readLine().trimmed().split(' ');
            if (words.first() == "frame")
                sample.frameMs = double(timer.nsecsElapsed()) / 1e6;
            else if (words.first() == "home")
                sample.homeMs = double(timer.nsecsElapsed()) / 1e6;
            else if (words.first() == "rss" && words.size() > 1)
                sample.rssKib = words[1].toLongLong();
        }
    });
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(childTimeoutMs, &loop, [&] {
        child.kill();
        loop.quit();
    });
    timer.start();
    child.start(program, arguments);
    loop.exec();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || sample.frameMs == 0
        || sample.rssKib <= 0 || (filled && sample.homeMs == 0))
        qFatal("the run of %s did not reach its measurements", qPrintable(program));
    return sample;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "app") == 0)
        return runApp(argc, argv);

    QCoreApplication application(argc, argv);
    FakeService api;
    FakeService latest;
    if (!api.start() || !latest.start())
        qFatal("the demo service did not start");
    installDemoRoutes(api, latest);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELVU_API_BASE"), api.baseUrl().toString());
    environment.insert(QStringLiteral("KELVU_CDN_BASE"), api.baseUrl().toString());
    environment.insert(QStringLiteral("KELVU_LATEST_BASE"), latest.baseUrl().toString());
    environment.insert(QStringLiteral("QT_QUICK_CONTROLS_STYLE"), QStringLiteral("Material"));

    const QString self = QCoreApplication::applicationFilePath();
    const QString bareWindow = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_bare_window");
    const auto measureBare = [&] { return measure(bareWindow, {}, environment, false); };
    const auto measureApp = [&] { return measure(self, {QStringLiteral("app")}, environment, true); };
    // One warm-up of each, so neither pays alone for a cold file cache; then alternated.
    measureBare();
    measureApp();
    QList<double> bareFrames, appFrames, appHomes, bareRss, appRss;
    for (int round = 0; round < rounds; ++round) {
        const Sample bare = measureBare();
        const Sample app = measureApp();
        bareFrames.append(bare.frameMs);
        appFrames.append(app.frameMs);
        appHomes.append(app.homeMs);
        bareRss.append(double(bare.rssKib));
        appRss.append(double(app.rssKib));
    }

    const double bareFrame = median(bareFrames), appFrame = median(appFrames);
    const double bareMemory = median(bareRss), appMemory = median(appRss);
    const double frameRatio = appFrame / bareFrame;
    const double appHome = median(appHomes);
    const double homeRatio = appHome / bareFrame;
    std::printf("first frame (median of %d): bare window %.1f ms, app %.1f ms, ratio %.2f (allowed %.2f)\n", rounds,
                bareFrame, appFrame, frameRatio, allowedFrameRatio);
    std::printf("resident memory (median of %d): bare window %.1f MiB, app with home loaded %.1f MiB, ratio %.2f\n",
                rounds, bareMemory / 1024, appMemory / 1024, appMemory / bareMemory);
    std::printf("home filled (median of %d): bare window's first frame %.1f ms, app's recommendations with covers "
                "%.1f ms, ratio %.2f (allowed %.2f)\n",
                rounds, bareFrame, appHome, homeRatio, allowedHomeRatio);
    bool failed = false;
    if (frameRatio > allowedFrameRatio) {
        std::printf("FAIL: the first frame comes more than %.2fx later than the bare window's\n", allowedFrameRatio);
        failed = true;
    }
    if (homeRatio > allowedHomeRatio) {
        std::printf("FAIL: the home recommendations show more than %.2fx later than the bare window's first frame\n",
                    allowedHomeRatio);
        failed = true;
    }
    if (failed)
        return 1;
    std::printf("PASS\n");
    return 0;
}
