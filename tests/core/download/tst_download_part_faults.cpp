#include "core/download/disk_space.h"
#include "core/download/download_exception.h"
#include "core/download/download_manager.h"
#include "core/download/http_client_download_transport.h"
#include "manager_fixture.h"
#include "support/await_task.h"
#include "support/media_server.h"
#include "support/refused_port.h"
#include "support/small_volume.h"
#include "support/test_main.h"
#include "support/timer_bounds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <stdexcept>

Q_DECLARE_METATYPE(QList<MediaReply>)
Q_DECLARE_METATYPE(QList<qint64>)

namespace {

using namespace std::chrono_literals;
using Form = MediaReply::ContentRangeForm;

const QString path = QStringLiteral("/v/1.mp4");
constexpr qsizetype fileSize = 600 * 1024 + 123;

// Qt may send a request a second time, unseen, when a connection closes under it, even after the whole answer
// came in (a body that ends with its connection, on a loaded machine); such a repeat is the same request.
QList<QByteArray> distinct(const QList<QByteArray> &ranges)
{
    QList<QByteArray> kept;
    for (const QByteArray &range : ranges) {
        if (kept.isEmpty() || kept.constLast() != range)
            kept.append(range);
    }
    return kept;
}

QByteArray range(qint64 offset)
{
    return offset > 0 ? "bytes=" + QByteArray::number(offset) + '-' : QByteArray();
}

// One scripted answer of the in-memory transport.
struct ScriptedAnswer
{
    int status = 200;
    qint64 contentLength = -1;
    std::optional<ContentRange> range;
    QByteArray body;
    qsizetype chunkBytes = 64 * 1024;
    bool breakOff = false; // the body ends with a dropped connection
};

// Hands out the body in slices of its own bytes, moving a manual clock on by a fixed step per slice.
class ScriptedConnection final : public DownloadConnection
{
public:
    ScriptedConnection(ScriptedAnswer answer, ManualClock *clock, qint64 msPerChunk)
        : m_answer(std::move(answer)), m_clock(clock), m_msPerChunk(msPerChunk)
    {
    }

    int statusCode() const override { return m_answer.status; }
    qint64 contentLength() const override { return m_answer.contentLength; }
    std::optional<ContentRange> contentRange() const override { return m_answer.range; }
    QByteArray header(const QByteArray &) const override { return {}; }

    QCoro::Task<std::optional<QByteArrayView>> next() override
    {
        if (m_aborted)
            throw DownloadStreamError(QStringLiteral("aborted"));
        if (m_position >= m_answer.body.size()) {
            if (m_answer.breakOff)
                throw DownloadStreamError(QStringLiteral("dropped"));
            co_return std::nullopt;
        }
        const qsizetype size = std::min(m_answer.chunkBytes, m_answer.body.size() - m_position);
        const QByteArrayView chunk(m_answer.body.constData() + m_position, size);
        m_position += size;
        if (m_clock)
            m_clock->advance(m_msPerChunk);
        co_return chunk;
    }

    void abort() override { m_aborted = true; }

private:
    ScriptedAnswer m_answer;
    ManualClock *m_clock;
    qint64 m_msPerChunk;
    qsizetype m_position = 0;
    bool m_aborted = false;
};

// Answers connects in order, the last answer standing; records offsets and when each connect came.
class ScriptedTransport final : public DownloadTransport
{
public:
    ScriptedTransport(QList<ScriptedAnswer> answers, ManualClock *clock = nullptr, qint64 msPerChunk = 0)
        : m_answers(std::move(answers)), m_clock(clock), m_msPerChunk(msPerChunk)
    {
        m_timer.start();
    }

    QCoro::Task<std::unique_ptr<DownloadConnection>> connect(QUrl, DownloadHeaders, qint64 offset) override
    {
        offsets.append(offset);
        connectedAtMs.append(m_timer.elapsed());
        const ScriptedAnswer answer = m_answers.at(std::min<qsizetype>(offsets.size() - 1, m_answers.size() - 1));
        co_return std::make_unique<ScriptedConnection>(answer, m_clock, m_msPerChunk);
    }

    QList<qint64> offsets;
    QList<qint64> connectedAtMs;

private:
    QList<ScriptedAnswer> m_answers;
    ManualClock *m_clock;
    qint64 m_msPerChunk;
    QElapsedTimer m_timer;
};

// The client's own connects over the real transport, which the media server cannot tell from Qt's unseen
// repeats.
class CountingTransport final : public DownloadTransport
{
public:
    explicit CountingTransport(const DownloadTransportSettings &settings)
        : m_transport(std::make_unique<HttpClientDownloadTransport>(settings))
    {
    }

    QCoro::Task<std::unique_ptr<DownloadConnection>> connect(QUrl uri, DownloadHeaders headers, qint64 offset) override
    {
        offsets.append(offset);
        co_return co_await m_transport->connect(std::move(uri), std::move(headers), offset);
    }

    QList<qint64> offsets;

private:
    std::unique_ptr<DownloadTransport> m_transport;
};

// Keeps every record the repository hands over, in order; writes nothing.
class RecordingTaskStore final : public DownloadTaskStore
{
public:
    explicit RecordingTaskStore(QList<DownloadTask> *records) : m_records(records) {}

