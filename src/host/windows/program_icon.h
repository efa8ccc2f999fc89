#pragma once

#include <windows.h>

namespace KelvuWindows {

// Gives the window the program's icon (resource 101) in its title bar and task bar. Qt's own window class
// looks for an icon of another name and otherwise shows the system's generic one.
void applyProgramIcon(HWND window);

} // namespace KelvuWindows
