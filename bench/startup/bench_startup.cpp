// Start-up and memory of the real program `kelvu_client` against a bare Qt Quick window, each in fresh
// processes of the same run, against the demo service in this process on loopback:
// - the time from starting the process to its first frame (the host's own first-frame mark, the bare
//   window's first swapped frame);
// - the time to the first frame that shows the home recommendations with their covers ("home filled"),
//   beside the bare window's first frame;
// - the resident memory a few seconds after the home is filled, beside the bare window's a few seconds after
//   its first frame;
// - the resident memory after 20 pages opened and closed, beside the same program's before the first.
// The client's start-up trace (KELVU_HOST_TRACE) gives the stages in between, printed as medians.

#include "app/controller/app_controller.h"
#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "core/platform/memory_release.h"
#include "fake_service/fake_service.h"
#include "host/host_window.h"
#include "host/platform_services.h"
#include "support/item_tree.h"
#include "support/resident_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int rounds = 5;
constexpr int walkRounds = 3;
constexpr int pagesWalked = 20;
constexpr double allowedFrameRatio = 1.5;
constexpr double allowedHomeRatio = 2.0;
constexpr double allowedMemoryRatio = 1.6;
constexpr double allowedWalkGrowth = 0.25;
// What a start keeps doing after its first frame (the tabs built after it, the covers' textures) is done by
// then on both sides.
constexpr int settleMs = 3000;
constexpr int childTimeoutMs = 120000;

qint64 steadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs the event loop until the condition holds; false when it never does.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---- The walk: the program as the host builds it, opening and closing pages ----

// Every image in the window has its picture or its error.
bool imagesSettled(QQuickItem *root)
{
    for (QQuickItem *item : KelvuTest::itemsBelow(root)) {
        // Image.Loading is 2.
        if (item->inherits("QQuickImageBase") && item->property("status").toInt() == 2)
            return false;
    }
    return true;
}

bool settledFor(QQuickItem *root, int quietMs, int timeoutMs)
{
    QElapsedTimer quiet;
    quiet.start();
    return waitUntil(
        [&] {
            if (!imagesSettled(root))
                quiet.restart();
            return quiet.elapsed() >= quietMs;
        },
        timeoutMs);
}

