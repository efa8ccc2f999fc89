// Start-up and memory of the real program `kelvu_client`, each figure against a floor that does the same work
// with Qt alone, each side in fresh processes of the same run, against the demo service in this process on
// loopback:
// - first frame: from starting the process to its first frame (the host's own mark), beside a bare Qt Quick
//   window's first swapped frame;
// - home filled: to the first frame that shows the home's cards with their covers, beside the home floor, a
//   bare window that fetches the same home reply and shows as many covers decoded at the same size;
// - memory home: resident memory a few seconds after the home is filled, beside the platform floor (a window
//   with Material controls and a screenful of Chinese text in both CJK weights) a few seconds after its frame;
// - memory after 20 pages: after 20 pages opened and closed, beside the platform floor that also played a
//   clip for 4 s and closed it;
// - memory after 200 items: the growth from there after 200 distinct items opened and closed.
// The client's start-up trace (KELVU_HOST_TRACE) gives the stages in between, printed as medians.

#include "app/controller/app_controller.h"
#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "core/common/json.h"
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
#include <QQuickView>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int rounds = 5;
// A walk opens 220 pages and takes minutes: one a run.
constexpr int walkRounds = 1;
constexpr int pagesWalked = 20;
constexpr int itemsWalked = 200;
constexpr double allowedFrameRatio = 1.5;
constexpr double allowedHomeRatio = 1.5;
constexpr double allowedMemoryRatio = 1.2;
constexpr double allowedWalkRatio = 1.25;
constexpr double allowedItemsGrowthMiB = 10;
// The demo service's category of the items the walk opens one each, which no tab lists.
constexpr int benchCategory = 9900;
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

// Pushes the page, waits until it has shown with its pictures, and closes it again; false when it did not show.
// left counts a closed page that was not destroyed.
bool openAndClose(QQuickView &window, const QString &name, const QVariantMap &properties, int quietMs, int &left)
{
    Navigator::instance()->push(name, properties);
    QPointer<QObject> page = Navigator::instance()->topPage();
    if (!page || !settledFor(window.contentItem(), quietMs, childTimeoutMs))
        return false;
    Navigator::instance()->pop();
    if (!waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return page.isNull();
        }, 5000))
        ++left;
    return true;
}

// What is left once pages have gone: the collector's garbage and the navigator's release after the last page.
qint64 residentAfterPages(QQuickView &window)
{
    window.engine()->collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle(settleMs);
    return KelvuTest::residentKiB();
}

// The bench's items from the demo service's category that holds them, one each, as a reader finds them.
QList<ContentPreview> benchItems()
{
    QNetworkAccessManager network;
    QList<ContentPreview> items;
    QSet<qint64> seen;
    const QUrl base(qEnvironmentVariable("KELVU_API_BASE"));
    for (int round = 0; round < 20 && items.size() < itemsWalked; ++round) {
        QUrl address = base.resolved(QUrl(QStringLiteral("/v1/recommend/get")));
        address.setQuery(QStringLiteral("category=%1&size=50").arg(benchCategory));
        QNetworkReply *reply = network.get(QNetworkRequest(address));
        waitUntil([reply] { return reply->isFinished(); }, childTimeoutMs);
        const std::optional<Json> body = JsonText::parse(reply->readAll());
        delete reply;
        if (!body || !body->is_object())
            break;
        for (const ContentPreview &item : ContentPreview::listFromJson(body->value("data", Json::object()))) {
            if (!seen.contains(item.id()) && items.size() < itemsWalked) {
                seen.insert(item.id());
                items.append(item);
            }
        }
    }
    return items;
}

// The host's window and root type with the host's platform services, then pages opened one after the other
// from the home recommendations (a content page, then its author's profile) and each closed again; then 200
// items of their own, each opened once.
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
        if (!openAndClose(window, name, properties, 300, left)) {
            std::fprintf(stderr, "the walk's page %d (%s) did not show\n", step, qPrintable(name));
            return 1;
        }
    }
    const qint64 pagesKiB = residentAfterPages(window);

    const QList<ContentPreview> items = benchItems();
    if (items.size() < itemsWalked) {
        std::fprintf(stderr, "the demo service gave %d of the walk's %d items\n", int(items.size()), itemsWalked);
        return 1;
    }
    for (const ContentPreview &item : items) {
        const QVariantMap properties{{QStringLiteral("controller"), QVariant::fromValue(controller)},
                                     {QStringLiteral("preview"), QVariant::fromValue(item)}};
        if (!openAndClose(window, QStringLiteral("ContentDetailPage"), properties, 300, left)) {
            std::fprintf(stderr, "the walk's item %lld did not show\n", static_cast<long long>(item.id()));
            return 1;
        }
    }
    const qint64 itemsKiB = residentAfterPages(window);
    std::printf("walk start=%lld pages=%lld items=%lld left=%d\n", static_cast<long long>(startKiB),
                static_cast<long long>(pagesKiB), static_cast<long long>(itemsKiB), left);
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
    // The words a stage wrote after its figures ("cards=6", "cover=288x209").
    QMap<QByteArray, QMap<QByteArray, QByteArray>> stageDetail;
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
            for (const QByteArray &word : words.mid(2)) {
                const qsizetype equals = word.indexOf('=');
                if (word.startsWith("rss="))
                    sample.stageKiB.insert(words.first(), word.mid(4).toDouble());
                else if (equals > 0)
                    sample.stageDetail[words.first()].insert(word.first(equals), word.mid(equals + 1));
            }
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
    qint64 pagesKiB = 0;
    qint64 itemsKiB = 0;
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
    result.ended = waitUntil([&] { return child.state() == QProcess::NotRunning; }, childTimeoutMs * 8);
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
            else if (pair[0] == "pages")
                result.pagesKiB = pair[1].toLongLong();
            else if (pair[0] == "items")
                result.itemsKiB = pair[1].toLongLong();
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

