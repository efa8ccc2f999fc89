#include "core/common/html_nesting_bound.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace {

// Follows the elements gumbo would hold open as the tags come, roughly but never fewer than it holds, and
// leaves out the start tags past the limit. Formatting elements stay counted when another element's end
// closes them, because gumbo opens them again before the next text.
class NestingBound
{
public:
    explicit NestingBound(const QByteArray &html) : m_in(html) { m_count.fill(0); }

    QByteArray bounded()
    {
        scan();
        if (m_copied == 0)
            return m_in;
        m_out.append(m_in.constData() + m_copied, m_in.size() - m_copied);
        return m_out;
    }

private:
    struct Open
    {
        GumboTag tag;
        quint32 name = 0;       // an unknown tag's name, hashed
        quint32 attributes = 0; // a formatting element's, hashed
        bool listed = false;    // a formatting element gumbo would open again once closed by another's end
        bool pending = false;   // closed so, not yet opened again
        bool foreign = false;   // an SVG or MathML element
    };

    static bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
    static bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    static bool among(GumboTag tag, std::initializer_list<GumboTag> tags)
    {
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    }

    enum Kind : quint16 {
        Void = 1,
        RawText = 2,
        Formatting = 4,
        Heading = 8,
        ScopeEdge = 16,       // ends a search for an open element in scope
        ClosesParagraph = 32, // a start tag that closes an open paragraph
        Special = 64,         // other ends do not reach through it
        Marker = 128,         // formatting elements inside it are its own
        TablePart = 256,
    };

    // The kinds of every tag, looked up once: the scan asks for them at every tag.
    static quint16 kinds(GumboTag tag)
    {
        static const std::array<quint16, GUMBO_TAG_LAST + 1> table = [] {
            std::array<quint16, GUMBO_TAG_LAST + 1> kinds{};
            const auto mark = [&](quint16 kind, std::initializer_list<GumboTag> tags) {
                for (const GumboTag tag : tags)
                    kinds[tag] |= kind;
            };
            mark(Void, {GUMBO_TAG_AREA, GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BR,
                        GUMBO_TAG_COL, GUMBO_TAG_EMBED, GUMBO_TAG_FRAME, GUMBO_TAG_HR, GUMBO_TAG_IMAGE, GUMBO_TAG_IMG,
                        GUMBO_TAG_INPUT, GUMBO_TAG_KEYGEN, GUMBO_TAG_LINK, GUMBO_TAG_META, GUMBO_TAG_PARAM,
                        GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK, GUMBO_TAG_WBR, GUMBO_TAG_HTML, GUMBO_TAG_HEAD,
                        GUMBO_TAG_BODY, GUMBO_TAG_FRAMESET});
            mark(RawText | Special, {GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_XMP, GUMBO_TAG_IFRAME,
                                     GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES, GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE});
            mark(Formatting, {GUMBO_TAG_A, GUMBO_TAG_B, GUMBO_TAG_BIG, GUMBO_TAG_CODE, GUMBO_TAG_EM, GUMBO_TAG_FONT,
                              GUMBO_TAG_I, GUMBO_TAG_NOBR, GUMBO_TAG_S, GUMBO_TAG_SMALL, GUMBO_TAG_STRIKE,
                              GUMBO_TAG_STRONG, GUMBO_TAG_TT, GUMBO_TAG_U});
            mark(Heading | ClosesParagraph | Special,
                 {GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6});
            mark(ScopeEdge | Special, {GUMBO_TAG_HTML, GUMBO_TAG_TABLE, GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_CAPTION,
                                       GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT, GUMBO_TAG_APPLET, GUMBO_TAG_TEMPLATE});
            mark(ClosesParagraph | Special,
                 {GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE, GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_CENTER,
                  GUMBO_TAG_DETAILS, GUMBO_TAG_DIR, GUMBO_TAG_DIV, GUMBO_TAG_DL, GUMBO_TAG_FIELDSET,
                  GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE, GUMBO_TAG_FOOTER, GUMBO_TAG_HEADER, GUMBO_TAG_HGROUP,
                  GUMBO_TAG_MAIN, GUMBO_TAG_MENU, GUMBO_TAG_NAV, GUMBO_TAG_OL, GUMBO_TAG_P, GUMBO_TAG_SECTION,
                  GUMBO_TAG_SUMMARY, GUMBO_TAG_UL, GUMBO_TAG_PRE, GUMBO_TAG_LISTING, GUMBO_TAG_FORM, GUMBO_TAG_LI,
                  GUMBO_TAG_DD, GUMBO_TAG_DT, GUMBO_TAG_TABLE});
            mark(Special, {GUMBO_TAG_BUTTON, GUMBO_TAG_COLGROUP, GUMBO_TAG_NOSCRIPT, GUMBO_TAG_SELECT, GUMBO_TAG_TBODY,
                           GUMBO_TAG_TFOOT, GUMBO_TAG_THEAD, GUMBO_TAG_TR, GUMBO_TAG_PLAINTEXT});
            mark(Marker, {GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_CAPTION, GUMBO_TAG_APPLET, GUMBO_TAG_OBJECT,
                          GUMBO_TAG_MARQUEE, GUMBO_TAG_TEMPLATE});
            mark(TablePart, {GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_TR, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD,
                             GUMBO_TAG_TFOOT, GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP});
            return kinds;
        }();
        return table[tag];
    }
    static bool isVoid(GumboTag tag) { return kinds(tag) & Void; }
    static bool isRawText(GumboTag tag) { return kinds(tag) & RawText; }
    static bool isFormatting(GumboTag tag) { return kinds(tag) & Formatting; }
    static bool isHeading(GumboTag tag) { return kinds(tag) & Heading; }
    static bool isScopeEdge(GumboTag tag) { return kinds(tag) & ScopeEdge; }
    static bool closesParagraph(GumboTag tag) { return kinds(tag) & ClosesParagraph; }
    static bool isSpecial(GumboTag tag) { return kinds(tag) & Special; }
    static bool isMarker(GumboTag tag) { return kinds(tag) & Marker; }

