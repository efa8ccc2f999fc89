// Runs the host's Windows layer on Windows (or under wine) without Qt. It prints one "key=value" line per
// finding for the caller to compare with what it arranged (the theme value, the arguments), and exits 1
// when a check that needs nothing from outside fails.
#include "host/windows/com_apartment.h"
#include "host/windows/command_line.h"
#include "host/windows/console.h"
#include "host/windows/host_decisions.h"
#include "host/windows/program_icon.h"
#include "host/windows/title_bar_theme.h"

#include <windows.h>

#include <shellscalingapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int failures = 0;

void expect(bool passed, const char *what)
{
    if (!passed) {
        std::printf("failed=%s\n", what);
        ++failures;
    }
}

// Where the application logic puts its data: the version block's company and product, read the way the
// logic reads them.
std::string supportFolderFromVersionBlock()
{
    wchar_t path[MAX_PATH];
    if (!GetModuleFileNameW(nullptr, path, MAX_PATH))
        return {};
    const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
    std::vector<unsigned char> block(size);
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, block.data()))
        return {};
    const auto value = [&block](const wchar_t *query) {
        void *text = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(block.data(), query, &text, &length) || length == 0)
            return std::string();
        return KelvuWindows::wideToUtf8(static_cast<const wchar_t *>(text));
    };
    return value(L"\\StringFileInfo\\040904e4\\CompanyName") + "/"
        + value(L"\\StringFileInfo\\040904e4\\ProductName");
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DWMCOLORIZATIONCOLORCHANGED) {
        KelvuWindows::applySystemTitleBarTheme(window);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void checkConversions()
{
    expect(KelvuWindows::wideToUtf8(L"K\u51ef\U0001F600") == "K\xE5\x87\xAF\xF0\x9F\x98\x80", "wide text");
    const wchar_t loneSurrogate[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    expect(KelvuWindows::wideToUtf8(loneSurrogate).empty(), "lone surrogate");
    expect(KelvuWindows::wideToUtf8(nullptr).empty(), "missing text");
}

// The first window as the host places it: hidden, at (10, 10) and 1280 x 720 logical pixels on the
// monitor there, with the user's title bar from creation on.
void checkWindow(HINSTANCE instance)
{
    const POINT origin{10, 10};
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (FAILED(GetDpiForMonitor(MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &dpiX,
                                &dpiY)))
        dpiX = 96;
    const auto placement = KelvuWindows::placementAtDpi({origin.x, origin.y, 1280, 720}, dpiX);
    std::printf("placement=%d,%d %dx%d at %u dpi\n", placement.x, placement.y, placement.width,
                placement.height, dpiX);

    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(101));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"KELVU_WINDOWS_CHECK";
    expect(RegisterClassW(&windowClass) != 0, "window class");
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"kelvu_client", WS_OVERLAPPEDWINDOW,
                                  placement.x, placement.y, placement.width, placement.height, nullptr,
                                  nullptr, instance, nullptr);
    expect(window != nullptr, "window");
    if (!window)
        return;
    KelvuWindows::applySystemTitleBarTheme(window);
    KelvuWindows::applyProgramIcon(window);
    SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    DestroyWindow(window);
    UnregisterClassW(windowClass.lpszClassName, instance);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    KelvuWindows::attachConsole();
    const KelvuWindows::ComApartment com;

    checkConversions();

    const std::optional<bool> dark = KelvuWindows::darkTitleBarFor(KelvuWindows::readAppsUseLightTheme());
    std::printf("theme=%s\n", !dark ? "absent" : *dark ? "dark" : "light");

    for (const std::string &argument : KelvuWindows::commandLineArgumentsUtf8())
        std::printf("argument=%s\n", argument.c_str());

    std::printf("support_folder=%s\n", supportFolderFromVersionBlock().c_str());

    checkWindow(instance);

    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
