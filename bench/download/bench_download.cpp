// The download manager against curl, both fetching one file from a loopback server: straight, with a download
// page's controller listening to the manager's task stream, and through 3 connection cuts (wget -c started
// again at once after each cut, as a user at a terminal would);
// the manager alone through 5 cuts; its peak resident memory for a small and a large file; and the bytes of the
// task file written per media byte, for one large part and for a video of 400 small parts.
//
// Both sides are timed alike, by the server: from the arrival of a download's first request to the hand-over
// of the file's last byte. So neither a process start, an initialisation nor curl's own clock, which restarts
// with every retry, weighs on one side only. The server, every curl and every manager run are processes of
// their own. Each figure is printed beside its goal; a goal missed prints FAIL and the exit code is 1.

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
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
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
// Every round's ratio of curl's time to the manager's, and their median.
constexpr double throughputFloor = 0.9;
constexpr double medianFloor = 0.95;
constexpr double allowedGrowthMb = 16;
constexpr int manyParts = 400;
constexpr qint64 manyPartSize = 300 * 1000;
constexpr double taskFileLimit = 0.05;
// Through connection cuts: the manager's time at most this many times curl's, in every round.
constexpr int cutRounds = 3;
constexpr double cutRatioLimit = 1.5;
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

// Serves "/<size>" as that many bytes of the pattern, honouring "bytes=<first>-". "/<size>/<id>" names a
// download: the server prints "done <id> <ms>" once it has handed over the last byte, <ms> after the first
// request of that id arrived. "/<size>/<id>/<cut>,<cut>..." closes an answer at each of those positions once,
// as a dropped connection does, although it announced the whole rest.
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
    struct Download
    {
        QElapsedTimer since;
        QSet<qint64> cutsMade;
        bool reported = false;
    };

    struct Stream
    {
        QByteArray head;
        QString id;
        qint64 position = 0;
        qint64 end = 0;  // where this answer stops
        qint64 size = 0; // of the file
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
            static const QRegularExpression target(QStringLiteral("^GET /(\\d+)(?:/([A-Za-z0-9_-]+)(?:/([0-9,]+))?)?"));
            static const QRegularExpression range(QStringLiteral("(?i)\\r\\nrange:\\s*bytes=(\\d+)-"));
            const QString head = QString::fromLatin1(stream->head);
            const QRegularExpressionMatch asked = target.match(head);
            const qint64 size = asked.captured(1).toLongLong();
            const QRegularExpressionMatch ranged = range.match(head);
            const qint64 first = ranged.hasMatch() ? ranged.captured(1).toLongLong() : 0;
            stream->id = asked.captured(2);
            stream->position = first;
            stream->size = size;
            stream->end = size;
            if (!stream->id.isEmpty()) {
                Download &download = m_downloads[stream->id];
                if (!download.since.isValid())
                    download.since.start();
                QList<qint64> cuts;
                for (const QString &cut : asked.captured(3).split(u',', Qt::SkipEmptyParts))
                    cuts.append(cut.toLongLong());
                std::sort(cuts.begin(), cuts.end());
                for (const qint64 cut : std::as_const(cuts)) {
                    if (cut > first && cut < size && !download.cutsMade.contains(cut)) {
                        download.cutsMade.insert(cut);
                        stream->end = cut;
                        break;
                    }
                }
            }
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
        if (!stream->started || stream->position < stream->end || socket->bytesToWrite() > 0)
            return;
        if (stream->end == stream->size && !stream->id.isEmpty()) {
            Download &download = m_downloads[stream->id];
            if (!download.reported) {
                download.reported = true;
                std::printf("done %s %lld\n", qPrintable(stream->id), download.since.elapsed());
                std::fflush(stdout);
            }
        }
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_pattern;
    QHash<QString, Download> m_downloads;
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

// One download by the manager, in this process: one part at the address, or that many parts at it with
// "?part=<n>", with a page's controller following the tasks when listening. Prints "<ms from enqueue> <peak MB>
// <task-file rewrites> <task-file bytes>"; exits 1 when the download failed.
int fetch(const QString &address, qint64 partSize, int partCount, bool listening)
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
        request.parts.append({part, partCount == 1 ? address : QStringLiteral("%1?part=%2").arg(address).arg(part)});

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

// The server process and what it tells of the downloads it served.
class Server
{
public:
    explicit Server(const QString &self)
    {
        m_process.start(self, {QStringLiteral("--serve")});
        if (!m_process.waitForReadyRead(10000))
            qFatal("the server did not start");
        m_base = QStringLiteral("http://127.0.0.1:%1").arg(m_process.readLine().trimmed().toInt());
    }
    ~Server()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // A download of its own: "/<size>/<id>[/<cuts>]".
    QString address(qint64 size, const QString &cuts = {})
    {
        QString address = QStringLiteral("%1/%2/d%3").arg(m_base).arg(size).arg(++m_downloads);
        if (!cuts.isEmpty())
            address += u'/' + cuts;
        return address;
    }
    QString base() const { return m_base; }

    // The server's time of the download at that address, from its first request to its last byte.
    qint64 timeOf(const QString &address)
    {
        const QString id = address.section(u'/', 4, 4);
        while (!m_done.contains(id)) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(30000))
                qFatal("the server never finished %s", qPrintable(id));
            while (m_process.canReadLine()) {
                const QList<QByteArray> fields = m_process.readLine().trimmed().split(' ');
                if (fields.value(0) == "done")
                    m_done.insert(QString::fromLatin1(fields.value(1)), fields.value(2).toLongLong());
            }
        }
        return m_done.take(id);
    }

