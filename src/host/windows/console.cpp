#include "host/windows/console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace KelvuWindows {
namespace {

// A stream the process was started with (a file, a pipe, the null device) is where the user sent it.
bool isRedirected(DWORD stream)
{
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void reopenOnConsole(std::FILE *stream, int descriptor)
{
    if (std::freopen("CONOUT$", "w", stream))
        return;
    // The stream could not be reopened: fall back to standard output's descriptor.
    const int output = _fileno(stdout);
    if (output >= 0 && output != descriptor)
        _dup2(output, descriptor);
}

void attachDebugConsole()
{
    if (!AllocConsole())
        return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio(true);
}

} // namespace

void attachConsole()
{
    // Asked before attaching: afterwards the handles may already name the console.
    const bool outputRedirected = isRedirected(STD_OUTPUT_HANDLE);
    const bool errorRedirected = isRedirected(STD_ERROR_HANDLE);
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!outputRedirected)
            reopenOnConsole(stdout, 1);
        if (!errorRedirected)
            reopenOnConsole(stderr, 2);
        std::ios::sync_with_stdio(true);
    } else if (IsDebuggerPresent()) {
        attachDebugConsole();
    }
}

} // namespace KelvuWindows