// The host's window and root type with the host's platform services, then pages opened one after the other
// from the home recommendations (a content page, then its author's profile) and each closed again.
int runWalk(int argc, char *argv[])
{
    MemoryRelease::limitPools();
    QGuiApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("com.orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("kelvu_client"));
    QObject services;
    HostWindow window(false);
    if (!window.createHidden())
        return 1;
    registerPlatformServices(&services);
    window.engine()->addImportPath(QStringLiteral(KELVU_DATA_DIR));
    QQmlComponent component(window.engine());
    component.setData("import Kelvu\nKelvuMain {}\n", QUrl(QStringLiteral("qrc:/bench/walk.qml")));
    auto *main = qobject_cast<QQuickItem *>(component.create());
    if (!main) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    window.setContent(QUrl(), &component, main);
    window.showAfterFirstFrame();

    QObject *controller = nullptr;
    const bool homeLoaded = waitUntil(
        [&] {
            auto *shown = main->property("rootView").value<QQuickItem *>();
            controller = shown ? shown->property("controller").value<QObject *>() : nullptr;
            QObject *home = controller ? controller->property("homeItems").value<QObject *>() : nullptr;
            return home && home->property("count").toInt() > 0;
        },
        childTimeoutMs);
    if (!homeLoaded || !settledFor(window.contentItem(), 300, childTimeoutMs)) {
        std::fprintf(stderr, "the walk's home did not load\n");
        return 1;
    }
    settle(settleMs);
    const qint64 startKiB = KelvuTest::residentKiB();

    const QList<ContentPreview> cards = qobject_cast<AppController *>(controller)->homeItems();
    int left = 0;
    for (int step = 0; step < pagesWalked; ++step) {
        const ContentPreview &preview = cards.at((step / 2) % cards.size());
        QVariantMap properties{{QStringLiteral("controller"), QVariant::fromValue(controller)}};
        QString name = QStringLiteral("ContentDetailPage");
        if (step % 2 == 1 && preview.authorId()) {
            name = QStringLiteral("UserProfilePage");
            properties.insert(QStringLiteral("userId"), *preview.authorId());
        } else {
            properties.insert(QStringLiteral("preview"), QVariant::fromValue(preview));
        }
        Navigator::instance()->push(name, properties);
        QPointer<QObject> page = Navigator::instance()->topPage();
        if (!page || !settledFor(window.contentItem(), 300, childTimeoutMs)) {
            std::fprintf(stderr, "the walk's page %d (%s) did not show\n", step, qPrintable(name));
            return 1;
        }
        Navigator::instance()->pop();
        if (!waitUntil([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return page.isNull();
            }, 5000))
            ++left;
    }
    window.engine()->collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle(settleMs);
    std::printf("walk start=%lld after=%lld left=%d\n", static_cast<long long>(startKiB),
                static_cast<long long>(KelvuTest::residentKiB()), left);
    std::fflush(stdout);
    return 0;
}

// ---- The measuring side ----

struct Sample
{
    // Milliseconds from the start of the process, by stage.
    QMap<QByteArray, double> stages;
    // The resident memory each stage wrote, in KiB.
    QMap<QByteArray, double> stageKiB;
    qint64 rssKiB = 0;
    QByteArray output;
};

// One child: stages are its lines "<stage> us=<microseconds>" (the bare window's on standard output, the
// client's "kelvu-trace:" lines on standard error); once the last stage has come, its resident memory is read
// a settling time later and it is ended.
Sample measure(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
               const QByteArray &lastStage)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    Sample sample;
    qint64 startUs = 0;
    bool reached = false;
    const auto read = [&](QByteArray &buffer, const QByteArray &more) {
        buffer += more;
        sample.output += more;
        qsizetype end = 0;
        while ((end = buffer.indexOf('\n')) >= 0) {
            QByteArray line = buffer.first(end).trimmed();
            buffer.remove(0, end + 1);
            if (line.startsWith("kelvu-trace: "))
                line = line.mid(13);
            const QList<QByteArray> words = line.split(' ');
            if (words.size() < 2 || !words.at(1).startsWith("us="))
                continue;
            sample.stages.insert(words.first(), double(words.at(1).mid(3).toLongLong() - startUs) / 1000.0);
            if (words.size() > 2 && words.at(2).startsWith("rss="))
                sample.stageKiB.insert(words.first(), words.at(2).mid(4).toDouble());
            reached = reached || words.first() == lastStage;
        }
    };
    QByteArray out, err;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, [&] { read(out, child.readAllStandardOutput()); });
    QObject::connect(&child, &QProcess::readyReadStandardError, [&] { read(err, child.readAllStandardError()); });
    startUs = steadyMicroseconds();
    child.start(program, arguments);
    const bool done = waitUntil([&] { return reached || child.state() == QProcess::NotRunning; }, childTimeoutMs);
    if (done && reached) {
        settle(settleMs);
        sample.rssKiB = KelvuTest::residentKiBOf(QString::number(child.processId()));
    }
    child.kill();
    child.waitForFinished(10000);
    if (!reached || sample.rssKiB <= 0)
        qFatal("the run of %s did not reach %s:\n%s", qPrintable(program), lastStage.constData(),
               sample.output.constData());
    return sample;
}

struct Walk
{
    qint64 startKiB = 0;
    qint64 afterKiB = 0;
    int left = 0;
    // How the child ended: it goes on to quit after its figures, where a crash also counts.
    bool ended = false;
    bool crashed = false;
    int exitCode = 0;

