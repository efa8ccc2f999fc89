#pragma once

#include "core/platform/clipboard.h"

#include <QStringList>

// Records every text put on the clipboard; can be made to fail, as a program without a clipboard does.
class RecordingClipboard final : public Clipboard
{
    Q_OBJECT

public:
    using Clipboard::Clipboard;

    QCoro::Task<> setText(QString text) override;

    bool fail = false;
    // Every text written, oldest first; the last is what the clipboard holds.
    QStringList texts;
};
