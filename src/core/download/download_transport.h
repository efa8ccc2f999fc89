#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QUrl>
#include <memory>
#include <optional>

using DownloadHeaders = QList<QPair<QByteArray, QByteArray>>;

// The byte range a 206 answer announces; -1 for a position or total that is not given ("*").
struct ContentRange
{
    qint64 first = -1;
    qint64 last = -1;
    qint64 total = -1;

    bool operator==(const ContentRange &) const = default;
};

// Reads "bytes <first>-<last>/<total or *>" from a Content-Range value; none when it holds no such range.
std::optional<ContentRange> parseContentRange(QByteArrayView value);

// Reads the total of "bytes */<total>", the form a 416 answer carries; none for any other value.
std::optional<qint64> parseUnsatisfiedRange(QByteArrayView value);

// One open response of a media GET.
//
// The body is pulled: each next() resumes with the following chunk as a view into the connection's own
// buffer (valid until the next call, so it can go straight to an open file without a copy) or with none at
// the end of the body. abort() from anywhere ends a pending or later next() with DownloadStreamError.
class DownloadConnection
{
public:
    virtual ~DownloadConnection() = default;

    virtual int statusCode() const = 0;
    // -1 when the answer announces no length.
    virtual qint64 contentLength() const = 0;
    virtual std::optional<ContentRange> contentRange() const = 0;
    std::optional<qint64> contentRangeTotal() const
    {
        const std::optional<ContentRange> range = contentRange();
        return range ? std::optional<qint64>(range->total) : std::nullopt;
    }
    // A header of the answer as received, empty when absent; the name is matched without case.
    virtual QByteArray header(const QByteArray &name) const = 0;

    // Throws DownloadStreamError when the connection drops or is aborted, and DownloadException (timeout)
    // when no byte arrived within the silence limit. Call it from one coroutine at a time; destroy the
    // connection only while no next() is pending.
    virtual QCoro::Task<std::optional<QByteArrayView>> next() = 0;
    // Never fails; a second call does nothing.
    virtual void abort() = 0;
};

// Opens one GET of a media file from a byte offset and hands back the answered connection, whatever its
// status. Fails only with DownloadException.
class DownloadTransport
{
public:
    virtual ~DownloadTransport() = default;

    virtual QCoro::Task<std::unique_ptr<DownloadConnection>> connect(QUrl uri, DownloadHeaders headers,
                                                                     qint64 offset) = 0;

    // What every media request sends besides: the client's user agent and the API host's root as referer.
    static DownloadHeaders mediaHeaders();
};
