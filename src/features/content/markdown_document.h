#pragma once

#include <QString>

// Reading the Markdown the rich content conversions write, or a body that already is Markdown, with the
// parser's GitHub-flavoured extensions.

// The plain text of the copy page: link texts, image alt texts in brackets, sticker codes in brackets, list
// items on lines of their own, blocks apart by one empty line.
QString markdownPlainText(const QString &markdown);

// The Markdown with every written link and image whose address the filter refuses reduced to its text (a
// link) or alt text (an image). A body without one comes back as it is.
QString markdownWithSafeLinks(const QString &markdown);