    QCoro::Task<> init() override { co_return; }
    QList<DownloadTask> getAll() const override { return {}; }
    QCoro::Task<> upsert(DownloadTask task) override
    {
        m_records->append(task);
        co_return;
    }
    QCoro::Task<> remove(QString) override { co_return; }
    bool loadedCleanly() const override { return true; }

private:
    QList<DownloadTask> *m_records;
};

// Whether each connect from the first one given came after a retry's wait, twice the base and then doubled.
// The waits are coarse sleeps, and each gap lies between two readings of the clock: one more millisecond of
// rounding.
bool waitedLongerEachTime(const QList<qint64> &connectedAtMs, qsizetype first, std::chrono::milliseconds base)
{
    qint64 waitMs = 2 * base.count();
    for (qsizetype i = first; i + 1 < connectedAtMs.size(); ++i, waitMs *= 2) {
        if (connectedAtMs.at(i + 1) - connectedAtMs.at(i) < KelvuTest::earliestFiringMs(waitMs) - 1)
            return false;
    }
    return true;
}

} // namespace

class TestDownloadPartFaults : public QObject
{
    Q_OBJECT

private:
    MediaServer m_media;
    ManagerFixture m_fixture{m_media};
    const QByteArray m_source = ManagerFixture::media(fileSize, 1);

    QList<QByteArray> rangesSent(const QString &to = path) const
    {
        QList<QByteArray> ranges;
        for (const MediaRequest &request : m_media.requestsTo(to))
            ranges.append(request.header("range"));
        return ranges;
    }

    // The finished file is the source, byte for byte, and the task file says so.
    void verifyCompleted(const QString &taskId, const QByteArray &source)
    {
        QVERIFY(m_fixture.waitForStatus(taskId, DownloadStatus::completed));
        const DownloadTask task = *m_fixture.manager().findTask(QStringLiteral("1080p"), 1);
        const DownloadPartTask &part = task.parts.first();
        QCOMPARE(ManagerFixture::fileSha256(part.filePath), ManagerFixture::sha256(source));
        QVERIFY(!QFileInfo::exists(part.tempFilePath));
        const DownloadTask stored = *m_fixture.storedTask(taskId);
        QCOMPARE(int(stored.parts.first().status), int(DownloadStatus::completed));
        QCOMPARE(stored.parts.first().downloadedBytes, qint64(source.size()));
        QCOMPARE(stored.totalBytes, qint64(source.size()));
        QCOMPARE(stored.errorMessage, QString());
    }

    // The failure is recorded with its text, and every byte that arrived is still there, in place.
    void verifyFailed(const QString &taskId, const QString &message)
    {
        QVERIFY(m_fixture.waitForStatus(taskId, DownloadStatus::failed));
        const DownloadTask stored = *m_fixture.storedTask(taskId);
        QCOMPARE(stored.errorMessage, message);
        const DownloadPartTask &part = stored.parts.first();
        QCOMPARE(int(part.status), int(DownloadStatus::pending));
        QVERIFY(!QFileInfo::exists(part.filePath));
        const QByteArray kept = ManagerFixture::readFile(part.tempFilePath);
        QCOMPARE(ManagerFixture::sha256(kept), ManagerFixture::sha256(m_source.left(kept.size())));
        QCOMPARE(part.downloadedBytes, qint64(kept.size()));
    }