    static quint32 nameHash(const char *name, qsizetype length)
    {
        quint32 hash = 2166136261u;
        for (qsizetype i = 0; i < length; ++i)
            hash = (hash ^ quint8(name[i] >= 'A' && name[i] <= 'Z' ? name[i] + 32 : name[i])) * 16777619u;
        return hash;
    }

    // From the top down: the first open element the test accepts, before one that stops the search; -1 for
    // none.
    template<typename Found, typename Stops>
    qsizetype find(Found found, Stops stops) const
    {
        for (qsizetype i = qsizetype(m_open.size()) - 1; i >= 0; --i) {
            if (found(m_open[size_t(i)]))
                return i;
            if (stops(m_open[size_t(i)].tag))
                return -1;
        }
        return -1;
    }

    // Closes the element at the index and what is open inside it, but for the formatting elements there.
    void erase(size_t index)
    {
        --m_count[m_open[index].tag];
        m_pending -= int(m_open[index].pending);
        m_open.erase(m_open.begin() + qsizetype(index));
    }

    // Closes the element at the index and what is open inside it, but for the formatting elements there
    // that gumbo opens again: those opened since the last cell, caption or the like.
    void closeFrom(qsizetype index)
    {
        if (m_open[size_t(index)].pending) {
            erase(size_t(index));
            return;
        }
        size_t kept = size_t(index);
        bool pastMarker = false;
        for (size_t i = size_t(index); i < m_open.size(); ++i) {
            Open &open = m_open[i];
            pastMarker = pastMarker || isMarker(open.tag);
            if (i != size_t(index) && open.listed && !pastMarker) {
                if (!open.pending)
                    ++m_pending;
                open.pending = true;
                m_open[kept++] = open;
            } else {
                m_pending -= int(open.pending);
                --m_count[open.tag];
            }
        }
        m_open.resize(kept);
    }

    // Text or an inline start tag opens the pending formatting elements since the last cell again, inside
    // the current element.
    void reopen()
    {
        if (m_pending == 0)
            return;
        qsizetype from = qsizetype(m_open.size());
        while (from > 0 && !isMarker(m_open[size_t(from - 1)].tag))
            --from;
        std::vector<Open> reopened;
        size_t kept = size_t(from);
        for (size_t i = size_t(from); i < m_open.size(); ++i) {
            if (m_open[i].pending)
                reopened.push_back(m_open[i]);
            else
                m_open[kept++] = m_open[i];
        }
        if (reopened.empty())
            return;
        m_open.resize(kept);
        for (Open &open : reopened) {
            open.pending = false;
            m_open.push_back(open);
        }
        m_pending -= int(reopened.size());
    }

