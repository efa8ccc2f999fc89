#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace KelvuWindows {

// The user's "AppsUseLightTheme" value, or nothing when it cannot be read.
std::optional<std::uint32_t> readAppsUseLightTheme();

// Gives the window a dark or light title bar after the user's app theme; when the theme cannot be read the
// title bar is left as it is. Apply once the window exists and again on WM_DWMCOLORIZATIONCOLORCHANGED.
void applySystemTitleBarTheme(HWND window);

} // namespace KelvuWindows
