#pragma once

#include "core/platform/clipboard.h"

// The desktop's clipboard through QGuiApplication.
class DesktopClipboard final : public Clipboard
{
    Q_OBJECT

public:
    using Clipboard::Clipboard;

    QCoro::Task<> setText(QString text) override;
};
