#include "core/download/download_part_downloader.h"

#include "core/common/detached_task.h"
#include "core/download/download_exception.h"
#include "core/download/download_repository.h"
#include "core/download/format_bytes.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace {

// A part gets the first attempt and three more.
constexpr int maxRetries = 3;

// The allocation unit of common volumes (NTFS, ext4, tmpfs).
constexpr qint64 volumeBlockBytes = 4096;

qint64 fileLength(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

// Drops bytes that cannot be continued. Were they kept, new bytes would land behind them, so a failure to
// delete fails the attempt.
void discard(const DownloadStorage &storage, const QString &path)
{
    if (!storage.deleteFile(path))
        throw DownloadException(QStringLiteral("文件写入失败：无法删除 ") + QDir::toNativeSeparators(path),
                                DownloadErrorKind::disk);
}

DownloadException httpFailure(int status)
{
    return DownloadException(QStringLiteral("下载失败（HTTP %1）").arg(status), DownloadErrorKind::http);
}

std::optional<DownloadErrorKind> downloadKindOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DownloadException &failure) {
        return failure.kind();
    } catch (...) {
    }
    return std::nullopt;
}

// Lends the connection to the control while an attempt uses it, so that a stop can abort it; on every way
// out of the attempt it is aborted and taken back.
class LentConnection
{
public:
    LentConnection(DownloadTaskControl &control, DownloadConnection &connection)
        : m_control(control), m_connection(connection)
    {
        control.connection = &connection;
    }
    ~LentConnection()
    {
        m_connection.abort();
        if (m_control.connection == &m_connection)
            m_control.connection = nullptr;
    }
    LentConnection(const LentConnection &) = delete;
    LentConnection &operator=(const LentConnection &) = delete;

private:
    DownloadTaskControl &m_control;
    DownloadConnection &m_connection;
};

// Writes all of a chunk: a file on a filling disk takes part of it and only refuses the rest, and that refusal
// is what names the cause.
qint64 writeAll(QFile &file, QByteArrayView chunk)
{
    qint64 written = 0;
    while (written < chunk.size()) {
        const qint64 step = file.write(chunk.data() + written, chunk.size() - written);
        if (step <= 0)
            break;
        written += step;
    }
    return written;
}

} // namespace

DownloadPartDownloader::DownloadPartDownloader(DownloadRepository &repository, DownloadTransport &transport,
                                               const Clock &clock, DownloadTimings timings, DownloadLimits limits,
                                               Refresh refresh, QObject *parent)
    : QObject(parent),
      m_repository(repository),
      m_transport(transport),
      m_clock(clock),
      m_timings(timings),
      m_limits(std::move(limits)),
      m_refresh(std::move(refresh))
{
}

void DownloadPartDownloader::requireSpace(const DownloadPartTask &part, qint64 needed, qint64 freed) const
{
    if (needed <= 0 || !m_limits.freeSpace)
        return;
    const std::optional<qint64> free = m_limits.freeSpace(QFileInfo(part.tempFilePath).absolutePath());
    if (!free || *free + freed >= needed)
        return;
    throw DownloadException(QStringLiteral("磁盘空间不足：还需 %1，可用 %2，请清理后重试")
                                .arg(formatBytes(needed), formatBytes(*free + freed)),
                            DownloadErrorKind::disk);
}