    bool clean() const { return ended && !crashed && exitCode == 0; }
    QByteArray ending() const
    {
        if (!ended)
            return "did not end in time";
        if (crashed)
            return "crashed with signal " + QByteArray::number(exitCode);
        return "exit code " + QByteArray::number(exitCode);
    }
};

Walk walk(const QString &program, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("walk")});
    Walk result;
    // The demo service answers from this process's event loop, which a blocking wait would stop.
    result.ended = waitUntil([&] { return child.state() == QProcess::NotRunning; }, childTimeoutMs * 2);
    if (!result.ended) {
        child.kill();
        child.waitForFinished(10000);
    } else {
        result.crashed = child.exitStatus() == QProcess::CrashExit;
        // The signal's number when it crashed.
        result.exitCode = child.exitCode();
    }
    bool figures = false;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("walk "))
            continue;
        figures = true;
        for (const QByteArray &field : line.mid(5).split(' ')) {
            const QList<QByteArray> pair = field.split('=');
            if (pair.size() != 2)
                continue;
            if (pair[0] == "start")
                result.startKiB = pair[1].toLongLong();
            else if (pair[0] == "after")
                result.afterKiB = pair[1].toLongLong();
            else if (pair[0] == "left")
                result.left = pair[1].toInt();
        }
    }
    std::printf("page walk: %s\n", result.ending().constData());
    std::fflush(stdout);
    if (!figures)
        qFatal("the page walk wrote no figures (%s)", result.ending().constData());
    return result;
}