    // gumbo keeps three formatting elements alike since the last cell at most: a fourth forgets the first,
    // which is not opened again.
    void forgetFourthAlike(const Open &element)
    {
        int alike = 0;
        qsizetype first = -1;
        for (qsizetype i = qsizetype(m_open.size()) - 1; i >= 0 && !isMarker(m_open[size_t(i)].tag); --i) {
            const Open &open = m_open[size_t(i)];
            if (open.listed && open.tag == element.tag && open.name == element.name
                && open.attributes == element.attributes) {
                ++alike;
                first = i;
            }
        }
        if (alike < 3)
            return;
        if (m_open[size_t(first)].pending)
            erase(size_t(first));
        else
            m_open[size_t(first)].listed = false;
    }

    void closeIn(std::initializer_list<GumboTag> tags, std::initializer_list<GumboTag> edges)
    {
        const qsizetype at = find([&](const Open &open) { return among(open.tag, tags); },
                                  [&](GumboTag tag) { return among(tag, edges); });
        if (at >= 0)
            closeFrom(at);
    }

    // The outermost of the tags open inside the nearest table, and what is open inside it.
    void closeOutermost(std::initializer_list<GumboTag> tags)
    {
        qsizetype outermost = -1;
        for (qsizetype i = qsizetype(m_open.size()) - 1; i >= 0; --i) {
            const GumboTag tag = m_open[size_t(i)].tag;
            if (tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_TEMPLATE)
                break;
            if (among(tag, tags))
                outermost = i;
        }
        if (outermost >= 0)
            closeFrom(outermost);
    }

    void closeParagraph()
    {
        if (m_count[GUMBO_TAG_P] == 0)
            return;
        const qsizetype at = find([](const Open &open) { return open.tag == GUMBO_TAG_P; },
                                  [](GumboTag tag) { return isScopeEdge(tag) || tag == GUMBO_TAG_BUTTON; });
        if (at >= 0)
            closeFrom(at);
    }

    // A list item or definition closes the one open in its list.
    void closeItem(std::initializer_list<GumboTag> items)
    {
        const qsizetype at = find([&](const Open &open) { return among(open.tag, items); }, [](GumboTag tag) {
            return isSpecial(tag) && tag != GUMBO_TAG_ADDRESS && tag != GUMBO_TAG_DIV && tag != GUMBO_TAG_P;
        });
        if (at >= 0)
            closeFrom(at);
    }

    // gumbo closes a formatting element only when no block is open inside it; otherwise it moves the block
    // and keeps as many elements open.
    void closeFormatting(const Open &element)
    {
        const qsizetype at = find([&](const Open &open) { return open.tag == element.tag; },
                                  [](GumboTag tag) { return isSpecial(tag); });
        if (at >= 0)
            closeFrom(at);
    }

    void leaveOut(qsizetype from, qsizetype to)
    {
        if (m_copied == 0)
            m_out.reserve(m_in.size());
        m_out.append(m_in.constData() + m_copied, from - m_copied);
        m_copied = to;
    }

    // In SVG or MathML, and not where those hold HTML.
    bool inForeign() const
    {
        if (m_open.empty() || !m_open.back().foreign)
            return false;
        return !among(m_open.back().tag, {GUMBO_TAG_FOREIGNOBJECT, GUMBO_TAG_DESC, GUMBO_TAG_TITLE, GUMBO_TAG_MI,
                                          GUMBO_TAG_MO, GUMBO_TAG_MN, GUMBO_TAG_MS, GUMBO_TAG_MTEXT});
    }