QCoro::Task<bool> DownloadPartDownloader::downloadPartLoop(QString taskId, int part,
                                                           std::shared_ptr<DownloadTaskControl> control)
{
    QPointer<DownloadPartDownloader> self(this);
    const DownloadHeaders headers = DownloadTransport::mediaHeaders();
    int retries = 0;
    bool refreshed = false;
    const auto bytesOnDisk = [this, &taskId, part] {
        const std::optional<DownloadTask> task = m_repository.task(taskId);
        const DownloadPartTask *record = task ? task->findPart(part) : nullptr;
        return record ? fileLength(record->tempFilePath) : 0;
    };
    // The most the temporary file ever held in this loop: an attempt counts as delivering only beyond it, so
    // a server that starts the part over each time cannot keep the loop going.
    qint64 reached = bytesOnDisk();
    for (;;) {
        if (control->cancelled)
            throw DownloadCancelledException();
        control->throwIfRecordFailed();

        bool complete = false;
        std::exception_ptr error;
        try {
            complete = co_await downloadPartAttempt(taskId, part, headers, control);
        } catch (...) {
            error = std::current_exception();
        }
        if (!self)
            throw DownloadCancelledException();

        // A connection that broke off after it delivered bytes resumes at once from their end, as curl and wget
        // do: only attempts that bring nothing count towards the four and wait.
        const qint64 now = bytesOnDisk();
        const bool delivered = now > reached;
        reached = std::max(reached, now);

        if (!error) {
            if (complete)
                co_return true;
            if (delivered)
                continue;
            if (retries >= maxRetries)
                throw DownloadException(QStringLiteral("下载中断且自动重试次数已用完，请手动重试"),
                                        DownloadErrorKind::network);
        } else {
            const std::optional<DownloadErrorKind> kind = downloadKindOf(error);
            if (!kind)
                std::rethrow_exception(error);
            if (control->cancelled)
                throw DownloadCancelledException();
            if ((*kind == DownloadErrorKind::auth || *kind == DownloadErrorKind::notFound) && !refreshed) {
                refreshed = true;
                bool changed = false;
                if (m_refresh)
                    changed = co_await unlessStopped(m_refresh(taskId, control), control);
                if (!self)
                    throw DownloadCancelledException();
                if (changed)
                    continue;
            }
            if (*kind != DownloadErrorKind::network && *kind != DownloadErrorKind::timeout)
                std::rethrow_exception(error);
            if (delivered)
                continue;
            if (retries >= maxRetries)
                std::rethrow_exception(error);
        }
        ++retries;
        // Cut short by a stop, which would otherwise show only once the wait is over.
        co_await unlessStopped(QCoro::sleepFor(m_timings.retryDelay * (1 << retries)), control);
        if (!self)
            throw DownloadCancelledException();
    }
}

