#pragma once

#include "core/platform/url_launcher.h"

// The desktop's handler through QDesktopServices.
class DesktopUrlLauncher final : public UrlLauncher
{
    Q_OBJECT

public:
    using UrlLauncher::UrlLauncher;

    QCoro::Task<bool> launch(QUrl url) override;
};
