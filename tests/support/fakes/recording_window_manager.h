#pragma once

#include "core/platform/window_manager.h"

#include <QList>

// Keeps a full-screen flag, records initialisations and every full-screen request; can be made to fail them.
class RecordingWindowManager final : public WindowManager
{
    Q_OBJECT

public:
    using WindowManager::WindowManager;

    QCoro::Task<> ensureInitialized() override;
    QCoro::Task<> setFullScreen(bool fullScreen) override;
    QCoro::Task<bool> isFullScreen() override;

    bool failInitialization = false;
    bool failFullScreen = false;
    int initializations = 0;
    bool fullScreen = false;
    QList<bool> fullScreenRequests;
};