QCoro::Task<bool> DownloadPartDownloader::downloadPartAttempt(QString taskId, int partNumber,
                                                              DownloadHeaders headers,
                                                              std::shared_ptr<DownloadTaskControl> control)
{
    QPointer<DownloadPartDownloader> self(this);
    const std::optional<DownloadTask> task = m_repository.task(taskId);
    const DownloadPartTask *found = task ? task->findPart(partNumber) : nullptr;
    if (!found)
        throw DownloadCancelledException();
    const DownloadPartTask part = *found;
    if (part.status == DownloadStatus::completed)
        co_return true;
    if (m_repository.storage().finishedFileInPlace(part)) {
        const qint64 length = QFileInfo(part.filePath).size();
        recordBehind(m_repository.updatePartProgress(taskId, partNumber, length, length), control);
        co_return true;
    }

    qint64 existing = fileLength(part.tempFilePath);
    if (part.totalBytes >= 1 && existing == part.totalBytes)
        co_return true;
    // More bytes than the file has cannot be the file.
    if (part.totalBytes >= 1 && existing > part.totalBytes) {
        discard(m_repository.storage(), part.tempFilePath);
        existing = 0;
    }

    for (;;) {
        const QUrl address(part.sourceUrl);
        // A server that does not answer holds up no stop: the connection is closed behind it when it comes.
        const std::unique_ptr<DownloadConnection> connection =
            co_await unlessStopped(m_transport.connect(address, headers, existing), control);
        if (!self)
            throw DownloadCancelledException();
        const LentConnection lent(*control, *connection);
        if (control->cancelled)
            throw DownloadCancelledException();

        qint64 offset = 0;
        const int status = connection->statusCode();
        if (status == 200) {
            // The range was ignored: the bytes on disk go, once the whole file is known to fit.
        } else if (status == 206) {
            const std::optional<ContentRange> range = connection->contentRange();
            if (existing > 0) {
                // The record's total lags the file by up to one write of the task file: where it is not known
                // yet, the bytes on disk are continued all the same.
                const bool sameTotal = part.totalBytes >= 1 ? range && range->total == part.totalBytes
                                                            : range && range->total > existing;
                const bool continues = range && range->first == existing && range->total >= 1 && sameTotal;
                if (!continues) {
                    // Bytes from elsewhere in the file, or from another file, never follow those on disk:
                    // the part starts over at once.
                    discard(m_repository.storage(), part.tempFilePath);
                    existing = 0;
                    recordBehind(m_repository.updatePartProgress(taskId, partNumber, 0, part.totalBytes), control);
                    continue;
                }
                offset = existing;
            } else if (range && range->first != 0) {
                throw httpFailure(status);
            }
        } else if (status == 403) {
            throw DownloadException(QStringLiteral("媒体地址访问被拒绝（403），请稍后重试"), DownloadErrorKind::auth);
        } else if (status == 404) {
            throw DownloadException(QStringLiteral("播放地址已失效（404），请重新获取后重试"),
                                    DownloadErrorKind::notFound);
        } else if (status == 416) {
            std::optional<qint64> total = parseUnsatisfiedRange(connection->header(QByteArrayLiteral("content-range")));
            if (!total)
                total = connection->contentRangeTotal();
            const qint64 known = std::max<qint64>(0, total.value_or(0));
            if (known >= 1 && existing == known) {
                recordBehind(m_repository.updatePartProgress(taskId, partNumber, existing, known), control);
                co_return true;
            }
            discard(m_repository.storage(), part.tempFilePath);
            recordBehind(m_repository.updatePartProgress(taskId, partNumber, 0, known), control);
            co_return false;
        } else {
            throw httpFailure(status);
        }

        qint64 expected = part.totalBytes;
        const std::optional<qint64> rangeTotal = connection->contentRangeTotal();
        if (rangeTotal && *rangeTotal > 0)
            expected = *rangeTotal;
        else if (connection->contentLength() >= 0)
            expected = connection->contentLength() + offset;

        const bool startsOver = status == 200 && existing > 0;
        requireSpace(part, expected - offset, startsOver ? existing : 0);
        if (status == 200) {
            if (startsOver)
                discard(m_repository.storage(), part.tempFilePath);
            recordBehind(m_repository.updatePartProgress(taskId, partNumber, 0, connection->contentLength()), control);
        }

        const Body body = co_await appendPartBody(taskId, part, *connection, offset, expected, control);
        if (!self || control->cancelled)
            throw DownloadCancelledException();
        if (expected < 1)
            co_return !body.interrupted; // an unannounced length ends with the body, unless it broke off
        if (body.length == expected)
            co_return true;
        if (body.length > expected) {
            discard(m_repository.storage(), part.tempFilePath);
            recordBehind(m_repository.updatePartProgress(taskId, partNumber, 0, expected), control);
        }
        co_return false;
    }
}