private:
    QProcess m_process;
    QString m_base;
    int m_downloads = 0;
    QHash<QString, qint64> m_done;
};

struct Measured
{
    bool ok = false;
    qint64 ms = 0; // as the server timed it; for many parts, the manager's own
    double peakMb = 0;
    int rewrites = 0;
    qint64 taskFileBytes = 0;
};

Measured runManager(const QString &self, Server &server, const QString &address, qint64 partSize, int partCount = 1,
                    bool listening = false)
{
    QProcess child;
    child.start(self, {QStringLiteral("--fetch"), address, QString::number(partSize), QString::number(partCount),
                       listening ? QStringLiteral("listening") : QString()});
    if (!child.waitForFinished(300000))
        qFatal("the manager run did not end");
    if (child.exitCode() != 0) {
        std::fprintf(stderr, "%s", child.readAllStandardError().constData());
        return {};
    }
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    Measured measured{true, fields.value(0).toLongLong(), fields.value(1).toDouble(), fields.value(2).toInt(),
                      fields.value(3).toLongLong()};
    if (partCount == 1)
        measured.ms = server.timeOf(address);
    return measured;
}

qint64 runCurl(Server &server, const QString &address, qint64 size, const QString &output)
{
    QStringList arguments{QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"), output};
    QProcess curl;
    curl.start(QStringLiteral("curl"), arguments << address);
    if (!curl.waitForFinished(300000) || curl.exitCode() != 0)
        qFatal("curl failed");
    if (!matchesPattern(output, size))
        qFatal("curl's file differs");
    QFile::remove(output);
    return server.timeOf(address);
}

// wget -c through cuts, each attempt a try of its own started again as soon as the last one ends, with no wait
// between: wget's own retries and curl's --retry wait longer after each failure, which would time their back-off.
qint64 runWgetLoop(Server &server, const QString &address, qint64 size, const QString &output, int &attempts)
{
    const QStringList arguments{QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("--tries=1"),
                                QStringLiteral("-O"), output, address};
    for (attempts = 1; attempts <= 20; ++attempts) {
        QProcess wget;
        wget.start(QStringLiteral("wget"), arguments);
        if (!wget.waitForFinished(300000))
            qFatal("wget did not end");
        if (wget.exitStatus() == QProcess::NormalExit && wget.exitCode() == 0)
            break;
    }
    if (attempts > 20)
        qFatal("wget did not finish in 20 attempts");
    if (!matchesPattern(output, size))
        qFatal("wget's file differs");
    QFile::remove(output);
    return server.timeOf(address);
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

QByteArray listed(const QList<double> &values, int decimals = 3)
{
    QByteArray text;
    for (const double value : values)
        text += (text.isEmpty() ? "" : " ") + QByteArray::number(value, 'f', decimals);
    return text;
}

const char *verdict(bool passed)
{
    return passed ? "PASS" : "FAIL";
}

// That many cuts, spread evenly over the file.
QString cutsOf(qint64 size, int count)
{
    QStringList cuts;
    for (int i = 1; i <= count; ++i)
        cuts.append(QString::number(size * i / (count + 1)));
    return cuts.join(u',');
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
        return fetch(arguments.value(2), arguments.value(3).toLongLong(), arguments.value(4).toInt(),
                     arguments.value(5) == u"listening");

    const QString self = app.applicationFilePath();
    Server server(self);
    QTemporaryDir dir;
    const QString curlOutput = dir.filePath(QStringLiteral("curl.mp4"));

    // Each manager run is compared with a curl run right before it, so that a slower moment of the machine,
    // or the write-back of the files before, weighs on both. A round keeps the fastest of a few such pairs for
    // each side: another program on the machine only ever slows a run down, so the fastest is the closest to
    // each one's own pace.
    QList<double> ratios, listeningRatios, curlRates, managerRates, listeningRates;
    Measured managerBest{true, std::numeric_limits<qint64>::max(), 0, 0, 0};
    double largePeak = 0;
    // Warm the page cache and the server up.
    runCurl(server, server.address(largeSize), largeSize, curlOutput);
    for (int round = 0; round < rounds; ++round) {
        constexpr qint64 unmeasured = std::numeric_limits<qint64>::max();
        qint64 curlMs = unmeasured, aloneMs = unmeasured, curlBeforeListening = unmeasured,
               listeningMs = unmeasured;
        for (int attempt = 0; attempt < attemptsPerRound; ++attempt) {
            curlMs = std::min(curlMs, runCurl(server, server.address(largeSize), largeSize, curlOutput));
            const Measured alone = runManager(self, server, server.address(largeSize), largeSize);
            curlBeforeListening =
                std::min(curlBeforeListening, runCurl(server, server.address(largeSize), largeSize, curlOutput));
            const Measured listening = runManager(self, server, server.address(largeSize), largeSize, 1, true);
            if (!alone.ok || !listening.ok)
                qFatal("the manager's download failed");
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
        smallPeak = std::max(smallPeak, runManager(self, server, server.address(smallSize), smallSize).peakMb);
    const Measured many = runManager(self, server, server.base() + QStringLiteral("/%1").arg(manyPartSize),
                                     manyPartSize, manyParts);
    if (!many.ok)
        qFatal("the manager's download of many parts failed");

    // Through cuts: wget resumes at once after each, as the manager does while bytes flow.
    QList<double> cutRatios, wgetCutSeconds, managerCutSeconds;
    QList<double> wgetAttempts;
    for (int round = 0; round < cutRounds; ++round) {
        int attempts = 0;
        const qint64 wgetMs =
            runWgetLoop(server, server.address(largeSize, cutsOf(largeSize, 3)), largeSize, curlOutput, attempts);
        wgetAttempts.append(attempts);
        const Measured manager = runManager(self, server, server.address(largeSize, cutsOf(largeSize, 3)), largeSize);
        if (!manager.ok) {
            managerCutSeconds.append(-1);
            cutRatios.append(std::numeric_limits<double>::infinity());
            wgetCutSeconds.append(wgetMs / 1000.0);
            continue;
        }
        wgetCutSeconds.append(wgetMs / 1000.0);
        managerCutSeconds.append(manager.ms / 1000.0);
        cutRatios.append(double(manager.ms) / double(std::max<qint64>(wgetMs, 1)));
    }
    QList<double> fiveCutSeconds;
    int fiveCutFailures = 0;
    for (int round = 0; round < cutRounds; ++round) {
        const Measured manager = runManager(self, server, server.address(largeSize, cutsOf(largeSize, 5)), largeSize);
        if (manager.ok)
            fiveCutSeconds.append(manager.ms / 1000.0);
        else
            ++fiveCutFailures;
    }

    std::printf("Times as the server sees them, from a download's first request to its last byte.\n");
    std::printf("200 MB over loopback, %d rounds of the fastest of %d: curl %s MB/s; manager %s MB/s; with a page's "
                "controller listening %s MB/s\n",
                rounds, attemptsPerRound, listed(curlRates).constData(), listed(managerRates).constData(),
                listed(listeningRates).constData());
    const auto fast = [](const QList<double> &values) {
        return *std::min_element(values.cbegin(), values.cend()) >= throughputFloor && median(values) >= medianFloor;
    };
    const bool aloneFast = fast(ratios);
    const bool listeningFast = fast(listeningRatios);
    std::printf("curl's time / the manager's: %s (lowest %.3f, median %.3f); goal >= %.2f every round, >= %.2f "
                "median: %s\n",
                listed(ratios).constData(), *std::min_element(ratios.cbegin(), ratios.cend()), median(ratios),
                throughputFloor, medianFloor, verdict(aloneFast));
    std::printf("the same with a page's controller listening: %s (lowest %.3f, median %.3f); goal the same: %s\n",
                listed(listeningRatios).constData(),
                *std::min_element(listeningRatios.cbegin(), listeningRatios.cend()), median(listeningRatios),
                verdict(listeningFast));
    const bool flat = largePeak - smallPeak <= allowedGrowthMb;
    std::printf("manager peak resident memory: %.1f MB for 20 MB, %.1f MB for 200 MB; goal growth <= %.0f MB: %s\n",
                smallPeak, largePeak, allowedGrowthMb, verdict(flat));
    const double manyFigure = double(many.taskFileBytes) / double(manyPartSize * manyParts);
    const double oneFigure = double(managerBest.taskFileBytes) / double(largeSize);
    const bool fewWrites = manyFigure <= taskFileLimit;
    std::printf("task-file bytes written per media byte: %.4f for %d parts of %lld KB (%d rewrites, %lld bytes in "
                "%lld ms); goal <= %.2f: %s; %.6f for one part of 200 MB (%d rewrites)\n",
                manyFigure, manyParts, manyPartSize / 1000, many.rewrites, many.taskFileBytes, many.ms,
                taskFileLimit, verdict(fewWrites), oneFigure, managerBest.rewrites);
    const bool throughCuts = std::all_of(cutRatios.cbegin(), cutRatios.cend(),
                                         [](double ratio) { return ratio <= cutRatioLimit; });
    std::printf("200 MB through 3 connection cuts, %d rounds: wget -c %s s (%s starts), manager %s s; the manager's "
                "time / wget's %s; goal <= %.1f every round: %s\n",
                cutRounds, listed(wgetCutSeconds, 2).constData(), listed(wgetAttempts, 0).constData(),
                listed(managerCutSeconds, 2).constData(), listed(cutRatios, 2).constData(), cutRatioLimit,
                verdict(throughCuts));
    const bool neverFails = fiveCutFailures == 0;
    std::printf("200 MB through 5 connection cuts, %d rounds: manager %s s, %d failed; goal never fails while bytes "
                "flow: %s\n",
                cutRounds, listed(fiveCutSeconds, 2).constData(), fiveCutFailures, verdict(neverFails));

    const bool passed = aloneFast && listeningFast && flat && fewWrites && throughCuts && neverFails;
    std::printf("%s\n", verdict(passed));
    return passed ? 0 : 1;
}
