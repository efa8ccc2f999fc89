/*
 * Collects playback log lines through a sink that captures this object, so the destructor must
 * replace it before m_lines goes.
 */
#include "support/playback_log_recorder.h"

#include "core/media/playback_log.h"

PlaybackLogRecorder::PlaybackLogRecorder()
{
    PlaybackLog::setSink([this](const QString &line) { m_lines.append(line); });
}

PlaybackLogRecorder::~PlaybackLogRecorder()
{
    PlaybackLog::setSink({});
}

QStringList PlaybackLogRecorder::take()
{
    QStringList taken;
    taken.swap(m_lines);
    return taken;
}
