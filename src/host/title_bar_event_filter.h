#pragma once

#include <QAbstractNativeEventFilter>

#include <windows.h>

// Keeps the main window's title bar dark or light after the user's app theme when the system's colours
// change. The message goes on to Qt, which follows the change in its own way.
class TitleBarEventFilter : public QAbstractNativeEventFilter
{
public:
    explicit TitleBarEventFilter(HWND window);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    HWND window;
};
