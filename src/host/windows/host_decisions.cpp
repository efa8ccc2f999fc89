/*
 * Pure functions that compute window placement, title bar choice and UTF-8 text from values their
 * callers have already fetched from Windows.
 */
#include "host/windows/host_decisions.h"

namespace KelvuWindows {

WindowPlacement placementAtDpi(WindowPlacement logical, unsigned dpi)
{
    const double scale = dpi / 96.0;
    // At 144 DPI the scale is 1.5, so a width of 1280 becomes 1920; at 120 DPI an x of 10 becomes
    // 12.5 and is cut to 12.
    const auto scaled = [scale](int value) { return static_cast<int>(value * scale); };
    return {scaled(logical.x), scaled(logical.y), scaled(logical.width), scaled(logical.height)};
}

std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF) {
            // A high surrogate at the very end gets 0 as its partner, which fails the range test
            // below.
            const char32_t low = i + 1 < text.size() ? text[i + 1] : 0;
            if (low < 0xDC00 || low > 0xDFFF)
                return {};
            // For D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra increment then
            // skips the low half.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return {};
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::vector<std::string> argumentsWithoutProgram(const std::vector<std::u16string> &argv)
{
    std::vector<std::string> arguments;
    // An invalid argument becomes "" but keeps its place.
    for (std::size_t i = 1; i < argv.size(); ++i)
        arguments.push_back(utf16ToUtf8(argv[i]));
    return arguments;
}

} // namespace KelvuWindows
