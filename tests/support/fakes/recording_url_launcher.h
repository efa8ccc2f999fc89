#pragma once

#include "core/platform/url_launcher.h"

#include <QList>

// Records every address it is asked to open; can be made to refuse or to fail.
class RecordingUrlLauncher final : public UrlLauncher
{
    Q_OBJECT

public:
    using UrlLauncher::UrlLauncher;

    QCoro::Task<bool> launch(QUrl url) override;

    bool refuse = false;
    bool fail = false; // throws instead of answering
    QList<QUrl> launched;
};
