/*
 * Reads the user's light or dark app setting from the registry and passes the matching flag to the
 * window manager, afresh on every call.
 */
#include "host/windows/title_bar_theme.h"

#include "host/windows/host_decisions.h"

#include <dwmapi.h>

namespace KelvuWindows {
namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD immersiveDarkModeAttribute = 20;

} // namespace

std::optional<std::uint32_t> readAppsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    // The type filter makes a value that is not a DWORD fail like a missing one.
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER,
                                        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void applySystemTitleBarTheme(HWND window)
{
    const std::optional<bool> dark = darkTitleBarFor(readAppsUseLightTheme());
    if (!dark)
        return;
    // The attribute is read as a four-byte BOOL, so a C++ bool would have the wrong size.
    const BOOL enabled = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, immersiveDarkModeAttribute, &enabled, sizeof enabled);
}

} // namespace KelvuWindows