    void start(GumboTag tag, quint32 name, quint32 attributes, qsizetype from, qsizetype to, bool selfClosing)
    {
        const bool foreign = inForeign();
        if (!isSpecial(tag))
            reopen();
        // In a select only options and what ends the select count.
        if (m_count[GUMBO_TAG_SELECT] > 0 && !foreign) {
            const qsizetype select = find([](const Open &open) { return open.tag == GUMBO_TAG_SELECT; }, [](GumboTag edge) {
                return edge == GUMBO_TAG_TABLE || edge == GUMBO_TAG_TEMPLATE || edge == GUMBO_TAG_HTML;
            });
            if (select >= 0) {
                if (among(tag, {GUMBO_TAG_SELECT, GUMBO_TAG_INPUT, GUMBO_TAG_KEYGEN, GUMBO_TAG_TEXTAREA,
                                GUMBO_TAG_CAPTION, GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT,
                                GUMBO_TAG_THEAD, GUMBO_TAG_TR, GUMBO_TAG_TD, GUMBO_TAG_TH})) {
                    closeFrom(select);
                    if (tag == GUMBO_TAG_SELECT)
                        return;
                } else if (!among(tag, {GUMBO_TAG_OPTION, GUMBO_TAG_OPTGROUP, GUMBO_TAG_SCRIPT, GUMBO_TAG_TEMPLATE})) {
                    return;
                }
            }
        }
        // Forms do not nest.
        if (tag == GUMBO_TAG_FORM && m_count[GUMBO_TAG_FORM] > 0 && !foreign)
            return;
        // Outside a table gumbo ignores the table's parts.
        if ((kinds(tag) & TablePart) && m_count[GUMBO_TAG_TABLE] + m_count[GUMBO_TAG_TEMPLATE] == 0)
            return;
        if (isVoid(tag) || (isRawText(tag) && !foreign) || (selfClosing && foreign))
            return;
        // In SVG and MathML no tag closes another.
        switch (foreign || m_open.empty() ? GUMBO_TAG_UNKNOWN : tag) {
        case GUMBO_TAG_LI:
            closeItem({GUMBO_TAG_LI});
            break;
        case GUMBO_TAG_DD:
        case GUMBO_TAG_DT:
            closeItem({GUMBO_TAG_DD, GUMBO_TAG_DT});
            break;
        case GUMBO_TAG_A:
        case GUMBO_TAG_NOBR:
            closeFormatting({tag});
            break;
        case GUMBO_TAG_BUTTON:
            if (m_count[GUMBO_TAG_BUTTON] > 0) {
                const qsizetype at = find([](const Open &open) { return open.tag == GUMBO_TAG_BUTTON; }, isScopeEdge);
                if (at >= 0)
                    closeFrom(at);
            }
            break;
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
            closeIn({GUMBO_TAG_TD, GUMBO_TAG_TH}, {GUMBO_TAG_TR, GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD,
                                                   GUMBO_TAG_TFOOT, GUMBO_TAG_HTML, GUMBO_TAG_TEMPLATE});
            break;
        // A row closes the open row and cell; a table section or caption those and the open section.
        case GUMBO_TAG_TR:
            closeOutermost({GUMBO_TAG_TR, GUMBO_TAG_TD, GUMBO_TAG_TH});
            break;
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_THEAD:
        case GUMBO_TAG_TFOOT:
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_COLGROUP:
            closeOutermost({GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT, GUMBO_TAG_TR, GUMBO_TAG_TD,
                            GUMBO_TAG_TH, GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP});
            break;
        case GUMBO_TAG_TABLE:
            // Directly in a table a table ends it; in a cell it nests.
            closeIn({GUMBO_TAG_TABLE}, {GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_CAPTION, GUMBO_TAG_HTML,
                                        GUMBO_TAG_TEMPLATE});
            break;
        case GUMBO_TAG_OPTION:
        case GUMBO_TAG_OPTGROUP:
            if (m_open.back().tag == GUMBO_TAG_OPTION)
                closeFrom(qsizetype(m_open.size()) - 1);
            if (tag == GUMBO_TAG_OPTGROUP && !m_open.empty() && m_open.back().tag == GUMBO_TAG_OPTGROUP)
                closeFrom(qsizetype(m_open.size()) - 1);
            break;
        case GUMBO_TAG_RB:
        case GUMBO_TAG_RP:
        case GUMBO_TAG_RT:
        case GUMBO_TAG_RTC:
            closeIn({GUMBO_TAG_RB, GUMBO_TAG_RP, GUMBO_TAG_RT, GUMBO_TAG_RTC}, {GUMBO_TAG_RUBY, GUMBO_TAG_HTML});
            break;
        default:
            break;
        }
        if (closesParagraph(tag) && !foreign)
            closeParagraph();
        if (isHeading(tag) && !m_open.empty() && isHeading(m_open.back().tag))
            closeFrom(qsizetype(m_open.size()) - 1);

        if (m_open.size() >= size_t(HtmlNestingBound::maxOpenElements)) {
            leaveOut(from, to);
            ++m_leftOut[tag == GUMBO_TAG_UNKNOWN ? name : quint32(tag)];
            return;
        }
        Open element{tag, name, attributes, isFormatting(tag) && !foreign};
        element.foreign = tag == GUMBO_TAG_SVG || tag == GUMBO_TAG_MATH || foreign;
        if (element.listed)
            forgetFourthAlike(element);
        m_open.push_back(element);
        ++m_count[tag];
    }

