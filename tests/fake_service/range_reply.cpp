/*
 * Serves fixed content with HTTP byte ranges. serveRanged stores the content in a route, whose
 * handler calls rangedReply for each request; that has parseRange sort the Range header into one
 * of three outcomes and builds the 200, 206 or 416 reply from it.
 */
#include "fake_service/range_reply.h"

#include <QRegularExpression>
#include <optional>

namespace {
// Both ends are inclusive and count from 0, as in the header, so the length is last - first + 1.
struct ByteRange
{
    qint64 first = 0;
    qint64 last = 0;
};

enum class RangeOutcome { Whole, Partial, Unsatisfiable };

// range is written for Partial alone; with the other outcomes it keeps its old value and must not
// be used.
RangeOutcome parseRange(const QByteArray &header, qint64 size, ByteRange &range)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*bytes\\s*=\\s*(\\d*)\\s*-\\s*(\\d*)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header));
    if (header.isEmpty() || !match.hasMatch())
        return RangeOutcome::Whole;
    const QString firstText = match.captured(1);
    const QString lastText = match.captured(2);
    if (firstText.isEmpty() && lastText.isEmpty())
        return RangeOutcome::Whole;
    bool ok = true;
    if (firstText.isEmpty()) {
        // A suffix: the last n bytes.
        const qint64 suffix = lastText.toLongLong(&ok);
        if (!ok)
            return RangeOutcome::Whole;
        if (suffix == 0 || size == 0)
            return RangeOutcome::Unsatisfiable;
        // For 100 bytes, "bytes=-30" gives 70 to 99, and "bytes=-500" is cut to 0 to 99.
        range = {std::max<qint64>(0, size - suffix), size - 1};
        return RangeOutcome::Partial;
    }
    const qint64 first = firstText.toLongLong(&ok);
    if (!ok)
        return RangeOutcome::Whole;
    qint64 last = size - 1;
    if (!lastText.isEmpty()) {
        last = lastText.toLongLong(&ok);
        if (!ok || last < first)
            return RangeOutcome::Whole;
    }
    // Empty content ends here for "bytes=0-", since 0 >= 0.
    if (first >= size)
        return RangeOutcome::Unsatisfiable;
    // An end past the content is cut: "bytes=90-200" of 100 bytes becomes 90 to 99.
    range = {first, std::min(last, size - 1)};
    return RangeOutcome::Partial;
}
} // namespace

FakeReply rangedReply(const FakeRequest &request, const QByteArray &content, const QByteArray &contentType)
{
    const qint64 size = content.size();
    ByteRange range;
    FakeReply reply;
    switch (parseRange(request.header("Range"), size, range)) {
    case RangeOutcome::Whole:
        reply = FakeReply::raw(content, 200, contentType);
        break;
    case RangeOutcome::Partial:
        // For 90 to 99 this takes 10 bytes from offset 90, announced as "bytes 90-99/100".
        reply = FakeReply::raw(content.mid(range.first, range.last - range.first + 1), 206, contentType);
        reply.withHeader("Content-Range", "bytes " + QByteArray::number(range.first) + '-' +
                                              QByteArray::number(range.last) + '/' + QByteArray::number(size));
        break;
    case RangeOutcome::Unsatisfiable:
        reply = FakeReply::raw({}, 416, {});
        reply.withHeader("Content-Range", "bytes */" + QByteArray::number(size));
        break;
    }
    reply.withHeader("Accept-Ranges", "bytes");
    return reply;
}

void serveRanged(FakeService &service, const QString &path, QByteArray content, QByteArray contentType)
{
    service.route(path, [content = std::move(content), contentType = std::move(contentType)](const FakeRequest &request) {
        return rangedReply(request, content, contentType);
    });
}
