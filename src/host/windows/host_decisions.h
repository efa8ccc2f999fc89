#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Windows host's decisions, free of Windows and of Qt so that they are tested on every platform.
namespace KelvuWindows {

struct WindowPlacement
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowPlacement &, const WindowPlacement &) = default;
};

// A placement in logical pixels (96 DPI) in the pixels of a monitor of the given DPI; each product is
// truncated toward zero.
WindowPlacement placementAtDpi(WindowPlacement logical, unsigned dpi);

// The title bar for the user's "AppsUseLightTheme" value: true for dark, false for light, nothing when the
// value could not be read (the title bar then keeps the system's default).
std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

// UTF-8 of a UTF-16 string; a string that is not valid UTF-16 (a lone surrogate) gives "".
std::string utf16ToUtf8(std::u16string_view text);

// The arguments of an already split command line, without the program's name, as UTF-8.
std::vector<std::string> argumentsWithoutProgram(const std::vector<std::u16string> &argv);

} // namespace KelvuWindows
