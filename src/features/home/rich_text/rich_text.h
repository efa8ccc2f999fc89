#pragma once

#include "features/home/rich_text/comment_span.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Readers of the two forms every body of text arrives in: a Quill-delta document (a JSON object whose "ops"
// is an array of inserts: text, mention, sticker or image) or an HTML fragment. None of them fails: a body
// that is not a valid document falls back to the HTML (or plain-text) reading.

// The runs of a comment, feed or message body. A Quill document may give no runs; HTML always gives at
// least one (an empty text run when nothing was found).
CommentSpans commentSpans(const QString &body);
// HTML split at its sticker images; the stretches between them reduced to plain text.
CommentSpans htmlSpans(const QString &html);
// A sticker's key from its "[key]" alt text, else from the last two segments of its source path
// (".../ac/12.png" gives "ac-12"); "" when neither gives one.
QString stickerKey(const std::optional<QString> &alt, const std::optional<QString> &src);

// HTML reduced to plain text: line-ending tags become line ends, other tags go, character references are
// decoded, blanks collapse, at most one empty line in a row.
QString htmlToText(const QString &html);
// Plain text of a Quill document with stickers as "[表情]" and mentions as "@name"; any other body trimmed.
QString quillToText(const QString &body);
// Plain text of a detail, feed or profile body; "暂无简介" for an empty one.
QString toPlainText(const QString &body);
// Plain text of a notice body, whatever its form.
QString notifyBodyText(const QString &body);

// Image addresses embedded in a body, stickers left out; repeats kept.
QStringList contentImages(const QString &body);
// Whether an <img> tag's text marks a sticker: its class holds the whole word "sticker".
bool isStickerImageTag(QStringView tag);
// The addresses without empty entries and later repeats, in order.
QStringList uniqueImages(const QStringList &addresses);
