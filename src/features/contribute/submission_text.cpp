/*
 * Works on what it is passed and shares no state between calls; addTags alone writes to an
 * argument. Tag input runs through three steps: hasTagSeparator tells that it is to be committed,
 * tagPieces splits it, and addTags cleans the pieces and appends the new ones. Both article edits
 * first bring the selection into order through range, then return the whole new text with the
 * selection to set.
 */
#include "features/contribute/submission_text.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace SubmissionText {

QString submissionTime(const QDateTime &time, const QDateTime &now)
{
    // Both times become local before their dates are compared: at UTC+8, 17:00 UTC on 1 May
    // already belongs to 2 May.
    const QDateTime local = time.toLocalTime();
    const QDate day = local.date();
    if (day == now.toLocalTime().date())
        return QStringLiteral("今天 ") + local.toString(QStringLiteral("HH:mm"));
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString cappedTitle(const QString &title)
{
    // Two counters run side by side: 30 characters outside the basic plane give 30 points but 60
    // units, and such a title is returned whole. A lone surrogate counts as one point.
    qsizetype units = 0;
    for (int points = 0; points < maxTitleLength && units < title.size(); ++points) {
        const bool pair = title.at(units).isHighSurrogate() && units + 1 < title.size()
            && title.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return units < title.size() ? title.left(units) : title;
}

bool hasTagSeparator(const QString &text)
{
    return text.contains(u',') || text.contains(u'，') || text.contains(u'\n');
}

QStringList tagPieces(const QString &text)
{
    // Empty pieces survive the split, "a,,b" giving "a", "" and "b"; addTags drops them.
    static const QRegularExpression separators(QStringLiteral("[,，\\n]"));
    return text.split(separators);
}

bool addTags(QStringList &tags, const QStringList &pieces)
{
    for (const QString &piece : pieces) {
        QString tag = piece.trimmed();
        qsizetype hashes = 0;
        while (hashes < tag.size() && tag.at(hashes) == u'#')
            ++hashes;
        tag.remove(0, hashes);
        if (tag.isEmpty())
            continue;
        // The comparison covers tags appended earlier in this loop too, so "Qt,qt" adds only "Qt",
        // the first spelling.
        const QString folded = tag.toLower();
        if (std::any_of(tags.cbegin(), tags.cend(), [&](const QString &present) { return present.toLower() == folded; }))
            continue;
        // Tested after the empty and duplicate checks, so a full list reports the limit only when
        // a new tag found no room.
        if (tags.size() >= maxTags)
            return true;
        tags.append(tag);
    }
    return false;
}

QString partTitleFromFileName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot == name.size() - 1)
        return name;
    return name.left(dot);
}

QList<CategoryNode> leafCategories(const QList<CategoryNode> &categories)
{
    // Parents are collected in a pass of their own, because a child may stand before or after its
    // parent in the list.
    QSet<qint64> parents;
    for (const CategoryNode &node : categories) {
        if (node.parentId())
            parents.insert(*node.parentId());
    }
    QList<CategoryNode> leaves;
    for (const CategoryNode &node : categories) {
        if (!parents.contains(node.id()))
            leaves.append(node);
    }
    return leaves.isEmpty() ? categories : leaves;
}

namespace {

// An invalid selection is a caret at the end; a reversed one is read from its smaller end.
std::pair<int, int> range(const QString &text, int start, int end)
{
    const int length = int(text.size());
    if (start < 0 || end < 0)
        return {length, length};
    start = std::min(start, length);
    end = std::min(end, length);
    return {std::min(start, end), std::max(start, end)};
}

} // namespace

Edit wrapSelection(const QString &text, int start, int end, const QString &prefix, const QString &suffix,
                   const QString &placeholder)
{
    const auto [from, to] = range(text, start, end);
    const bool empty = from == to;
    const QString inner = empty ? placeholder : text.mid(from, to - from);
    const QString insertion = prefix + inner + suffix;
    Edit edit;
    edit.text = text.left(from) + insertion + text.mid(to);
    // With "**" on both sides, selecting "b" in "abc" gives "a**b**c" and a caret at 6. A bare
    // caret at 1 with placeholder "x" gives "a**x**bc" with 3 to 4 selected, so typing replaces
    // the placeholder.
    if (empty) {
        edit.selectionStart = from + int(prefix.size());
        edit.selectionEnd = edit.selectionStart + int(placeholder.size());
    } else {
        edit.selectionStart = edit.selectionEnd = from + int(insertion.size());
    }
    return edit;
}

Edit prefixLines(const QString &text, int start, int end, const QString &prefix)
{
    const auto [from, to] = range(text, start, end);
    // Position 0 needs its own case: a start of -1 would make lastIndexOf search from the end of
    // the text.
    const int blockStart = from == 0 ? 0 : int(text.lastIndexOf(u'\n', from - 1)) + 1;
    // Whole lines are prefixed, however little of them is selected: "a\nb" with 1 to 2 selected
    // and "- " becomes "- a\n- b", the caret at 7.
    qsizetype blockEnd = text.indexOf(u'\n', to);
    if (blockEnd < 0)
        blockEnd = text.size();
    QStringList lines = text.mid(blockStart, blockEnd - blockStart).split(u'\n');
    for (QString &line : lines)
        line.prepend(prefix);
    const QString block = lines.join(u'\n');
    Edit edit;
    edit.text = text.left(blockStart) + block + text.mid(blockEnd);
    edit.selectionStart = edit.selectionEnd = blockStart + int(block.size());
    return edit;
}

} // namespace SubmissionText
