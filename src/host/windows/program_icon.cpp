#include "host/windows/program_icon.h"

namespace KelvuWindows {
namespace {

constexpr WORD programIconResource = 101;

// Kept for the rest of the run: the window may show it until the process ends.
HICON loadProgramIcon(int sizeMetric)
{
    const int size = GetSystemMetrics(sizeMetric);
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(programIconResource),
                                         IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

} // namespace

void applyProgramIcon(HWND window)
{
    if (HICON bigIcon = loadProgramIcon(SM_CXICON))
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    if (HICON smallIcon = loadProgramIcon(SM_CXSMICON))
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
}

} // namespace KelvuWindows