// One figure's line: its name, both sides, the ratio and its goal; false when it misses the goal.
bool figure(const char *name, const char *floorName, double floorValue, const char *clientName, double clientValue,
            const char *unit, double allowed)
{
    const double ratio = clientValue / floorValue;
    std::printf("%s: %s %.1f %s, kelvu_client %s %.1f %s, ratio %.2f (allowed %.2f)%s\n", name, floorName, floorValue,
                unit, clientName, clientValue, unit, ratio, allowed, ratio > allowed ? " FAIL" : "");
    return ratio <= allowed;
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
    installDemoRoutes(api, latest, itemsWalked);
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
    const QString folder = QCoreApplication::applicationDirPath();
    const QString clip = api.baseUrl().toString() + QStringLiteral("/media/demo_part1.mp4?quality=720P");
    const auto measureBare = [&] { return measure(folder + QStringLiteral("/bench_startup_bare_window"), {}, environment, "frame"); };
    const auto measurePlatform = [&] { return measure(folder + QStringLiteral("/bench_startup_platform_floor"), {}, environment, "frame"); };
    const auto measurePlatformClip = [&] {
        return measure(folder + QStringLiteral("/bench_startup_platform_floor"), {QStringLiteral("--clip"), clip},
                       environment, "clip-closed");
    };
    const auto measureClient = [&] { return measure(client, {}, traced, "home-filled"); };
    // One warm-up of each, so none pays alone for a cold file cache; the client's tells the home floor how many
    // cards it showed and at what size it decoded their covers. Then alternated.
    measureBare();
    measurePlatform();
    measurePlatformClip();
    const Sample warm = measureClient();
    const QMap<QByteArray, QByteArray> shown = warm.stageDetail.value("home-filled");
    const QStringList homeArguments{QStringLiteral("--api"), api.baseUrl().toString(), QStringLiteral("--cards"),
                                    QString::fromLatin1(shown.value("cards", "8")), QStringLiteral("--cover"),
                                    QString::fromLatin1(shown.value("cover", "288x209"))};
    const auto measureHome = [&] { return measure(folder + QStringLiteral("/bench_startup_home_floor"), homeArguments, environment, "home-filled"); };
    measureHome();
    QList<double> bareFrames, homeFloor, platformMemory, platformClipMemory, clientMemory;
    QMap<QByteArray, QList<double>> clientStages, clientStageKiB;
    for (int round = 0; round < rounds; ++round) {
        bareFrames.append(measureBare().stages.value("frame"));
        homeFloor.append(measureHome().stages.value("home-filled"));
        platformMemory.append(double(measurePlatform().rssKiB));
        platformClipMemory.append(double(measurePlatformClip().rssKiB));
        const Sample app = measureClient();
        clientMemory.append(double(app.rssKiB));
        for (auto it = app.stages.cbegin(); it != app.stages.cend(); ++it)
            clientStages[it.key()].append(it.value());
        for (auto it = app.stageKiB.cbegin(); it != app.stageKiB.cend(); ++it)
            clientStageKiB[it.key()].append(it.value());
    }
    QList<double> walkStarts, walkPages, walkItems;
    int left = 0;
    int unclean = 0;
    for (int round = 0; round < walkRounds; ++round) {
        const Walk result = walk(QCoreApplication::applicationFilePath(), environment);
        walkStarts.append(double(result.startKiB));
        walkPages.append(double(result.pagesKiB));
        walkItems.append(double(result.itemsKiB - result.pagesKiB));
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
    std::printf("home shown: %s cards, covers decoded at %s; medians of %d starts, %d walk\n",
                shown.value("cards", "?").constData(), shown.value("cover", "?").constData(), rounds, walkRounds);

    bool passed = true;
    passed &= figure("first frame", "bare window", median(bareFrames), "first frame",
                     median(clientStages.value("first-frame")), "ms", allowedFrameRatio);
    passed &= figure("home filled", "home floor", median(homeFloor), "cards with covers",
                     median(clientStages.value("home-filled")), "ms", allowedHomeRatio);
    passed &= figure("memory home", "platform floor", median(platformMemory) / 1024, "home filled",
                     median(clientMemory) / 1024, "MiB", allowedMemoryRatio);
    passed &= figure("memory after 20 pages", "platform floor with a clip", median(platformClipMemory) / 1024,
                     "after the pages", median(walkPages) / 1024, "MiB", allowedWalkRatio);
    const double growth = median(walkItems) / 1024;
    std::printf("memory after 200 items: after %d pages %.1f MiB, after %d more items each opened once %.1f MiB, "
                "growth %.1f MiB (allowed %.1f)%s\n",
                pagesWalked, median(walkPages) / 1024, itemsWalked, (median(walkPages) + median(walkItems)) / 1024,
                growth, allowedItemsGrowthMiB, growth > allowedItemsGrowthMiB ? " FAIL" : "");
    passed &= growth <= allowedItemsGrowthMiB;
    std::printf("walk at start %.1f MiB; pages or items not destroyed once closed: %d\n", median(walkStarts) / 1024,
                left);
    if (left > 0) {
        std::printf("FAIL: the walk kept a closed page\n");
        passed = false;
    }
    if (unclean > 0) {
        std::printf("FAIL: %d of %d page walks did not quit cleanly after closing their pages\n", unclean,
                    walkRounds);
        passed = false;
    }
    std::printf(passed ? "PASS\n" : "FAIL\n");
    return passed ? 0 : 1;
}
