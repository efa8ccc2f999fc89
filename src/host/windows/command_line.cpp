/*
 * Turns Windows' wide strings into UTF-8, leaving the conversion and the dropping of the program's
 * name to the portable functions in host_decisions.
 */
#include "host/windows/command_line.h"

#include "host/windows/host_decisions.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace KelvuWindows {
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows strings are UTF-16");

std::u16string toUtf16(const wchar_t *text)
{
    return std::u16string(text, text + std::wcslen(text));
}

} // namespace

std::string wideToUtf8(const wchar_t *text)
{
    return text ? utf16ToUtf8(toUtf16(text)) : std::string();
}

std::vector<std::string> commandLineArgumentsUtf8()
{
    int count = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return {};
    std::vector<std::u16string> split;
    for (int i = 0; i < count; ++i)
        split.push_back(toUtf16(argv[i]));
    // The array and its strings are one allocation, so one call frees both; split already holds
    // copies.
    LocalFree(argv);
    return argumentsWithoutProgram(split);
}

} // namespace KelvuWindows
