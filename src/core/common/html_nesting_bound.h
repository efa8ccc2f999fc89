#pragma once

#include <QByteArray>

// gumbo looks through the open elements at most tags (is a paragraph open for this block, a list item for
// this item), so elements opened and never closed cost time growing with the square of their number. The
// parser is never handed more than about this many open at once: deeper start tags are left out and their
// content joins the innermost element, which nests past what any reader shows.
class HtmlNestingBound
{
public:
    HtmlNestingBound() = delete;

    static constexpr int maxOpenElements = 512;

    // The fragment (UTF-8) with the start tags past the limit left out, and the ends of those; itself when
    // none is.
    static QByteArray bounded(const QByteArray &html);
};
