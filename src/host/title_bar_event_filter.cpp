/*
 * Reapplies the title bar theme to one window whenever Windows announces a colour change.
 */
#include "title_bar_event_filter.h"

#include "host/windows/title_bar_theme.h"

#include <QByteArray>

TitleBarEventFilter::TitleBarEventFilter(HWND window)
    : window(window)
{
}

bool TitleBarEventFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const auto *msg = static_cast<const MSG *>(message);
    // Messages of the application's other windows pass through here too, hence the handle
    // comparison.
    if (msg->hwnd == window && msg->message == WM_DWMCOLORIZATIONCOLORCHANGED)
        KelvuWindows::applySystemTitleBarTheme(window);
    return false;
}
