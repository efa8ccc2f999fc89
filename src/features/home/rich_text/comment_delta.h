#pragma once

#include "features/home/rich_text/comment_span.h"

#include <QString>
#include <QStringList>

// The composers' text and the Quill-delta documents sent for it. In the text a mention stands as
// "[@id:name]" (or "[@name]") and a sticker as "[ac-3]"; everything else is typed text.

// The runs of a composer's text, tokens read left to right; the stretches between them exactly as typed.
CommentSpans commentSpansFromText(const QString &text);

// The document of runs and images as compact JSON. In lines mode every text run is split into lines, each
// ending in "\n"; inline mode keeps each text run as one insert and only ends the document with "\n".
QString buildQuillJson(const CommentSpans &spans, const QStringList &images = {}, bool keepTextInline = false);

// Comments: lines mode, no images.
QString commentQuillJson(const CommentSpans &spans);
// Replies: inline mode, no images.
QString commentReplyQuillJson(const CommentSpans &spans);
