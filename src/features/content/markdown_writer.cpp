#include "features/content/markdown_writer.h"

#include "core/common/value_converters.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool isBlank(QChar c)
{
    return isTrimmedSpace(c.unicode());
}

qsizetype leadingBlanks(QStringView text)
{
    qsizetype count = 0;
    while (count < text.size() && isBlank(text[count]))
        ++count;
    return count;
}

// Calls run(part, blank) for the alternating runs of blanks and visible characters.
template<typename Run>
void splitAtBlanks(QStringView text, Run run)
{
    for (qsizetype from = 0; from < text.size();) {
        const bool blank = isBlank(text[from]);
        qsizetype to = from + 1;
        while (to < text.size() && isBlank(text[to]) == blank)
            ++to;
        run(text.sliced(from, to - from), blank);
        from = to;
    }
}

// What stands between "<" and ">" could be read as an autolink: CommonMark wants a scheme of 2 to 32
// characters and ":", or an e-mail address, and md4c takes more (a scheme of quotes or stars), so anything
// with a ":" or an "@" counts. The caller has seen no control character, blank, "<" or ">" in it.
bool isAutolink(QStringView inside)
{
    return inside.contains(u':') || inside.contains(u'@');
}

} // namespace

QString collapseBlankLines(QString text)
{
    static const QRegularExpression runs(QStringLiteral("\\n{3,}"));
    text.replace(runs, QStringLiteral("\n\n"));
    return text;
}

MarkdownText::MarkdownText(bool escaping)
    : m_escaping(escaping)
{
}

void MarkdownText::markup(QStringView text)
{
    if (text.isEmpty())
        return;
    // Only its first character can settle what outside text left open, and once no autolink is open the
    // rest changes nothing but the count of trailing backslashes.
    put(text[0], false);
    const QStringView rest = text.sliced(1);
    if (m_escaping && m_angle >= 0) {
        for (const QChar c : rest)
            put(c, false);
        return;
    }
    m_out.append(rest);
    qsizetype backslashes = 0;
    while (backslashes < rest.size() && rest[rest.size() - 1 - backslashes] == u'\\')
        ++backslashes;
    m_backslashes = backslashes == rest.size() ? m_backslashes + backslashes : backslashes;
}

void MarkdownText::text(QStringView text)
{
    for (const QChar c : text)
        put(c, true);
}

void MarkdownText::put(QChar c, bool outside)
{
    if (!m_escaping) {
        m_out.append(c);
        return;
    }
    const char16_t u = c.unicode();
    if ((m_bracketEnds && (u == u'(' || u == u':')) || (m_bangEnds && u == u'[' && !outside))
        m_out.insert(m_out.size() - 1, u'\\');
    if (u == u'>') {
        // Each candidate is looked at once, here, so the whole text is looked at once at most.
        if (m_angle >= 0 && isAutolink(QStringView(m_out).sliced(m_angle + 1)))
            m_out.insert(m_angle, u'\\');
        m_angle = -1;
    } else if (u <= 0x20 || u == u'<') {
        m_angle = -1;
    }
    const bool escaped = m_backslashes % 2 == 1;
    m_bracketEnds = outside && !escaped && u == u']';
    m_bangEnds = outside && !escaped && u == u'!';
    if (outside && !escaped && u == u'<')
        m_angle = m_out.size();
    m_backslashes = u == u'\\' ? m_backslashes + 1 : 0;
    m_out.append(c);
}

MarkdownWriter::MarkdownWriter(bool escaping, MarkdownElement root)
    : m_out(escaping)
{
    push(std::move(root));
}

void MarkdownWriter::push(MarkdownElement element)
{
    element.quotes = (m_elements.empty() ? 0 : m_elements.back().quotes)
        + (element.kind == MarkdownElement::Kind::Quote ? 1 : 0);
    if (element.trims)
        ++m_emptyTrimming;
    m_elements.push_back(std::move(element));
}

