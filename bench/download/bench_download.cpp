// The download manager against curl: one file from a loopback server, fetched by both in every round of the
// same run, by the manager alone and with a download page's controller listening to its task stream; the
// manager's peak resident memory for a small and a large file; then the bytes of the task file written per
// media byte, for one large part and for a video of 400 small parts. The server and every manager run are
// processes of their own, so that neither the served bytes nor an earlier run count in a measurement.

#include "core/config/preference_store.h"
#include "core/download/connectivity_download_environment.h"
#include "core/download/download_manager.h"
#include "core/download/file_download_task_store.h"
#include "core/platform/wake_lock.h"
#include "features/download/download_controller.h"

#include "core/common/json.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr qint64 megabyte = 1000 * 1000;
constexpr qint64 smallSize = 20 * megabyte;
constexpr qint64 largeSize = 200 * megabyte;
constexpr int rounds = 5;
constexpr int attemptsPerRound = 3;
// Every round's ratio to curl, and their median.
constexpr double throughputFloor = 0.9;
constexpr double medianFloor = 0.95;
constexpr double allowedGrowthMb = 16;
constexpr int manyParts = 400;
constexpr qint64 manyPartSize = 300 * 1000;
constexpr double taskFileLimit = 0.05;
// Prime, so that no buffer size lines up with the pattern.
constexpr qsizetype patternSize = 1048573;

QByteArray pattern()
{
    QRandomGenerator generator(2026);
    QByteArray bytes(patternSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < patternSize; ++i)
        bytes[i] = char(generator.generate());
    return bytes;
}

// Serves "/<size>" as that many bytes of the pattern, honouring "bytes=<first>-".
class PatternServer : public QObject
{
public:
    PatternServer() : m_pattern(pattern())
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }

private:
    struct Stream
    {
        QByteArray head;
        qint64 position = 0;
        qint64 end = 0;
        bool started = false;
    };

    void serve(QTcpSocket *socket)
    {
        auto stream = std::make_shared<Stream>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, stream] {
            if (stream->started)
                return;
            stream->head += socket->readAll();
            if (!stream->head.contains("\r\n\r\n"))
                return;
            stream->started = true;
            static const QRegularExpression target(QStringLiteral("^GET /(\\d+)"));
            static const QRegularExpression range(QStringLiteral("(?i)\\r\\nrange:\\s*bytes=(\\d+)-"));
            const QString head = QString::fromLatin1(stream->head);
            const qint64 size = target.match(head).captured(1).toLongLong();
            const QRegularExpressionMatch ranged = range.match(head);
            const qint64 first = ranged.hasMatch() ? ranged.captured(1).toLongLong() : 0;
            stream->position = first;
            stream->end = size;
            QByteArray response = ranged.hasMatch() ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
            response += "Content-Type: video/mp4\r\nConnection: close\r\nContent-Length: "
                + QByteArray::number(size - first) + "\r\n";
            if (ranged.hasMatch())
                response += "Content-Range: bytes " + QByteArray::number(first) + '-' + QByteArray::number(size - 1)
                    + '/' + QByteArray::number(size) + "\r\n";
            socket->write(response + "\r\n");
            fill(socket, stream);
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, stream] { fill(socket, stream); });
    }

    void fill(QTcpSocket *socket, const std::shared_ptr<Stream> &stream)
    {
        while (stream->position < stream->end && socket->bytesToWrite() < 4 * 1024 * 1024) {
            const qsizetype offset = qsizetype(stream->position % patternSize);
            const qint64 length = std::min<qint64>({patternSize - offset, stream->end - stream->position, 512 * 1024});
            socket->write(m_pattern.constData() + offset, length);
            stream->position += length;
        }
        if (stream->started && stream->position >= stream->end && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_pattern;
};

bool matchesPattern(const QString &path, qint64 size)
{
    const QByteArray expected = pattern();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != size)
        return false;
    QByteArray buffer(patternSize, Qt::Uninitialized);
    for (qint64 position = 0; position < size;) {
        const qint64 read = file.read(buffer.data(), std::min<qint64>(patternSize, size - position));
        if (read <= 0 || memcmp(buffer.constData(), expected.constData(), size_t(read)) != 0)
            return false;
        position += read;
    }
    return true;
}

class NoWakeLock final : public WakeLock
{
public:
    QCoro::Task<> toggle(bool) override { co_return; }
};

double peakResidentMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// One download of the given parts by the manager, in this process, with a page's controller following the
// tasks when listening; prints "<ms> <peak MB> <task-file rewrites> <task-file bytes>".
int fetch(const QUrl &base, qint64 partSize, int partCount, bool listening)
{
    QTemporaryDir dir;
    PreferenceStore preferences(dir.filePath(QStringLiteral("prefs.json")));
    NoWakeLock wakeLock;
    auto store = std::make_unique<FileDownloadTaskStore>(dir.filePath(QStringLiteral("kelvu_downloads.json")));
    FileDownloadTaskStore *storeSeen = store.get();
    const QString root = dir.filePath(QStringLiteral("downloads"));
    DownloadManager::Dependencies dependencies;
    dependencies.repository =
        std::make_unique<DownloadRepository>(DownloadStorage([root] { return root; }), std::move(store));
    dependencies.environment = std::make_unique<ConnectivityDownloadEnvironment>(nullptr);
    dependencies.wakeLock = &wakeLock;
    dependencies.preferences = &preferences;
    auto manager = std::make_unique<DownloadManager>(std::move(dependencies));
    // Started before the clock, alone or listening alike: the task file is empty.
    QCoro::waitFor(manager->initialize());
    std::unique_ptr<DownloadController> controller;
    if (listening) {
        controller = std::make_unique<DownloadController>(manager.get());
        QCoro::waitFor(controller->initialize());
    }

    DownloadRequest request;
    request.videoId = 1;
    request.title = QStringLiteral("bench");
    request.quality = QStringLiteral("1080p");
    for (int part = 1; part <= partCount; ++part)
        request.parts.append({part, QStringLiteral("%1/%2?part=%3").arg(base.toString()).arg(partSize).arg(part)});

    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(manager->enqueue(request));
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const DownloadStatus status = manager->getTasks().value(0).status;
        if (status == DownloadStatus::completed || status == DownloadStatus::failed)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    const qint64 elapsed = timer.elapsed();
    const DownloadTask task = manager->getTasks().value(0);
    bool intact = task.status == DownloadStatus::completed;
    for (const DownloadPartTask &part : task.parts)
        intact = intact && matchesPattern(part.filePath, partSize);
    if (!intact) {
        std::fprintf(stderr, "the manager's download failed: %s\n", qPrintable(task.toString()));
        return 1;
    }
    // The last write, which says the download is done, counts too.
    const QString listPath = storeSeen->filePath();
    const auto onDisk = [&listPath] {
        QFile file(listPath);
        const std::optional<Json> list = file.open(QIODevice::ReadOnly) ? JsonText::parse(file.readAll()) : std::nullopt;
        return list && list->is_array() && !list->empty()
            && DownloadTask::fromMap(list->front()).status == DownloadStatus::completed;
    };
    QElapsedTimer settle;
    settle.start();
    while (!onDisk() && settle.elapsed() < 10000)
        QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(10)));
    std::printf("%lld %.1f %d %lld\n", elapsed, peakResidentMb(), storeSeen->writeCount(),
                storeSeen->writtenBytes());
    return 0;
}

struct Measured
{
    qint64 ms = 0;
    double peakMb = 0;
    int rewrites = 0;
    qint64 taskFileBytes = 0;
};

Measured runManager(const QString &self, const QUrl &base, qint64 partSize, int partCount = 1,
                    bool listening = false)
{
    QProcess child;
    child.start(self, {QStringLiteral("--fetch"), base.toString(), QString::number(partSize),
                       QString::number(partCount), listening ? QStringLiteral("listening") : QString()});
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        qFatal("the manager run failed: %s", child.readAllStandardError().constData());
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    return {fields.value(0).toLongLong(), fields.value(1).toDouble(), fields.value(2).toInt(),
            fields.value(3).toLongLong()};
}

qint64 runCurl(const QUrl &url, qint64 size, const QString &output)
{
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"), output,
                                        url.toString()});
    if (!curl.waitForFinished(300000) || curl.exitCode() != 0)
        qFatal("curl failed");
    const qint64 elapsed = timer.elapsed();
    if (!matchesPattern(output, size))
        qFatal("curl's file differs");
    QFile::remove(output);
    return elapsed;
}