    void end(GumboTag tag, quint32 name, qsizetype from, qsizetype to)
    {
        if (isVoid(tag))
            return;
        qsizetype at = -1;
        if (m_count[tag] > 0 && !m_open.empty() && m_open.back().foreign) {
            // SVG and MathML elements end by name whatever they hold.
            for (qsizetype i = qsizetype(m_open.size()) - 1; i >= 0 && m_open[size_t(i)].foreign && at < 0; --i) {
                if (m_open[size_t(i)].tag == tag && m_open[size_t(i)].name == name)
                    at = i;
            }
        }
        if (at < 0 && tag == GUMBO_TAG_FORM && m_count[tag] > 0) {
            // A form's end leaves what it holds open.
            at = find([](const Open &open) { return open.tag == GUMBO_TAG_FORM; }, isScopeEdge);
            if (at >= 0)
                erase(size_t(at));
            return;
        }
        if (at < 0 && m_count[tag] > 0) {
            if (tag == GUMBO_TAG_P)
                at = find([](const Open &open) { return open.tag == GUMBO_TAG_P; },
                          [](GumboTag edge) { return isScopeEdge(edge) || edge == GUMBO_TAG_BUTTON; });
            else if (tag == GUMBO_TAG_LI)
                at = find([](const Open &open) { return open.tag == GUMBO_TAG_LI; },
                          [](GumboTag edge) { return isScopeEdge(edge) || edge == GUMBO_TAG_UL || edge == GUMBO_TAG_OL; });
            else if (isScopeEdge(tag))
                at = find([&](const Open &open) { return open.tag == tag; },
                          [](GumboTag edge) { return edge == GUMBO_TAG_HTML || edge == GUMBO_TAG_TABLE || edge == GUMBO_TAG_TEMPLATE; });
            else if (isSpecial(tag))
                at = find([&](const Open &open) { return open.tag == tag; }, isScopeEdge);
            else
                at = find([&](const Open &open) { return open.tag == tag && open.name == name; }, isSpecial);
        }
        if (at >= 0) {
            closeFrom(at);
            return;
        }
        // The end of an element left out goes with it.
        const auto leftOut = m_leftOut.find(tag == GUMBO_TAG_UNKNOWN ? name : quint32(tag));
        if (leftOut != m_leftOut.end() && leftOut->second > 0) {
            --leftOut->second;
            leaveOut(from, to);
        }
    }

    // Where the tag whose attributes start here ends; -1 when the text ends first.
    qsizetype tagEnd(qsizetype i, bool *selfClosing) const
    {
        const char *d = m_in.constData();
        const qsizetype n = m_in.size();
        *selfClosing = false;
        while (true) {
            while (i < n && (blank(d[i]) || d[i] == '/')) {
                *selfClosing = d[i] == '/' && i + 1 < n && d[i + 1] == '>';
                ++i;
            }
            if (i >= n)
                return -1;
            if (d[i] == '>')
                return i + 1;
            *selfClosing = false;
            ++i;
            while (i < n && !blank(d[i]) && d[i] != '/' && d[i] != '>' && d[i] != '=')
                ++i;
            while (i < n && blank(d[i]))
                ++i;
            if (i < n && d[i] == '=') {
                ++i;
                while (i < n && blank(d[i]))
                    ++i;
                if (i >= n)
                    return -1;
                if (d[i] == '"' || d[i] == '\'') {
                    const void *close = std::memchr(d + i + 1, d[i], size_t(n - i - 1));
                    if (!close)
                        return -1;
                    i = static_cast<const char *>(close) - d + 1;
                } else {
                    while (i < n && !blank(d[i]) && d[i] != '>')
                        ++i;
                }
            }
        }
    }