void MarkdownWriter::pop()
{
    const int level = topLevel();
    const MarkdownElement element = std::move(m_elements.back());
    if (element.trims)
        dropHeld(level);
    else
        lowerHeld(level - 1);
    if (!element.started && element.trims)
        --m_emptyTrimming;
    m_elements.pop_back();
    m_firstEmpty = std::min(m_firstEmpty, level);
    const QString &tail = element.started ? element.closing : element.emptyForm;
    if (!tail.isEmpty())
        write(tail, false);
}

QString MarkdownWriter::finish()
{
    while (!m_elements.empty())
        pop();
    return m_out.take();
}

void MarkdownWriter::write(QStringView text, bool outside)
{
    splitAtBlanks(text, [&](QStringView run, bool blank) {
        if (!blank) {
            startAll();
            flush();
            outside ? m_out.text(run) : m_out.markup(run);
        } else if (m_emptyTrimming == 0) {
            hold(run, topLevel());
        } // else they lead the content of an element that trims them
    });
}

void MarkdownWriter::hold(QStringView blanks, int level)
{
    if (m_held.empty() || m_held.back().level != level)
        m_held.push_back({level, m_blanks.size()});
    m_blanks += blanks;
}

// Blanks at the end of the content of an element that trims are gone with it.
void MarkdownWriter::dropHeld(int level)
{
    while (!m_held.empty() && m_held.back().level >= level) {
        m_blanks.truncate(m_held.back().from);
        m_held.pop_back();
    }
}

// Blanks at the end of an element that does not trim now end its parent's content.
void MarkdownWriter::lowerHeld(int level)
{
    if (m_held.empty() || m_held.back().level <= level)
        return;
    m_held.back().level = level;
    if (m_held.size() >= 2 && m_held[m_held.size() - 2].level == level)
        m_held.pop_back();
}

void MarkdownWriter::flush()
{
    if (m_blanks.isEmpty())
        return;
    // Held blanks are all inside the same quotes: a quote that began after them would have dropped them.
    const int quotes = m_elements[m_held.front().level].quotes;
    if (quotes > 0 && m_blanks.contains(u'\n')) {
        m_out.markup(u'\n' + QStringLiteral("> ").repeated(quotes));
    } else {
        m_out.markup(m_blanks);
    }
    m_blanks.clear();
    m_held.clear();
}

QString MarkdownWriter::openingOf(int level) const
{
    const MarkdownElement &element = m_elements[level];
    if (element.kind != MarkdownElement::Kind::Item)
        return element.opening;
    const MarkdownElement &list = m_elements[level - 1];
    return (list.items > 0 ? list.separator : QString())
        + (list.numbered ? QString::number(list.items + 1) + QStringLiteral(". ") : list.bullet);
}

// Visible content arrived: every element still empty starts, outermost first.
void MarkdownWriter::startAll()
{
    const int top = topLevel();
    if (m_firstEmpty > top)
        return;
    // An opening's leading blanks are content of its parent: they stay only when no element that trims is
    // still empty around them.
    bool trimmedAround = false;
    for (int level = m_firstEmpty; level <= top; ++level) {
        MarkdownElement &element = m_elements[level];
        element.opening = openingOf(level);
        const qsizetype lead = leadingBlanks(element.opening);
        if (lead > 0 && !trimmedAround)
            hold(QStringView(element.opening).first(lead), level - 1);
        trimmedAround = trimmedAround || element.trims;
    }
    for (int level = m_firstEmpty; level <= top; ++level) {
        MarkdownElement &element = m_elements[level];
        element.started = true;
        if (element.kind == MarkdownElement::Kind::Item)
            ++m_elements[level - 1].items;
        const QStringView opening = QStringView(element.opening).sliced(leadingBlanks(element.opening));
        splitAtBlanks(opening, [&](QStringView run, bool blank) {
            if (blank) {
                hold(run, level - 1);
                return;
            }
            flush();
            if (element.openedAt < 0)
                element.openedAt = m_out.written().size();
            m_out.markup(run);
        });
    }
    m_firstEmpty = top + 1;
    m_emptyTrimming = 0;
}