double throughput(qint64 size, qint64 ms)
{
    return double(size) / megabyte / (std::max<qint64>(ms, 1) / 1000.0);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

QByteArray listed(const QList<double> &values)
{
    QByteArray text;
    for (const double value : values)
        text += (text.isEmpty() ? "" : " ") + QByteArray::number(value, 'f', 3);
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == u"--serve") {
        PatternServer server;
        if (!server.listen())
            qFatal("the server could not listen on 127.0.0.1");
        std::printf("%d\n", server.port());
        std::fflush(stdout);
        return app.exec();
    }
    if (arguments.value(1) == u"--fetch")
        return fetch(QUrl(arguments.value(2)), arguments.value(3).toLongLong(), arguments.value(4).toInt(),
                     arguments.value(5) == u"listening");

    QProcess server;
    server.start(app.applicationFilePath(), {QStringLiteral("--serve")});
    if (!server.waitForReadyRead(10000))
        qFatal("the server did not start");
    const int port = server.readLine().trimmed().toInt();
    const QUrl base(QStringLiteral("http://127.0.0.1:%1").arg(port));
    const auto url = [&base](qint64 size) { return QUrl(QStringLiteral("%1/%2").arg(base.toString()).arg(size)); };

    QTemporaryDir dir;
    const QString curlOutput = dir.filePath(QStringLiteral("curl.mp4"));
    // Each manager run is compared with a curl run right before it, so that a slower moment of the machine,
    // or the write-back of the files before, weighs on both. A round keeps the fastest of a few such pairs for
    // each side: another program on the machine only ever slows a run down, so the fastest is the closest to
    // each one's own pace.
    QList<double> ratios, listeningRatios, curlRates, managerRates, listeningRates;
    Measured managerBest{std::numeric_limits<qint64>::max(), 0, 0, 0};
    double largePeak = 0;
    // Warm the page cache and the server up.
    runCurl(url(largeSize), largeSize, curlOutput);
    for (int round = 0; round < rounds; ++round) {
        constexpr qint64 unmeasured = std::numeric_limits<qint64>::max();
        qint64 curlMs = unmeasured, aloneMs = unmeasured, curlBeforeListening = unmeasured,
               listeningMs = unmeasured;
        for (int attempt = 0; attempt < attemptsPerRound; ++attempt) {
            curlMs = std::min(curlMs, runCurl(url(largeSize), largeSize, curlOutput));
            const Measured alone = runManager(app.applicationFilePath(), base, largeSize);
            curlBeforeListening = std::min(curlBeforeListening, runCurl(url(largeSize), largeSize, curlOutput));
            const Measured listening = runManager(app.applicationFilePath(), base, largeSize, 1, true);
            largePeak = std::max({largePeak, alone.peakMb, listening.peakMb});
            if (alone.ms < managerBest.ms)
                managerBest = alone;
            aloneMs = std::min(aloneMs, alone.ms);
            listeningMs = std::min(listeningMs, listening.ms);
        }
        curlRates.append(throughput(largeSize, curlMs));
        managerRates.append(throughput(largeSize, aloneMs));
        listeningRates.append(throughput(largeSize, listeningMs));
        ratios.append(double(curlMs) / double(std::max<qint64>(aloneMs, 1)));
        listeningRatios.append(double(curlBeforeListening) / double(std::max<qint64>(listeningMs, 1)));
    }
    double smallPeak = 0;
    for (int round = 0; round < rounds; ++round)
        smallPeak = std::max(smallPeak, runManager(app.applicationFilePath(), base, smallSize).peakMb);
    const Measured many = runManager(app.applicationFilePath(), base, manyPartSize, manyParts);
    server.kill();
    server.waitForFinished();

    std::printf("200 MB over loopback, %d rounds of the fastest of %d: curl %s MB/s; manager %s MB/s; with a page's controller "
                "listening %s MB/s\n",
                rounds, attemptsPerRound, listed(curlRates).constData(), listed(managerRates).constData(),
                listed(listeningRates).constData());
    std::printf("ratio to curl: manager %s (lowest %.3f, median %.3f); listening %s (lowest %.3f, median %.3f); "
                "floors %.2f every round, %.2f median; %d task-file rewrites\n",
                listed(ratios).constData(), *std::min_element(ratios.cbegin(), ratios.cend()), median(ratios),
                listed(listeningRatios).constData(),
                *std::min_element(listeningRatios.cbegin(), listeningRatios.cend()), median(listeningRatios),
                throughputFloor, medianFloor, managerBest.rewrites);
    std::printf("manager peak resident memory: %.1f MB for 20 MB, %.1f MB for 200 MB (growth allowed %.0f MB)\n",
                smallPeak, largePeak, allowedGrowthMb);
    const double manyFigure = double(many.taskFileBytes) / double(manyPartSize * manyParts);
    const double oneFigure = double(managerBest.taskFileBytes) / double(largeSize);
    std::printf("task-file bytes written per media byte: %.4f for %d parts of %lld KB (%d rewrites, %lld bytes in "
                "%lld ms; limit %.2f), %.6f for one part of 200 MB\n",
                manyFigure, manyParts, manyPartSize / 1000, many.rewrites, many.taskFileBytes, many.ms,
                taskFileLimit, oneFigure);
    const auto fast = [](const QList<double> &values) {
        return *std::min_element(values.cbegin(), values.cend()) >= throughputFloor && median(values) >= medianFloor;
    };
    const bool fastEnough = fast(ratios) && fast(listeningRatios);
    const bool flat = largePeak - smallPeak <= allowedGrowthMb;
    const bool fewWrites = manyFigure <= taskFileLimit;
    return fastEnough && flat && fewWrites ? 0 : 1;
}
