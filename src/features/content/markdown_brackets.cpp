#include "features/content/markdown_brackets.h"

#include "features/content/markdown_parser.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Fewer brackets than this in a paragraph are read as they are.
constexpr qsizetype manyBrackets = 10'000;

// Stands in for a bracket while the body's structure is read: like a bracket it belongs to no tag name,
// attribute name or e-mail address, and like one it may stand in an attribute value or an address.
constexpr char bracketStandIn = char(0x80);

bool isBracket(char c)
{
    return c == '[' || c == ']';
}

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Where a link's destination ends, from just after its "(": md4c's text as written holds it, the copy
// it may make to resolve escapes would hold a stand-in. Reaching further than md4c's own reading is safe.
qsizetype destinationEnd(const QByteArray &source, qsizetype at)
{
    while (at < source.size() && isWhitespace(source[at]))
        ++at;
    if (at < source.size() && source[at] == '<') {
        for (; at < source.size() && source[at] != '>' && source[at] != '\n' && source[at] != '\r'; ++at) {
            if (source[at] == '\\')
                ++at;
        }
        return std::min(at + 1, source.size());
    }
    for (int depth = 0; at < source.size(); ++at) {
        const char c = source[at];
        if (c == '\\') {
            ++at;
        } else if (isWhitespace(c) || uchar(c) < 0x20 || c == 0x7f) {
            break;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth-- == 0) {
            break;
        }
    }
    return std::min(at, source.size());
}

// Whether some run of lines without a blank one holds many brackets: no paragraph spans a blank line.
bool mayHoldManyBrackets(const QByteArray &source)
{
    qsizetype brackets = 0;
    bool blank = true;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n')
                ++i;
            if (blank)
                brackets = 0;
            blank = true;
        } else if (c != ' ' && c != '\t') {
            blank = false;
            if (isBracket(c) && ++brackets > manyBrackets)
                return true;
        }
    }
    return false;
}

// The body with its brackets standing in for, so that md4c reads its blocks, code, HTML and autolinks
// without a mark for any bracket. CDATA keeps its brackets: they open and close an HTML block.
QByteArray bracketsStoodIn(const QByteArray &source)
{
    QByteArray copy = source;
    for (char &c : copy) {
        if (isBracket(c))
            c = bracketStandIn;
    }
    for (qsizetype at = source.indexOf("<![CDATA["); at >= 0; at = source.indexOf("<![CDATA[", at + 1)) {
        copy[at + 2] = '[';
        copy[at + 8] = '[';
    }
    for (qsizetype at = source.indexOf("]]>"); at >= 0; at = source.indexOf("]]>", at + 1)) {
        copy[at] = ']';
        copy[at + 1] = ']';
    }
    return copy;
}

bool isEscaped(const QByteArray &source, qsizetype at)
{
    qsizetype backslashes = 0;
    while (at - backslashes > 0 && source[at - backslashes - 1] == '\\')
        ++backslashes;
    return backslashes % 2 == 1;
}

bool holdsAddress(QByteArrayView word)
{
    if (word.contains("://") || word.contains('@'))
        return true;
    for (qsizetype dot = 3; dot < word.size(); ++dot) {
        if (word[dot] == '.' && qstrnicmp(word.data() + dot - 3, "www", 3) == 0)
            return true;
    }
    return false;
}

// The words (runs without whitespace) a bare address or e-mail name may stand in: md4c and the card find
// those in the text as written, so their brackets stay as they are.
std::vector<std::pair<qsizetype, qsizetype>> addressWords(const QByteArray &source)
{
    std::vector<std::pair<qsizetype, qsizetype>> words;
    for (qsizetype from = 0; from < source.size();) {
        if (isWhitespace(source[from])) {
            ++from;
            continue;
        }
        qsizetype to = from;
        while (to < source.size() && !isWhitespace(source[to]))
            ++to;
        if (holdsAddress(QByteArrayView(source).sliced(from, to - from)))
            words.emplace_back(from, to);
        from = to;
    }
    return words;
}