    // The end tag of a raw text element (script, style, textarea…): where it starts, -1 for none.
    qsizetype rawTextEnd(qsizetype from, const char *name, qsizetype length) const
    {
        const char *d = m_in.constData();
        const qsizetype n = m_in.size();
        for (qsizetype i = m_in.indexOf("</", from); i >= 0; i = m_in.indexOf("</", i + 2)) {
            const qsizetype after = i + 2 + length;
            if (after <= n && qstrnicmp(d + i + 2, name, size_t(length)) == 0
                && (after == n || blank(d[after]) || d[after] == '/' || d[after] == '>'))
                return i;
        }
        return -1;
    }

    void scan()
    {
        const char *d = m_in.constData();
        const qsizetype n = m_in.size();
        qsizetype i = 0;
        while (i + 1 < n) {
            const void *lt = std::memchr(d + i, '<', size_t(n - i));
            if (!lt)
                return;
            const qsizetype text = i;
            i = static_cast<const char *>(lt) - d;
            if (i > text)
                reopen();
            if (i + 1 >= n)
                return;
            const char next = d[i + 1];
            if (next == '!' && i + 3 < n && d[i + 2] == '-' && d[i + 3] == '-') {
                const qsizetype body = i + 4;
                if (body < n && d[body] == '>') {
                    i = body + 1;
                } else if (body + 1 < n && d[body] == '-' && d[body + 1] == '>') {
                    i = body + 2;
                } else {
                    const qsizetype close = m_in.indexOf("-->", body);
                    const qsizetype bang = m_in.indexOf("--!>", body);
                    if (close < 0 && bang < 0)
                        return;
                    i = close >= 0 && (bang < 0 || close < bang) ? close + 3 : bang + 4;
                }
                continue;
            }
            const bool endTag = next == '/';
            const qsizetype nameStart = i + (endTag ? 2 : 1);
            if (nameStart >= n)
                return;
            if (!letter(d[nameStart])) {
                if (next == '!' || next == '?' || (endTag && d[nameStart] != '>')) {
                    // A comment of the tokenizer's own, to the next ">".
                    const qsizetype close = m_in.indexOf('>', nameStart);
                    if (close < 0)
                        return;
                    i = close + 1;
                } else {
                    i = endTag ? nameStart + 1 : i + 1;
                }
                continue;
            }
            qsizetype nameEnd = nameStart;
            while (nameEnd < n && !blank(d[nameEnd]) && d[nameEnd] != '/' && d[nameEnd] != '>')
                ++nameEnd;
            bool selfClosing = false;
            const qsizetype tagStop = tagEnd(nameEnd, &selfClosing);
            if (tagStop < 0)
                return;
            const GumboTag tag = gumbo_tagn_enum(d + nameStart, unsigned(nameEnd - nameStart));
            const quint32 name = tag == GUMBO_TAG_UNKNOWN ? nameHash(d + nameStart, nameEnd - nameStart) : 0;
            i = tagStop;
            if (endTag) {
                end(tag, name, nameStart - 2, tagStop);
                continue;
            }
            const bool foreign = inForeign();
            start(tag, name, nameHash(d + nameEnd, tagStop - nameEnd), nameStart - 1, tagStop, selfClosing);
            if (foreign)
                continue;
            if (tag == GUMBO_TAG_PLAINTEXT)
                return;
            if (isRawText(tag)) {
                i = rawTextEnd(tagStop, d + nameStart, nameEnd - nameStart);
                if (i < 0)
                    return;
            }
        }
    }

    const QByteArray m_in;
    QByteArray m_out;
    qsizetype m_copied = 0; // what of the input the output holds, once a tag is left out
    std::vector<Open> m_open;
    std::array<int, GUMBO_TAG_LAST + 1> m_count;
    std::unordered_map<quint32, int> m_leftOut; // start tags left out whose end has not come
    int m_pending = 0;
};

} // namespace

QByteArray HtmlNestingBound::bounded(const QByteArray &html)
{
    return NestingBound(html).bounded();
}
