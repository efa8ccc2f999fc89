#pragma once

#include "features/home/records/category_node.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The pure rules of the creator pages: time labels, the tag grammar, part titles, the categories offered and
// the Markdown edits of the article body. Positions are UTF-16 code units, as a text field reports them.
namespace SubmissionText {

constexpr int maxTags = 10;
constexpr int maxTitleLength = 30; // code points, not UTF-16 units

// "今天 HH:mm" for a time of today's local date, else "YYYY-MM-DD" with the year unpadded.
QString submissionTime(const QDateTime &time, const QDateTime &now);

// The title cut to its first 30 code points; a pair of surrogates is never split.
QString cappedTitle(const QString &title);

// Whether the tag input holds a separator ("," "，" or a line feed) and so commits at once.
bool hasTagSeparator(const QString &text);
// The pieces of a committed input: the untrimmed text split at every separator.
QStringList tagPieces(const QString &text);
// Appends the pieces to the tags: each trimmed, its leading "#"s removed, empty ones and ones present in
// any letter case skipped. True when the limit of ten stopped it; later pieces are dropped.
bool addTags(QStringList &tags, const QStringList &pieces);

// The picked file's name without its extension (a final "." and at least one character that is no ".").
QString partTitleFromFileName(const QString &name);

// The categories that are nobody's parent, in order; all of them when every one is.
QList<CategoryNode> leafCategories(const QList<CategoryNode> &categories);

struct Edit
{
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;

    friend bool operator==(const Edit &, const Edit &) = default;
};

// A negative start or end means the field never had a caret: both act at the text's end.
Edit wrapSelection(const QString &text, int start, int end, const QString &prefix, const QString &suffix,
                   const QString &placeholder);
Edit prefixLines(const QString &text, int start, int end, const QString &prefix);

} // namespace SubmissionText