QCoro::Task<DownloadPartDownloader::Body>
DownloadPartDownloader::appendPartBody(QString taskId, DownloadPartTask part, DownloadConnection &connection,
                                       qint64 offset, qint64 totalBytes,
                                       std::shared_ptr<DownloadTaskControl> control)
{
    QPointer<DownloadPartDownloader> self(this);
    QDir().mkpath(QFileInfo(part.tempFilePath).absolutePath());
    QFile file(part.tempFilePath);
    // Unbuffered: each chunk goes from the connection's buffer straight to the file.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered
        | (offset > 0 ? QIODevice::Append : QIODevice::Truncate);
    if (!file.open(mode))
        throw DownloadException(QStringLiteral("文件写入失败：") + file.errorString(), DownloadErrorKind::disk);

    qint64 received = offset;
    qint64 recordedBytes = offset;
    qint64 sampledBytes = offset;
    double speed = 0;
    qint64 sampleTime = m_clock.nowMsecsSinceEpoch();
    qint64 recordTime = sampleTime;
    const qint64 sampleInterval = m_timings.speedSampleInterval.count();
    const qint64 recordInterval = m_timings.progressInterval.count();
    // Records are not waited for: the store merges their writes, so the disk never holds up the body.
    bool interrupted = false;
    std::exception_ptr error;

    // Without a length nothing says in advance whether the body fits: it may take what the volume has free
    // beyond a reserve, asked for again whenever that is used up. Where the free space cannot be told, only
    // the cap and the disk itself stop it.
    const QString folder = QFileInfo(part.tempFilePath).absolutePath();
    std::optional<qint64> reserve;
    if (totalBytes < 1 && m_limits.freeSpace) {
        const std::optional<qint64> size = m_limits.volumeSize ? m_limits.volumeSize(folder) : std::nullopt;
        reserve = std::min(m_limits.maxReserve, size ? *size / 100 : m_limits.maxReserve);
    }
    std::optional<qint64> budget;
    const auto fits = [&](qint64 bytes) {
        if (!reserve)
            return true;
        if (!budget || *budget < bytes) {
            const std::optional<qint64> free = m_limits.freeSpace(folder);
            if (!free) {
                reserve.reset();
                return true;
            }
            // The volume gives the file whole blocks, so its last one may take up to a block beyond its bytes.
            budget = *free - *reserve - volumeBlockBytes;
        }
        return *budget >= bytes;
    };

    try {
        for (;;) {
            std::optional<QByteArrayView> chunk;
            try {
                chunk = co_await connection.next();
            } catch (const DownloadStreamError &) {
                interrupted = true; // dropped, or aborted by a stop
            }
            if (!self || control->cancelled)
                throw DownloadCancelledException();
            if (interrupted || !chunk)
                break;
            control->throwIfRecordFailed();
            if (totalBytes < 1 && received + chunk->size() > m_limits.unknownLengthCap) {
                throw DownloadException(QStringLiteral("文件大小未知且已超过 %1，已停止下载")
                                            .arg(formatBytes(m_limits.unknownLengthCap)),
                                        DownloadErrorKind::disk);
            }

            if (!fits(chunk->size()))
                throw DownloadException(QStringLiteral("磁盘写入失败：磁盘空间不足"), DownloadErrorKind::disk);
            const qint64 written = writeAll(file, *chunk);
            received += written;
            if (budget)
                *budget -= written;
            if (written != chunk->size()) {
                const DiskSpace::WriteFailure failure = DiskSpace::explainWriteFailure(
                    file.error(), file.errorString(), QFileInfo(part.tempFilePath).absolutePath(),
                    chunk->size() - written, m_limits.freeSpace);
                const QString prefix = written > 0 || failure.full ? QStringLiteral("磁盘写入失败：")
                                                                   : QStringLiteral("文件写入失败：");
                throw DownloadException(prefix + failure.cause, DownloadErrorKind::disk);
            }
            const qint64 now = m_clock.nowMsecsSinceEpoch();

            const qint64 sinceSample = now - sampleTime;
            if (sinceSample < 0) {
                // The clock went back: start a new sample.
                sampleTime = now;
                sampledBytes = received;
            } else if (sinceSample >= sampleInterval) {
                const double seconds = double(std::max<qint64>(1, sinceSample)) / 1000.0;
                const double sample = double(received - sampledBytes) / seconds;
                speed = speed == 0 ? sample : 0.7 * speed + 0.3 * sample;
                sampleTime = now;
                sampledBytes = received;
            }

            const qint64 sinceRecord = now - recordTime;
            if (received - recordedBytes >= m_timings.progressBytes || sinceRecord >= recordInterval
                || sinceRecord < 0) {
                recordBehind(m_repository.updatePartProgress(taskId, part.part, received, totalBytes, speed),
                             control);
                recordTime = now;
                recordedBytes = received;
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    file.close();
    if (!self)
        throw DownloadCancelledException();

    // Also after a failure, so that the record shows every byte the file keeps.
    recordBehind(m_repository.updatePartProgress(taskId, part.part, received, totalBytes, 0), control);
    if (error)
        std::rethrow_exception(error);
    co_return Body{fileLength(part.tempFilePath), interrupted};
}