    // A task of one part, written as the file of an earlier run, with its files on disk (-1: none).
    DownloadTask taskOnDisk(DownloadStatus status, qint64 recordedTotal, qsizetype temporaryBytes,
                            qsizetype finishedBytes)
    {
        const QString root = m_fixture.root();
        const DownloadStorage storage([root] { return root; });
        const QString url = m_media.url(path).toString();
        DownloadTask task;
        task.taskId = DownloadTask::buildTaskId(QStringLiteral("1080p"), 1);
        task.videoId = 1;
        task.quality = QStringLiteral("1080p");
        task.status = status;
        task.createdAt = task.updatedAt = QDateTime::currentDateTime();
        DownloadPartTask part;
        part.sourceUrl = url;
        part.filePath = storage.filePathFor(1, 1, task.quality, url);
        part.tempFilePath = storage.tempFilePathFor(1, 1, task.quality, url);
        part.totalBytes = recordedTotal;
        part.status = status == DownloadStatus::failed ? DownloadStatus(DownloadStatus::pending) : status;
        task.parts = {part};
        m_fixture.writeTaskFile({task});
        const auto write = [this](const QString &to, qsizetype bytes) {
            if (bytes < 0)
                return;
            QFile file(to);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(m_source.left(bytes) + QByteArray(std::max<qsizetype>(0, bytes - fileSize), 'x'));
        };
        write(part.tempFilePath, temporaryBytes);
        write(part.filePath, finishedBytes);
        return task;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_media.start()); }

    void init()
    {
        m_media.reset();
        m_media.setFile(path, m_source);
        m_fixture.reset();
        // Only a fault row waits a limit out, and sets its own: a loaded machine holds the process for half a
        // second now and then, and a late head or chunk would be taken for a stall and asked again.
        m_fixture.settings.transport.headTimeout = 10s;
        m_fixture.settings.transport.silenceLimit = 10s;
    }

    void cleanup() { m_fixture.stop(); }

    void faults_data()
    {
        QTest::addColumn<QList<qint64>>("drops");         // where the server cuts the connection
        QTest::addColumn<QList<MediaReply>>("replies");   // one-shot answers
        QTest::addColumn<QList<QByteArray>>("ranges");    // of the requests, in order
        QTest::addColumn<QString>("failure");             // empty: the download completes
        QTest::addColumn<qsizetype>("kept");              // bytes left in the temporary file after a failure
        // The limits of the transport; only the one a row waits out is short.
        QTest::addColumn<int>("headMs");
        QTest::addColumn<int>("silenceMs");

        const qint64 cut = 200000;
        const int generous = 10000;
        const QByteArray other = ManagerFixture::media(fileSize + 5000, 2);
        const QList<qint64> none;
        const QList<MediaReply> plain;
        const QList<QByteArray> resumed{range(0), range(cut)};
        const QList<QByteArray> startedOver{range(0), range(cut), range(0)};
        QTest::newRow("dropped mid-body resumes with a range")
            << QList<qint64>{cut} << plain << resumed << QString() << qsizetype(0) << generous << generous;
        QTest::newRow("three drops, then the rest")
            << QList<qint64>{100000, 200000, 300000} << plain
            << QList<QByteArray>{range(0), range(100000), range(200000), range(300000)} << QString() << qsizetype(0)
            << generous << generous;
        QTest::newRow("range ignored starts over")
            << QList<qint64>{cut} << QList<MediaReply>{MediaReply().ignoringRange().forRange(cut)} << resumed
            << QString() << qsizetype(0) << generous << generous;
        QTest::newRow("206 without content range starts over")
            << QList<qint64>{cut} << QList<MediaReply>{MediaReply().withContentRange(Form::Omitted).forRange(cut)}
            << startedOver << QString() << qsizetype(0) << generous << generous;
        QTest::newRow("206 from the wrong start starts over")
            << QList<qint64>{cut} << QList<MediaReply>{MediaReply().withContentRange(Form::WrongStart).forRange(cut)}
            << startedOver << QString() << qsizetype(0) << generous << generous;
        QTest::newRow("206 of another total starts over")
            << QList<qint64>{cut} << QList<MediaReply>{MediaReply().withBody(other).forRange(cut)} << startedOver
            << QString() << qsizetype(0) << generous << generous;
        QTest::newRow("206 of an unknown total starts over")
            << QList<qint64>{cut}
            << QList<MediaReply>{MediaReply().withContentRange(Form::UnknownTotal).forRange(cut)} << startedOver
            << QString() << qsizetype(0) << generous << generous;
        QTest::newRow("416 short of the file starts over")
            << QList<qint64>{cut} << QList<MediaReply>{MediaReply::withStatus(416, QByteArray()).forRange(cut)}
            << startedOver << QString() << qsizetype(0) << generous << generous;
        // Each cut came after bytes: no attempt counts against the four.
        QTest::newRow("five drops after bytes, then the rest")
            << QList<qint64>{50000, 100000, 150000, 200000, 250000} << plain
            << QList<QByteArray>{range(0), range(50000), range(100000), range(150000), range(200000), range(250000)}
            << QString() << qsizetype(0) << generous << generous;
        QTest::newRow("server error fails at once")
            << none << QList<MediaReply>{MediaReply::withStatus(500, "oops")} << QList<QByteArray>{range(0)}
            << QStringLiteral("下载失败（HTTP 500）") << qsizetype(0) << generous << generous;
        QTest::newRow("slow drip within the silence limit")
            << none << QList<MediaReply>{MediaReply().dripping(8 * 1024, 50)} << QList<QByteArray>{range(0)}
            << QString() << qsizetype(0) << generous << 2000;
        QTest::newRow("silence over the limit is retried")
            << none << QList<MediaReply>{MediaReply().stallingAfter(cut)} << resumed << QString() << qsizetype(0)
            << generous << 1000;
        QTest::newRow("silence after bytes four times, then the rest")
            << none
            << QList<MediaReply>{MediaReply().stallingAfter(50000), MediaReply().stallingAfter(50000),
                                 MediaReply().stallingAfter(50000), MediaReply().stallingAfter(50000)}
            << QList<QByteArray>{range(0), range(50000), range(100000), range(150000), range(200000)} << QString()
            << qsizetype(0) << generous << 1000;
        QTest::newRow("silence before any byte four times fails")
            << none
            << QList<MediaReply>{MediaReply().stallingAfter(0), MediaReply().stallingAfter(0),
                                 MediaReply().stallingAfter(0), MediaReply().stallingAfter(0)}
            << QList<QByteArray>{range(0)} << QStringLiteral("下载超时（30 秒无数据），请检查网络后重试")
            << qsizetype(0) << generous << 1000;
        // Both requests are from the start; the first never answers.
        QTest::newRow("no head is retried")
            << none << QList<MediaReply>{MediaReply().stallingBeforeHead()} << QList<QByteArray>{range(0), range(0)}
            << QString() << qsizetype(0) << 1000 << generous;
    }
    void faults()
    {
        QFETCH(QList<qint64>, drops);
        QFETCH(QList<MediaReply>, replies);
        QFETCH(QList<QByteArray>, ranges);
        QFETCH(QString, failure);
        QFETCH(qsizetype, kept);
        QFETCH(int, headMs);
        QFETCH(int, silenceMs);
        m_fixture.settings.transport.headTimeout = std::chrono::milliseconds(headMs);
        m_fixture.settings.transport.silenceLimit = std::chrono::milliseconds(silenceMs);
        m_media.setDrops(path, drops);
        for (const MediaReply &reply : std::as_const(replies))
            m_media.enqueueReply(path, reply);
        DownloadManager &manager = m_fixture.start();
        const QString taskId = KELVU_AWAIT(manager.enqueue(m_fixture.request(1, {path})));

        if (failure.isEmpty()) {
            verifyCompleted(taskId, m_source);
        } else {
            verifyFailed(taskId, failure);
            QCOMPARE(QFileInfo(m_fixture.storedTask(taskId)->parts.first().tempFilePath).size(), qint64(kept));
        }
        QCOMPARE(distinct(rangesSent()), distinct(ranges));
    }

    void refusedPortFailsAfterTheRetries()
    {
        DownloadManager &manager = m_fixture.start();
        DownloadRequest request = m_fixture.request(1, {path});
        request.parts.first().url = QStringLiteral("http://127.0.0.1:%1/v/1.mp4").arg(KelvuTest::refusedPort());
        const QString taskId = KELVU_AWAIT(manager.enqueue(request));
        verifyFailed(taskId, QStringLiteral("网络连接失败，请检查网络后重试"));
    }

    void refreshedAddresses_data()
    {
        QTest::addColumn<int>("status");       // of the first address
        QTest::addColumn<QStringList>("found"); // what the resolver gives, call by call; "fail" throws
        QTest::addColumn<int>("newStatus");    // of the second address; 0 serves the file
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("requestsToNew");
        const QString a = QStringLiteral("/a/1.mp4");
        const QString b = QStringLiteral("/b/1.mp4");
        const QString gone = QStringLiteral("播放地址已失效（404），请重新获取后重试");
        const QString refused = QStringLiteral("媒体地址访问被拒绝（403），请稍后重试");
        QTest::newRow("403, then a new address") << 403 << QStringList{a, b} << 0 << QString() << 1;
        QTest::newRow("404, then a new address") << 404 << QStringList{a, b} << 0 << QString() << 1;
        QTest::newRow("404 at the new address too") << 404 << QStringList{a, b} << 404 << gone << 1;
        QTest::newRow("404 and the same address") << 404 << QStringList{a, a} << 0 << gone << 0;
        QTest::newRow("403 and a failing resolver") << 403 << QStringList{a, QStringLiteral("fail")} << 0 << refused
                                                    << 0;
        QTest::newRow("403 and no resolver") << 403 << QStringList() << 0 << refused << 0;
    }
    void refreshedAddresses()
    {
        QFETCH(int, status);
        QFETCH(QStringList, found);
        QFETCH(int, newStatus);
        QFETCH(QString, failure);
        QFETCH(int, requestsToNew);
        const QString a = QStringLiteral("/a/1.mp4");
        const QString b = QStringLiteral("/b/1.mp4");
        m_media.setReply(a, MediaReply::withStatus(status));
        m_media.setFile(b, m_source);
        if (newStatus)
            m_media.setReply(b, MediaReply::withStatus(newStatus));
        auto calls = std::make_shared<int>(0);
        if (!found.isEmpty()) {
            m_fixture.resolver = [this, found, calls](qint64 videoId, QString quality)
                -> QCoro::Task<QList<DownloadPartSource>> {
                const QString answer = found.value(std::min<qsizetype>((*calls)++, found.size() - 1));
                if (videoId != 1 || quality != u"1080p" || answer == u"fail")
                    throw std::runtime_error("no addresses");
                co_return QList<DownloadPartSource>{{1, m_media.url(answer).toString()}};
            };
        }
        DownloadManager &manager = m_fixture.start();
        const QString taskId = KELVU_AWAIT(manager.enqueue(m_fixture.request(1, {a})));

        if (failure.isEmpty()) {
            verifyCompleted(taskId, m_source);
            QCOMPARE(m_fixture.storedTask(taskId)->parts.first().sourceUrl, m_media.url(b).toString());
        } else {
            verifyFailed(taskId, failure);
        }
        // One refresh at the start of the run and at most one after the refusal; never a retry of a refusal.
        QVERIFY(*calls <= 2);
        QCOMPARE(m_media.requestsTo(a).size(), 1);
        QCOMPARE(m_media.requestsTo(b).size(), requestsToNew);
    }

    // A run that ended around the move of the part to its name, as the next start finds it.
    void restoredFromDisk_data()
    {
        QTest::addColumn<qsizetype>("onDisk");   // bytes of the temporary file; -1: none
        QTest::addColumn<qsizetype>("finished"); // bytes of the finished file; -1: none
        QTest::addColumn<qint64>("recordedTotal");
        QTest::addColumn<bool>("failedBefore"); // the task failed, so the user retries it
        QTest::addColumn<QList<QByteArray>>("ranges");
        const qsizetype none = -1;
        QTest::newRow("all bytes and the total: no request")
            << fileSize << none << qint64(fileSize) << false << QList<QByteArray>{};
        QTest::newRow("all bytes, total unknown: a 416 completes it")
            << fileSize << none << qint64(0) << false << QList<QByteArray>{range(fileSize)};
        QTest::newRow("more bytes than the total start over")
            << fileSize + 100 << none << qint64(fileSize) << false << QList<QByteArray>{range(0)};
        QTest::newRow("part of the bytes resume with a range")
            << qsizetype(250000) << none << qint64(fileSize) << false << QList<QByteArray>{range(250000)};
        // Killed before the record of the total was written: the bytes are the start of the same file.
        QTest::newRow("part of the bytes, total unknown: resume with a range")
            << qsizetype(250000) << none << qint64(0) << false << QList<QByteArray>{range(250000)};
        QTest::newRow("part of the bytes, total unknown, retried: resume with a range")
            << qsizetype(250000) << none << qint64(0) << true << QList<QByteArray>{range(250000)};
        QTest::newRow("moved, not recorded: no request")
            << none << fileSize << qint64(fileSize) << false << QList<QByteArray>{};
        QTest::newRow("moved, not recorded, retried: no request")
            << none << fileSize << qint64(fileSize) << true << QList<QByteArray>{};
        QTest::newRow("moved, total never recorded: no request")
            << none << fileSize << qint64(0) << false << QList<QByteArray>{};
        QTest::newRow("moved, total never recorded, retried: no request")
            << none << fileSize << qint64(0) << true << QList<QByteArray>{};
        QTest::newRow("finished file of another length: fetched again")
            << none << fileSize - 10 << qint64(fileSize) << true << QList<QByteArray>{range(0)};
    }
    void restoredFromDisk()
    {
        QFETCH(qsizetype, onDisk);
        QFETCH(qsizetype, finished);
        QFETCH(qint64, recordedTotal);
        QFETCH(bool, failedBefore);
        QFETCH(QList<QByteArray>, ranges);
        const DownloadTask task = taskOnDisk(failedBefore ? DownloadStatus::failed : DownloadStatus::downloading,
                                             recordedTotal, onDisk, finished);

        DownloadManager &manager = m_fixture.start();
        if (failedBefore)
            KELVU_AWAIT(manager.retry(task.taskId));
        verifyCompleted(task.taskId, m_source);
        QCOMPARE(rangesSent(), ranges);
    }

    // Nothing is deleted or written for a part that cannot fit; the space that starting over frees counts.
    void freeSpaceIsCheckedBeforeTheBody_data()
    {
        QTest::addColumn<qsizetype>("onDisk");
        QTest::addColumn<bool>("rangeIgnored");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<QString>("failure");
        const qint64 kept = 200000;
        QTest::newRow("a new part that fits") << qsizetype(-1) << false << qint64(fileSize) << QString();
        QTest::newRow("a new part that does not")
            << qsizetype(-1) << false << qint64(100 * 1024)
            << QStringLiteral("磁盘空间不足：还需 600.1 KB，可用 100.0 KB，请清理后重试");
        QTest::newRow("a resumed part needs only the rest")
            << qsizetype(kept) << false << qint64(fileSize - kept) << QString();
        QTest::newRow("a resumed part that does not fit keeps its bytes")
            << qsizetype(kept) << false << qint64(1000)
            << QStringLiteral("磁盘空间不足：还需 404.8 KB，可用 1000 B，请清理后重试");
        QTest::newRow("range ignored: the bytes it replaces count")
            << qsizetype(kept) << true << qint64(fileSize - kept) << QString();
        QTest::newRow("range ignored, no room: nothing deleted")
            << qsizetype(kept) << true << qint64(1000)
            << QStringLiteral("磁盘空间不足：还需 600.1 KB，可用 196.3 KB，请清理后重试");
    }
    void freeSpaceIsCheckedBeforeTheBody()
    {
        QFETCH(qsizetype, onDisk);
        QFETCH(bool, rangeIgnored);
        QFETCH(qint64, free);
        QFETCH(QString, failure);
        if (rangeIgnored)
            m_media.setReply(path, MediaReply().ignoringRange());
        auto asked = std::make_shared<QStringList>();
        m_fixture.settings.limits.freeSpace = [free, asked](const QString &folder) -> std::optional<qint64> {
            asked->append(folder);
            return free;
        };
        const DownloadTask task = taskOnDisk(DownloadStatus::downloading, fileSize, onDisk, -1);
        m_fixture.start();

        if (failure.isEmpty()) {
            verifyCompleted(task.taskId, m_source);
        } else {
            verifyFailed(task.taskId, failure);
            QCOMPARE(QFileInfo(task.parts.first().tempFilePath).size(), qint64(std::max<qsizetype>(onDisk, 0)));
            QCOMPARE(m_media.requestsTo(path).size(), 1); // a full disk is not retried
        }
        QVERIFY(!asked->isEmpty());
        QCOMPARE(QDir(asked->first()), QDir(QFileInfo(task.parts.first().filePath).absolutePath()));
    }

    void bodyOfUnknownLengthStopsAtTheCap_data()
    {
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QString>("failure");
        QTest::newRow("within the cap") << qint64(5000) << QString();
        QTest::newRow("past the cap") << qint64(3500) << QStringLiteral("文件大小未知且已超过 3.4 KB，已停止下载");
    }
    void bodyOfUnknownLengthStopsAtTheCap()
    {
        QFETCH(qint64, cap);
        QFETCH(QString, failure);
        m_fixture.settings.limits.unknownLengthCap = cap;
        ScriptedAnswer answer;
        answer.body = ManagerFixture::media(5000, 4);
        answer.chunkBytes = 1000;
        DownloadManager &manager = m_fixture.start(std::make_unique<ScriptedTransport>(QList<ScriptedAnswer>{answer}));
        const QString taskId = KELVU_AWAIT(manager.enqueue(m_fixture.request(1, {path})));
        if (failure.isEmpty()) {
            verifyCompleted(taskId, answer.body);
            return;
        }
        QVERIFY(m_fixture.waitForStatus(taskId, DownloadStatus::failed));
        const DownloadTask stored = *m_fixture.storedTask(taskId);
        QCOMPARE(stored.errorMessage, failure);
        // The bytes up to the cap stay, and the record counts them.
        const QByteArray kept = ManagerFixture::readFile(stored.parts.first().tempFilePath);
        QCOMPARE(kept, answer.body.left(3000));
        QCOMPARE(stored.parts.first().downloadedBytes, qint64(kept.size()));
    }

    // A disk that fills while the body is written; the failure names the cause.
    void fullDiskEndsTheBody_data()
    {
        QTest::addColumn<bool>("partly"); // room for part of a chunk (a tmpfs), else for nothing (/dev/full)
        QTest::newRow("no room at all") << false;
        QTest::newRow("room for part of a chunk") << true;
    }
    void fullDiskEndsTheBody()
    {
        QFETCH(bool, partly);
        const QString taskId = DownloadTask::buildTaskId(QStringLiteral("1080p"), 1);
        // No stall here: a loaded machine's late head or chunk would be taken for one and asked again.
        m_fixture.settings.transport.headTimeout = std::chrono::seconds(30);
        m_fixture.settings.transport.silenceLimit = std::chrono::seconds(30);
        std::unique_ptr<SmallVolume> volume;
        if (partly) {
            volume = std::make_unique<SmallVolume>(1024 * 1024);
            if (!volume->isMounted())
                QSKIP(qPrintable(QStringLiteral("no tmpfs may be mounted here: ") + volume->error()));
            QVERIFY(volume->fill(150 * 1024));
            m_fixture.setRoot(volume->path() + QStringLiteral("/downloads"));
            // Unannounced, and the free space cannot be told, so that no check of it stops the body first.
            m_media.setReply(path, MediaReply().withoutContentLength());
            m_fixture.settings.limits.freeSpace = [](const QString &) { return std::optional<qint64>(); };
        } else if (!QFileInfo::exists(QStringLiteral("/dev/full"))) {
            QSKIP("no /dev/full here");
        }
        auto transport = std::make_unique<CountingTransport>(m_fixture.settings.transport);
        const CountingTransport &client = *transport;
        DownloadManager &manager = m_fixture.start(std::move(transport));
        if (!partly) {
            // After the start, whose sweep would remove a part file that no task names.
            const QString root = m_fixture.root();
            const QString temporary = DownloadStorage([root] { return root; })
                                          .tempFilePathFor(1, 1, QStringLiteral("1080p"), m_media.url(path).toString());
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), temporary));
        }
        KELVU_AWAIT(manager.enqueue(m_fixture.request(1, {path})));
        if (partly) {
            verifyFailed(taskId, QStringLiteral("磁盘写入失败：磁盘空间不足"));
            QVERIFY(QFileInfo(m_fixture.storedTask(taskId)->parts.first().tempFilePath).size() > 0);
        } else {
            QVERIFY(m_fixture.waitForStatus(taskId, DownloadStatus::failed));
            QCOMPARE(m_fixture.storedTask(taskId)->errorMessage, QStringLiteral("磁盘写入失败：磁盘空间不足"));
        }
        // Asked for once: a full disk is not retried.
        QCOMPARE(client.offsets, QList<qint64>{0});
        QCOMPARE(distinct(rangesSent()), QList<QByteArray>{range(0)});
        m_fixture.stop();
    }

    // A body without a length into a small volume stops while the volume still keeps its reserve, 1 % of it
    // here, with the disk-full text; the bytes stay for a resume.
    void bodyOfUnknownLengthLeavesTheReserve()
    {
        SmallVolume volume(8 * 1024 * 1024);
        if (!volume.isMounted())
            QSKIP(qPrintable(QStringLiteral("no tmpfs may be mounted here: ") + volume.error()));
        // No stall here: a loaded machine's late chunk would be taken for one, and the resume asked for the
        // announced rest, which does not fit.
        m_fixture.settings.transport.headTimeout = std::chrono::seconds(30);
        m_fixture.settings.transport.silenceLimit = std::chrono::seconds(30);
        m_fixture.setRoot(volume.path() + QStringLiteral("/downloads"));
        m_media.setFile(path, ManagerFixture::media(12 * 1024 * 1024, 8));
        m_media.setReply(path, MediaReply().withoutContentLength());
        auto transport = std::make_unique<CountingTransport>(m_fixture.settings.transport);
        const CountingTransport &client = *transport;
        DownloadManager &manager = m_fixture.start(std::move(transport));
        const QString taskId = KELVU_AWAIT(manager.enqueue(m_fixture.request(1, {path})));
        QVERIFY(m_fixture.waitForStatus(taskId, DownloadStatus::failed));
        const DownloadTask stored = *m_fixture.storedTask(taskId);
        QCOMPARE(stored.errorMessage, QStringLiteral("磁盘写入失败：磁盘空间不足"));
        const QByteArray kept = ManagerFixture::readFile(stored.parts.first().tempFilePath);
        QVERIFY(!kept.isEmpty());
        QCOMPARE(stored.parts.first().downloadedBytes, qint64(kept.size()));
        QCOMPARE(client.offsets, QList<qint64>{0});
        QCOMPARE(distinct(rangesSent()), QList<QByteArray>{range(0)});

        const qint64 reserve = *DiskSpace::capacity(volume.path()) / 100;
        const qint64 free = *DiskSpace::available(volume.path());
        // The reserve is kept whole, also the last block of the file; above it less than a block and one of the
        // fixture's 64 KiB chunks.
        QVERIFY2(free >= reserve && free < reserve + 64 * 1024 + 4096,
                 qPrintable(QStringLiteral("%1 bytes free, reserve %2").arg(free).arg(reserve)));
    }

    void progressIsRecordedInSteps_data()
    {
        QTest::addColumn<qsizetype>("bodyBytes");
        QTest::addColumn<qsizetype>("chunkBytes");
        QTest::addColumn<qint64>("msPerChunk");
        QTest::addColumn<QList<qint64>>("recorded"); // downloaded bytes of every record while downloading
        QTest::addColumn<QList<double>>("speeds");
        // The first two records are the part taken up and the answer's length.
        QTest::newRow("every 256 KiB") << qsizetype(1024 * 1024) << qsizetype(64 * 1024) << qint64(0)
                                       << QList<qint64>{0, 0, 262144, 524288, 786432, 1048576, 1048576}
                                       << QList<double>{0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("every 500 ms") << qsizetype(160 * 1024) << qsizetype(16 * 1024) << qint64(200)
                                      << QList<qint64>{0, 0, 49152, 98304, 147456, 163840}
                                      << QList<double>{0, 0, 81920, 81920, 81920, 0};
    }
    void progressIsRecordedInSteps()
    {
        QFETCH(qsizetype, bodyBytes);
        QFETCH(qsizetype, chunkBytes);
        QFETCH(qint64, msPerChunk);
        QFETCH(QList<qint64>, recorded);
        QFETCH(QList<double>, speeds);
        ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)).toMSecsSinceEpoch());
        ScriptedAnswer answer;
        answer.contentLength = bodyBytes;
        answer.body = ManagerFixture::media(bodyBytes, 3);
        answer.chunkBytes = chunkBytes;
        QList<DownloadTask> records;
        const QList<ScriptedAnswer> answers{answer};
        DownloadManager &manager = m_fixture.start(std::make_unique<ScriptedTransport>(answers, &clock, msPerChunk),
                                                   std::make_unique<RecordingTaskStore>(&records), clock);
        KELVU_AWAIT(manager.enqueue(m_fixture.request(1, {path})));
        QVERIFY(KelvuTest::waitUntil([&] { return manager.getTasks().first().status == DownloadStatus::completed; }));

        QList<qint64> downloading;
        QList<double> speedsSeen;
        for (const DownloadTask &record : std::as_const(records)) {
            if (record.parts.first().status != DownloadStatus::downloading)
                continue;
            downloading.append(record.parts.first().downloadedBytes);
            speedsSeen.append(record.speedBytesPerSecond);
        }
        QCOMPARE(downloading, recorded);
        QCOMPARE(speedsSeen.size(), speeds.size());
        for (qsizetype i = 0; i < speeds.size(); ++i)
            QVERIFY2(qAbs(speedsSeen.at(i) - speeds.at(i)) < 0.01, qPrintable(QString::number(speedsSeen.at(i))));
        QCOMPARE(ManagerFixture::fileSha256(manager.getTasks().first().parts.first().filePath),
                 ManagerFixture::sha256(answer.body));
    }

    // A body that ends short and comes again from its start each time: the first brought bytes and is followed
    // at once; the ones after it bring nothing new, so they count and wait, longer each time.
    void retriesWaitLongerEachTime()
    {
        m_fixture.settings.timings.retryDelay = 20ms;
        ScriptedAnswer shortBody;
        shortBody.contentLength = 1000;
        shortBody.body = QByteArray(300, 'a');
        auto transport = std::make_unique<ScriptedTransport>(QList<ScriptedAnswer>{shortBody});
        ScriptedTransport &script = *transport;
        DownloadManager &manager = m_fixture.start(std::move(transport));
        const QString taskId = KELVU_AWAIT(manager.enqueue(m_fixture.request(1, {path})));
        QVERIFY(m_fixture.waitForStatus(taskId, DownloadStatus::failed));
        QCOMPARE(m_fixture.storedTask(taskId)->errorMessage, QStringLiteral("下载中断且自动重试次数已用完，请手动重试"));
        QCOMPARE(script.connectedAtMs.size(), 5);
        const QList<qint64> at = script.connectedAtMs;
        QVERIFY2(waitedLongerEachTime(at, 1, m_fixture.settings.timings.retryDelay),
                 qPrintable(QStringLiteral("%1 %2 %3 %4 %5").arg(at[0]).arg(at[1]).arg(at[2]).arg(at[3]).arg(at[4])));
    }

    // A connection cut after it delivered bytes resumes at once, however often; cuts that deliver nothing end
    // the part after the first attempt and three more, 4, 8 and 16 (here 40, 80 and 160) ms apart.
    void cutsCountOnlyWhenNothingArrived_data()
    {
        QTest::addColumn<int>("cuts");
        QTest::addColumn<bool>("bytesBeforeEachCut");
        QTest::addColumn<QString>("failure");
        QTest::newRow("five cuts after bytes") << 5 << true << QString();
        QTest::newRow("four cuts before any byte") << 4 << false
                                                   << QStringLiteral("下载中断且自动重试次数已用完，请手动重试");
    }
    void cutsCountOnlyWhenNothingArrived()
    {
        QFETCH(int, cuts);
        QFETCH(bool, bytesBeforeEachCut);
        QFETCH(QString, failure);
        // Far longer than the test may take: a wait would show.
        m_fixture.settings.timings.retryDelay = bytesBeforeEachCut ? 60s : 20ms;
        const QByteArray body = ManagerFixture::media(60000, 6);
        const qint64 total = body.size();
        QList<ScriptedAnswer> answers;
        QList<qint64> offsets;
        for (int cut = 0; cut <= cuts; ++cut) {
            const qint64 from = bytesBeforeEachCut ? total * cut / (cuts + 1) : 0;
            const qint64 to = bytesBeforeEachCut && cut < cuts ? total * (cut + 1) / (cuts + 1) : total;
            ScriptedAnswer answer;
            answer.status = from > 0 ? 206 : 200;
            answer.contentLength = total - from;
            if (from > 0)
                answer.range = ContentRange{from, total - 1, total};
            answer.body = cut < cuts && !bytesBeforeEachCut ? QByteArray() : body.mid(from, to - from);
            answer.chunkBytes = 1000;
            answer.breakOff = cut < cuts;
            answers.append(answer);
            offsets.append(from);
        }
        auto transport = std::make_unique<ScriptedTransport>(answers);
        ScriptedTransport &script = *transport;
        DownloadManager &manager = m_fixture.start(std::move(transport));
        QElapsedTimer timer;
        timer.start();
        const QString taskId = KELVU_AWAIT(manager.enqueue(m_fixture.request(1, {path})));
        if (failure.isEmpty()) {
            verifyCompleted(taskId, body);
            QCOMPARE(script.offsets, offsets);
            QCOMPARE_LT(timer.elapsed(), 30000);
            return;
        }
        QVERIFY(m_fixture.waitForStatus(taskId, DownloadStatus::failed));
        QCOMPARE(m_fixture.storedTask(taskId)->errorMessage, failure);
        const QList<qint64> at = script.connectedAtMs;
        QCOMPARE(at.size(), 4);
        QVERIFY2(waitedLongerEachTime(at, 0, m_fixture.settings.timings.retryDelay),
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(at[0]).arg(at[1]).arg(at[2]).arg(at[3])));
    }

    void bodyOfUnknownLength_data()
    {
        QTest::addColumn<bool>("breaksOff");
        QTest::addColumn<int>("connects");
        QTest::newRow("ends with the body") << false << 1;
        QTest::newRow("a body that breaks off is not complete") << true << 2;
    }
    void bodyOfUnknownLength()
    {
        QFETCH(bool, breaksOff);
        QFETCH(int, connects);
        ScriptedAnswer first;
        first.body = ManagerFixture::media(5000, 4);
        first.chunkBytes = 1000;
        first.breakOff = breaksOff;
        ScriptedAnswer second = first;
        second.breakOff = false;
        auto transport = std::make_unique<ScriptedTransport>(QList<ScriptedAnswer>{first, second});
        ScriptedTransport &script = *transport;
        DownloadManager &manager = m_fixture.start(std::move(transport));
        const QString taskId = KELVU_AWAIT(manager.enqueue(m_fixture.request(1, {path})));
        verifyCompleted(taskId, first.body);
        QCOMPARE(script.offsets.size(), connects);
    }

    // 50 connection drops at random places in 20 MB, each after bytes: no retry by hand is ever needed.
    void soakThroughFiftyDrops()
    {
        const QByteArray large = ManagerFixture::media(20 * 1000 * 1000, 5);
        m_media.setFile(path, large);
        QList<qint64> cuts;
        QRandomGenerator generator(77);
        while (cuts.size() < 50) {
            const qint64 cut = qint64(generator.bounded(quint32(large.size() - 1))) + 1;
            if (!cuts.contains(cut))
                cuts.append(cut);
        }
        m_media.setDrops(path, cuts);

        QElapsedTimer timer;
        timer.start();
        DownloadManager &manager = m_fixture.start();
        const QString taskId = KELVU_AWAIT(manager.enqueue(m_fixture.request(1, {path})));
        int retries = 0;
        while (timer.elapsed() < 30000) {
            const DownloadStatus status = manager.getTasks().first().status;
            if (status == DownloadStatus::completed)
                break;
            if (status == DownloadStatus::failed && m_fixture.storedTask(taskId)->status == DownloadStatus::failed) {
                KELVU_AWAIT(manager.retry(taskId));
                ++retries;
            }
            QTest::qWait(5);
        }
        verifyCompleted(taskId, large);
        // Every drop costs at least one more request; bytes that were in flight when the connection closed may
        // cost a second.
        QVERIFY(distinct(rangesSent()).size() >= 51);
        QCOMPARE(retries, 0);
        qInfo("20 MB through 50 drops in %lld ms, %d retries by hand", timer.elapsed(), retries);
    }
};

KELVU_TEST_MAIN(TestDownloadPartFaults)
#include "tst_download_part_faults.moc"
