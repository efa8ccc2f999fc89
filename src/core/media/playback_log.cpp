/*
 * Adds the prefix to each message and passes the line to the installed sink, or to the debug
 * console when there is none.
 */
#include "core/media/playback_log.h"

#include <QDebug>

namespace {
PlaybackLog::Sink &sink()
{
    // Built on first use, so a call during static initialization still finds a valid, empty sink.
    static PlaybackLog::Sink current;
    return current;
}
} // namespace

void PlaybackLog::d(const QString &message)
{
    const QString line = QStringLiteral("KelvuPlayback: ") + message;
    if (sink())
        sink()(line);
    else
        qDebug().noquote() << line;
}

void PlaybackLog::setSink(Sink replacement)
{
    sink() = std::move(replacement);
}

QString PlaybackLog::durationText(std::chrono::microseconds duration)
{
    const bool negative = duration.count() < 0;
    // Splitting the magnitude keeps minus signs out of the fields: -65250000 gives
    // "-0:01:05.250000".
    const qint64 total = negative ? -duration.count() : duration.count();
    const qint64 micros = total % 1000000;
    const qint64 seconds = total / 1000000;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(micros, 6, 10, QLatin1Char('0'));
}
