#pragma once

class QQuickWindow;

// The application's main window: the focused top-level Qt Quick window, else the first shown one, else the
// first one at all; null before the root view exists.
QQuickWindow *applicationWindow();
