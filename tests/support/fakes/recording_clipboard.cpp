/*
 * Throws before the append, so texts holds only accepted writes.
 */
#include "support/fakes/recording_clipboard.h"

QCoro::Task<> RecordingClipboard::setText(QString text)
{
    if (fail)
        throw ClipboardError(QStringLiteral("无法使用剪贴板"));
    texts.append(text);
    co_return;
}
