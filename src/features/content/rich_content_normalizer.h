#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Article and feed bodies arrive as a Quill delta, an HTML fragment or Markdown/plain text; everything that
// shows, exports or edits them works on the one Markdown form given here. None of these throws.

// The body as Markdown; "" for an empty or blank body.
QString normalizeRichContent(const QString &raw);

// The one filter for link and image addresses of rich content: only absolute http(s) addresses with a host
// pass ("//host/…" is taken as https).
std::optional<QUrl> safeHttpUri(const std::optional<QString> &text);
// The text an accepted address is written as into Markdown.
QString markdownAddress(const QUrl &url);

// The body (any form, or Markdown) as the plain text of the copy page; "" for an empty result.
QString richContentToPlainText(const QString &raw);