// Marks the brackets of the body's inline text that can form no link, in each leaf block or cell holding
// many. md4c pairs brackets within one block only, and brackets in code, HTML and autolinks are no marks to
// it, nor are they here. With no link reference definition in the body only a "]" right before "(" can
// close a link. md4c pairs brackets as a stack does, whatever becomes of a pair, so escaping both brackets
// of a pair, or a bracket left without one, leaves every other pair as it was. A task list item's "[ ]" and
// "[x]" stay: md4c took them off before it read the text.
class InertBrackets : public MarkdownReader
{
public:
    InertBrackets(const QByteArray &source, std::vector<bool> &inert)
        : m_source(&source), m_inert(&inert), m_addressWords(addressWords(source))
    {
        m_bracketsAsWritten = true;
        // Grown step by step, a stack of a million openers costs more than all the rest.
        m_openers.reserve(size_t(source.count('[')));
    }

protected:
    void enterBlock(MD_BLOCKTYPE, void *) override { endBlock(); }
    void leaveBlock(MD_BLOCKTYPE, void *) override { endBlock(); }
    void enterSpan(MD_SPANTYPE type, void *) override
    {
        if (type == MD_SPAN_A)
            ++m_inAutolink;
    }
    void leaveSpan(MD_SPANTYPE type, void *) override
    {
        if (type == MD_SPAN_A)
            --m_inAutolink;
    }
    void text(MD_TEXTTYPE type, const char *text, unsigned size) override
    {
        const qsizetype from = offsetOf(text);
        if (type != MD_TEXT_NORMAL || m_inAutolink > 0 || from < 0)
            return;
        for (qsizetype at = from; at < from + qsizetype(size); ++at) {
            if (isBracket((*m_source)[at]))
                bracket(at);
        }
    }

private:
    void bracket(qsizetype at)
    {
        if (m_brackets++ == 0)
            m_blockFrom = at;
        m_blockTo = at + 1;
        const QByteArray &source = *m_source;
        if (isEscaped(source, at))
            return;
        if (source[at] == '[') {
            m_openers.push_back(MD_OFFSET(at));
            return;
        }
        if (m_openers.empty()) {
            mark(at);
            return;
        }
        const qsizetype opener = m_openers.back();
        m_openers.pop_back();
        const bool mayLink = at + 1 < source.size() && source[at + 1] == '(';
        if (mayLink) {
            const qsizetype end = destinationEnd(source, at + 2);
            const qsizetype furthest = m_destinations.empty() ? 0 : m_destinations.back().second;
            m_destinations.push_back({at + 2, std::max(end, furthest)});
        }
        const bool taskMark = at == opener + 2 && QByteArrayView(" \txX").contains(source[opener + 1]);
        // A pair stands in whole or not at all, or md4c would pair its other bracket anew.
        if (!mayLink && !taskMark && !kept(opener) && !kept(at)) {
            (*m_inert)[size_t(opener)] = true;
            (*m_inert)[size_t(at)] = true;
        }
    }

    void mark(qsizetype at)
    {
        if (!kept(at))
            (*m_inert)[size_t(at)] = true;
    }

    // Whether a bracket stands in a link's destination or a word that may be an address.
    bool kept(qsizetype at) const
    {
        for (const auto *ranges : {&m_destinations, &m_addressWords}) {
            const auto after = std::upper_bound(ranges->begin(), ranges->end(), at,
                                                [](qsizetype at, const auto &range) { return at < range.first; });
            if (after != ranges->begin() && std::prev(after)->second > at)
                return true;
        }
        return false;
    }

    // A block with few brackets is read as written.
    void endBlock()
    {
        if (m_brackets > manyBrackets) {
            for (const MD_OFFSET at : m_openers)
                mark(at);
        } else if (m_brackets > 0) {
            std::fill(m_inert->begin() + m_blockFrom, m_inert->begin() + m_blockTo, false);
        }
        m_brackets = 0;
        m_openers.clear();
    }

    const QByteArray *m_source;
    std::vector<bool> *m_inert;
    // Each destination's start and the furthest end of those up to it; the address words do not overlap.
    std::vector<std::pair<qsizetype, qsizetype>> m_destinations;
    std::vector<std::pair<qsizetype, qsizetype>> m_addressWords;
    int m_inAutolink = 0;
    qsizetype m_brackets = 0; // of the block being read, from the first to just past the last
    qsizetype m_blockFrom = 0;
    qsizetype m_blockTo = 0;
    std::vector<MD_OFFSET> m_openers;
};

} // namespace

QByteArray inertBracketsStoodIn(const QByteArray &source)
{
    // A link reference definition holds "]:"; with one in the body any bracket pair may be a link.
    if (!mayHoldManyBrackets(source) || source.contains("]:"))
        return {};
    std::vector<bool> inert(size_t(source.size()), false);
    readMarkdown(bracketsStoodIn(source), false, InertBrackets(source, inert));
    QByteArray standIns;
    for (qsizetype at = 0; at < source.size(); ++at) {
        if (!inert[size_t(at)])
            continue;
        if (standIns.isEmpty())
            standIns = source;
        standIns[at] = source[at] == '[' ? '{' : '}';
    }
    return standIns;
}