// The demo service paints each picture the first time it is asked for, on this thread; a real service has them
// stored. Painted before the clocks start, so that the client's covers time the client, not the painting.
void paintDemoPictures(FakeService &api)
{
    QFile seed(QStringLiteral(":/fake_service/data/home_content.json"));
    if (!seed.open(QIODevice::ReadOnly))
        qFatal("the demo service has no home content");
    static const QRegularExpression picture(QStringLiteral("\"(/static/(?:cover|avatar)/[^\"]+)\""));
    QNetworkAccessManager network;
    int pending = 0;
    for (const QRegularExpressionMatch &match : picture.globalMatch(QString::fromUtf8(seed.readAll()))) {
        QNetworkReply *reply = network.get(QNetworkRequest(api.baseUrl().resolved(QUrl(match.captured(1)))));
        ++pending;
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, &pending] {
            --pending;
            reply->deleteLater();
        });
    }
    if (!waitUntil([&] { return pending == 0; }, childTimeoutMs))
        qFatal("the demo service did not paint its pictures");
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "walk") == 0)
        return runWalk(argc, argv);

    QCoreApplication application(argc, argv);
    FakeService api;
    FakeService latest;
    if (!api.start() || !latest.start())
        qFatal("the demo service did not start");
    installDemoRoutes(api, latest);
    paintDemoPictures(api);

    // One preference store for the whole run, written by the warm-up, as a user's is by earlier starts.
    QTemporaryDir data;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), data.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("KELVU_API_BASE"), api.baseUrl().toString());
    environment.insert(QStringLiteral("KELVU_CDN_BASE"), api.baseUrl().toString());
    environment.insert(QStringLiteral("KELVU_LATEST_BASE"), latest.baseUrl().toString());
    QProcessEnvironment traced = environment;
    traced.insert(QStringLiteral("KELVU_HOST_TRACE"), QStringLiteral("1"));

    const QString client = QStringLiteral(KELVU_CLIENT_PROGRAM);
    const QString bareWindow = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_bare_window");
    const auto measureBare = [&] { return measure(bareWindow, {}, environment, "frame"); };
    const auto measureClient = [&] { return measure(client, {}, traced, "home-filled"); };
    // One warm-up of each, so neither pays alone for a cold file cache; then alternated.
    measureBare();
    measureClient();
    QList<double> bareFrames, bareMemory, clientMemory;
    QMap<QByteArray, QList<double>> clientStages, clientStageKiB;
    for (int round = 0; round < rounds; ++round) {
        const Sample bare = measureBare();
        const Sample app = measureClient();
        bareFrames.append(bare.stages.value("frame"));
        bareMemory.append(double(bare.rssKiB));
        clientMemory.append(double(app.rssKiB));
        for (auto it = app.stages.cbegin(); it != app.stages.cend(); ++it)
            clientStages[it.key()].append(it.value());
        for (auto it = app.stageKiB.cbegin(); it != app.stageKiB.cend(); ++it)
            clientStageKiB[it.key()].append(it.value());
    }
    QList<double> walkStarts, walkAfters;
    int left = 0;
    int unclean = 0;
    for (int round = 0; round < walkRounds; ++round) {
        const Walk result = walk(QCoreApplication::applicationFilePath(), environment);
        walkStarts.append(double(result.startKiB));
        walkAfters.append(double(result.afterKiB));
        left = std::max(left, result.left);
        unclean += result.clean() ? 0 : 1;
    }

    QList<QPair<double, QByteArray>> stages;
    for (auto it = clientStages.cbegin(); it != clientStages.cend(); ++it)
        stages.append({median(it.value()), it.key()});
    std::sort(stages.begin(), stages.end());
    std::printf("kelvu_client's start-up stages (median of %d, ms from exec, resident MiB):\n", rounds);
    for (const auto &[ms, stage] : stages)
        std::printf("  %-24s %8.1f ms %7.1f MiB\n", stage.constData(), ms, median(clientStageKiB.value(stage)) / 1024);

    const double bareFrame = median(bareFrames);
    const double clientFrame = median(clientStages.value("first-frame"));
    const double clientHome = median(clientStages.value("home-filled"));
    const double frameRatio = clientFrame / bareFrame;
    const double homeRatio = clientHome / bareFrame;
    const double memoryRatio = median(clientMemory) / median(bareMemory);
    const double walkStart = median(walkStarts), walkAfter = median(walkAfters);
    const double walkGrowth = walkAfter / walkStart - 1;
    std::printf("first frame (median of %d): bare window %.1f ms, kelvu_client %.1f ms, ratio %.2f (allowed %.2f)\n",
                rounds, bareFrame, clientFrame, frameRatio, allowedFrameRatio);
    std::printf("home filled (median of %d): bare window's first frame %.1f ms, kelvu_client's recommendations with "
                "covers %.1f ms, ratio %.2f (allowed %.2f)\n",
                rounds, bareFrame, clientHome, homeRatio, allowedHomeRatio);
    std::printf("resident memory %d s after (median of %d): bare window's first frame %.1f MiB, kelvu_client's home "
                "filled %.1f MiB, ratio %.2f (allowed %.2f)\n",
                settleMs / 1000, rounds, median(bareMemory) / 1024, median(clientMemory) / 1024, memoryRatio,
                allowedMemoryRatio);
    std::printf("resident memory after %d pages opened and closed (median of %d): at start %.1f MiB, after %.1f MiB, "
                "%+.0f %% (allowed %+.0f %%); pages not destroyed: %d\n",
                pagesWalked, walkRounds, walkStart / 1024, walkAfter / 1024, walkGrowth * 100,
                allowedWalkGrowth * 100, left);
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
    if (memoryRatio > allowedMemoryRatio) {
        std::printf("FAIL: with the home shown the client holds more than %.2fx the bare window's memory\n",
                    allowedMemoryRatio);
        failed = true;
    }
    if (walkGrowth > allowedWalkGrowth || left > 0) {
        std::printf("FAIL: after %d pages the client holds more than %+.0f %% of its memory at start, or kept a "
                    "closed page\n",
                    pagesWalked, allowedWalkGrowth * 100);
        failed = true;
    }
    if (unclean > 0) {
        std::printf("FAIL: %d of %d page walks did not quit cleanly after closing their pages\n", unclean,
                    walkRounds);
        failed = true;
    }
    if (failed)
        return 1;
    std::printf("PASS\n");
    return 0;
}
