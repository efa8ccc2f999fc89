#include "features/content/markdown_parser.h"

#include "core/common/html_fragment.h"
#include "features/content/markdown_brackets.h"

#include <algorithm>
#include <memory>
#include <utility>

struct MarkdownCallbacks
{
    static MarkdownReader &reader(void *userdata) { return *static_cast<MarkdownReader *>(userdata); }

    // md4c can leave a span it never entered (emphasis around a broken image, found by fuzzing): readers
    // see spans properly nested, each left once, and none open across a block's edge.
    static void closeSpansDownTo(MarkdownReader &self, size_t count)
    {
        while (self.m_openSpans.size() > count) {
            const MD_SPANTYPE type = self.m_openSpans.back();
            self.m_openSpans.pop_back();
            self.leaveSpan(type, nullptr);
        }
    }

    static int enterBlock(MD_BLOCKTYPE type, void *detail, void *userdata)
    {
        MarkdownReader &self = reader(userdata);
        closeSpansDownTo(self, 0);
        self.enterBlock(type, detail);
        return 0;
    }
    static int leaveBlock(MD_BLOCKTYPE type, void *detail, void *userdata)
    {
        MarkdownReader &self = reader(userdata);
        closeSpansDownTo(self, 0);
        self.leaveBlock(type, detail);
        return 0;
    }
    static int enterSpan(MD_SPANTYPE type, void *detail, void *userdata)
    {
        MarkdownReader &self = reader(userdata);
        self.m_openSpans.push_back(type);
        self.enterSpan(type, detail);
        return 0;
    }
    static int leaveSpan(MD_SPANTYPE type, void *detail, void *userdata)
    {
        MarkdownReader &self = reader(userdata);
        const auto open = std::find(self.m_openSpans.rbegin(), self.m_openSpans.rend(), type);
        if (open == self.m_openSpans.rend())
            return 0;
        closeSpansDownTo(self, size_t(self.m_openSpans.rend() - open));
        self.m_openSpans.pop_back();
        self.leaveSpan(type, detail);
        return 0;
    }
    static int text(MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size, void *userdata)
    {
        MarkdownReader &self = reader(userdata);
        self.text(type, self.asWritten(text), size);
        return 0;
    }
};

namespace {
qsizetype tableCellBound(const QByteArray &source);
bool mayHoldDelimiterRow(const QByteArray &source);
}

void MarkdownReader::read(const QByteArray &source, bool autolinks)
{
    m_source = &source;
    m_openSpans.clear();
    const QByteArray standIns =
        m_bracketsAsWritten || mayHoldDelimiterRow(source) ? QByteArray() : inertBracketsStoodIn(source);
    m_parsed = standIns.isEmpty() ? source.constData() : standIns.constData();
    const bool tables = tableCellBound(source) <= 2 * source.size() + 4096;
    MD_PARSER parser{};
    parser.flags = MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS | (tables ? MD_FLAG_TABLES : 0)
        | (autolinks ? MD_FLAG_PERMISSIVEAUTOLINKS : 0);
    parser.enter_block = &MarkdownCallbacks::enterBlock;
    parser.leave_block = &MarkdownCallbacks::leaveBlock;
    parser.enter_span = &MarkdownCallbacks::enterSpan;
    parser.leave_span = &MarkdownCallbacks::leaveSpan;
    parser.text = &MarkdownCallbacks::text;
    md_parse(m_parsed, MD_SIZE(source.size()), &parser, this);
    m_parsed = nullptr;
}

const char *MarkdownReader::asWritten(const char *text) const
{
    if (!m_parsed || m_parsed == m_source->constData() || text < m_parsed || text >= m_parsed + m_source->size())
        return text;
    return m_source->constData() + (text - m_parsed);
}

qsizetype MarkdownReader::offsetOf(const char *text) const
{
    if (!m_source || text < m_source->constData() || text >= m_source->constData() + m_source->size())
        return -1;
    return text - m_source->constData();
}

QString MarkdownReader::literal(MD_TEXTTYPE type, const char *text, unsigned size)
{
    switch (type) {
    case MD_TEXT_NORMAL:
    case MD_TEXT_CODE:
    case MD_TEXT_HTML:
    case MD_TEXT_LATEXMATH:
        return QString::fromUtf8(text, qsizetype(size));
    case MD_TEXT_ENTITY:
        return entity(text, size);
    case MD_TEXT_NULLCHAR:
        return QString(QChar(0xfffd));
    case MD_TEXT_BR:
    case MD_TEXT_SOFTBR:
        break;
    }
    return {};
}

QString MarkdownReader::attribute(const MD_ATTRIBUTE &attribute)
{
    QString out;
    if (!attribute.text || !attribute.substr_offsets)
        return out;
    for (unsigned i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
        const MD_OFFSET from = attribute.substr_offsets[i];
        const MD_OFFSET to = attribute.substr_offsets[i + 1];
        out += literal(attribute.substr_types[i], asWritten(attribute.text) + from, to - from);
    }
    return out;
}

// md4c checks an entity's form only; what it stands for is HTML's, which gumbo knows.
QString MarkdownReader::entity(const char *text, unsigned size)
{
    const QByteArray written(text, qsizetype(size));
    if (written.startsWith("&#")) {
        const bool hex = written.size() > 2 && (written[2] == 'x' || written[2] == 'X');
        bool ok = false;
        const uint code = written.mid(hex ? 3 : 2, written.size() - (hex ? 4 : 3)).toUInt(&ok, hex ? 16 : 10);
        if (!ok || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return QString(QChar(0xfffd));
        const char32_t point = code;
        return QString::fromUcs4(&point, 1);
    }
    if (const auto found = m_entities.constFind(written); found != m_entities.cend())
        return *found;
    const QString raw = QString::fromLatin1(written);
    QString decoded = HtmlFragment(raw).textContent();
    // HTML also reads a known name followed by more letters ("&notit;" as "¬it;"); Markdown takes only
    // whole names, which stand for one or two characters.
    if (decoded == raw || decoded.toUcs4().size() > 2)
        decoded = raw;
    m_entities.insert(written, decoded);
    return decoded;
}

SourceLines::SourceLines(const QByteArray &source) : m_source(source)
{
    m_starts.push_back(0);
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n')
            ++i;
        if (source[i] == '\n' || source[i] == '\r')
            m_starts.push_back(i + 1);
    }
    m_starts.push_back(source.size() + 1);
}

int SourceLines::lineOf(qsizetype offset) const
{
    return int(std::upper_bound(m_starts.begin(), m_starts.end(), offset) - m_starts.begin()) - 1;
}

qsizetype SourceLines::end(int line) const
{
    qsizetype end = std::min(m_starts[size_t(line) + 1] - 1, m_source.size());
    while (end > start(line) && (m_source[end - 1] == '\n' || m_source[end - 1] == '\r'))
        --end;
    return end;
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// What stands before a line's content when it belongs to quotes or list items: ">" and blanks.
qsizetype prefixLength(QByteArrayView line)
{
    qsizetype length = 0;
    while (length < line.size() && (isBlank(line[length]) || line[length] == '>'))
        ++length;
    return length;
}

// The cells of a table row as GitHub splits it: at every "|" not escaped, less one at either edge.
QList<QByteArrayView> rowCells(QByteArrayView row)
{
    while (!row.isEmpty() && isBlank(row.front()))
        row = row.sliced(1);
    while (!row.isEmpty() && isBlank(row.back()))
        row.chop(1);
    if (row.startsWith('|'))
        row = row.sliced(1);
    if (row.endsWith('|') && !(row.size() >= 2 && row[row.size() - 2] == '\\'))
        row.chop(1);
    QList<QByteArrayView> cells;
    qsizetype from = 0;
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (row[i] == '\\') {
            ++i;
        } else if (row[i] == '|') {
            cells.append(row.sliced(from, i - from));
            from = i + 1;
        }
    }
    cells.append(row.sliced(from));
    return cells;
}

QByteArrayView trimmedView(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// A delimiter cell: dashes, a colon at either end for the alignment. Gives the count of dashes, 0 for none.
qsizetype delimiterDashes(QByteArrayView cell)
{
    cell = trimmedView(cell);
    if (cell.startsWith(':'))
        cell = cell.sliced(1);
    if (cell.endsWith(':'))
        cell.chop(1);
    if (cell.isEmpty() || cell.count('-') != cell.size())
        return 0;
    return cell.size();
}

// Whether a line, past its quote marks and indent, could be a table's delimiter row: only "|", ":", "-" and
// blanks, with a dash. Gives its cell count, 0 for none.
qsizetype delimiterRowCells(QByteArrayView line)
{
    line = line.sliced(prefixLength(line));
    bool dash = false;
    for (const char c : line) {
        if (c == '-')
            dash = true;
        else if (c != '|' && c != ':' && !isBlank(c))
            return 0;
    }
    return dash && line.contains('|') ? rowCells(line).size() : 0;
}

// At most how many cells md4c would give the source's tables: every line that could be a delimiter row,
// its cells over every line down to the next blank one. In time linear in the source.
qsizetype tableCellBound(const QByteArray &source)
{
    qsizetype bound = 0;
    qsizetype columns = 0; // of the table that may be running
    qsizetype from = 0;
    while (from <= source.size()) {
        qsizetype to = from;
        while (to < source.size() && source[to] != '\n' && source[to] != '\r')
            ++to;
        const QByteArrayView line = QByteArrayView(source).sliced(from, to - from);
        if (prefixLength(line) == line.size()) {
            columns = 0;
        } else if (const qsizetype cells = delimiterRowCells(line)) {
            // The header above it, or a row of the table running.
            columns = std::max(columns, cells);
            bound += columns;
        } else {
            bound += columns;
        }
        from = to + 1;
    }
    return bound;
}

// Cheap first look: a line that could be a delimiter row at all.
bool mayHoldDelimiterRow(const QByteArray &source)
{
    bool pipe = false;
    bool dash = false;
    bool other = false;
    bool inPrefix = true;
    for (const char c : source) {
        if (c == '\n' || c == '\r') {
            if (pipe && dash && !other)
                return true;
            pipe = dash = other = false;
            inPrefix = true;
            continue;
        }
        if (inPrefix && (isBlank(c) || c == '>'))
            continue;
        inPrefix = false;
        if (c == '|')
            pipe = true;
        else if (c == '-')
            dash = true;
        else if (c != ':' && !isBlank(c))
            other = true;
    }
    return pipe && dash && !other;
}

struct SourceEdit
{
    qsizetype from;
    qsizetype to;
    QByteArray text;
};

// Finds paragraphs that GitHub reads as a table from one of their lines on: md4c wants three dashes a
// delimiter cell and a table to start a block of its own.
class TableFinder : public MarkdownReader
{
public:
    explicit TableFinder(const QByteArray &source) : m_source(&source), m_lines(std::make_shared<SourceLines>(source)) {}

    std::vector<SourceEdit> edits;

protected:
    void enterBlock(MD_BLOCKTYPE type, void *) override
    {
        endParagraph();
        m_open.push_back(type);
        if (type == MD_BLOCK_P)
            startParagraph();
    }
    void leaveBlock(MD_BLOCKTYPE, void *) override
    {
        endParagraph();
        m_open.pop_back();
    }
    void enterSpan(MD_SPANTYPE, void *) override {}
    void leaveSpan(MD_SPANTYPE, void *) override {}
    void text(MD_TEXTTYPE type, const char *text, unsigned) override
    {
        // A tight list's items hold their text without a paragraph around it.
        if (!m_inParagraph && !m_open.empty() && m_open.back() == MD_BLOCK_LI)
            startParagraph();
        if (!m_inParagraph)
            return;
        if (type == MD_TEXT_SOFTBR || type == MD_TEXT_BR) {
            m_lineStarts.push_back(-1);
        } else if (m_lineStarts.back() < 0) {
            m_lineStarts.back() = offsetOf(text);
        }
    }

private:
    void startParagraph()
    {
        m_inParagraph = true;
        m_lineStarts = {-1};
    }

    void endParagraph()
    {
        if (std::exchange(m_inParagraph, false))
            paragraph();
    }

    QByteArrayView lineText(int line) const
    {
        return QByteArrayView(*m_source).sliced(m_lines->start(line), m_lines->end(line) - m_lines->start(line));
    }

    void paragraph()
    {
        for (size_t i = 1; i < m_lineStarts.size(); ++i) {
            if (m_lineStarts[i - 1] < 0 || m_lineStarts[i] < 0)
                continue;
            const int headerLine = m_lines->lineOf(m_lineStarts[i - 1]);
            const int delimiterLine = m_lines->lineOf(m_lineStarts[i]);
            const QByteArrayView header = lineText(headerLine);
            const QByteArrayView delimiter = lineText(delimiterLine);
            const QByteArrayView headerRow = header.sliced(prefixLength(header));
            const QByteArrayView delimiterRow = delimiter.sliced(prefixLength(delimiter));
            if (!headerRow.contains('|') || !delimiterRow.contains('|'))
                continue;
            const QList<QByteArrayView> cells = rowCells(delimiterRow);
            bool valid = true;
            bool shortDashes = false;
            for (const QByteArrayView cell : cells) {
                const qsizetype dashes = delimiterDashes(cell);
                valid = valid && dashes > 0;
                shortDashes = shortDashes || dashes < 3;
            }
            if (!valid || rowCells(headerRow).size() != cells.size())
                continue;
            if (i > 1) {
                const qsizetype at = m_lines->start(headerLine);
                QByteArray blank = header.first(prefixLength(header)).toByteArray();
                while (!blank.isEmpty() && isBlank(blank.back()))
                    blank.chop(1);
                edits.push_back({at, at, blank + '\n'});
            }
            if (shortDashes) {
                QByteArray written = "|";
                for (const QByteArrayView cell : cells) {
                    const QByteArrayView trimmed = trimmedView(cell);
                    written += (trimmed.startsWith(':') ? ":---" : "---") + QByteArray(trimmed.endsWith(':') ? ":" : "")
                        + '|';
                }
                edits.push_back({m_lineStarts[i], m_lines->end(delimiterLine), written});
            }
            // The table takes the rest of the paragraph as its rows.
            return;
        }
    }

    const QByteArray *m_source;
    std::shared_ptr<SourceLines> m_lines;
    std::vector<MD_BLOCKTYPE> m_open;
    bool m_inParagraph = false;
    std::vector<qsizetype> m_lineStarts; // of the paragraph's lines; -1 where no text showed where
};

// md4c drops a row's cells past its table's columns, yet it first takes every "|" of the row as a mark,
// which costs ever more per byte on a row of megabytes. A row with this many more "|" than any delimiter
// row has cells is written shorter.
constexpr qsizetype manyCells = 256;

// The body's lines, each as where it starts and where it ends without its line end.
std::vector<std::pair<qsizetype, qsizetype>> lineRanges(const QByteArray &source)
{
    std::vector<std::pair<qsizetype, qsizetype>> lines;
    for (qsizetype from = 0; from <= source.size();) {
        qsizetype to = from;
        while (to < source.size() && source[to] != '\n' && source[to] != '\r')
            ++to;
        lines.emplace_back(from, to);
        from = to + (to + 1 < source.size() && source[to] == '\r' && source[to + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// The body as md4c may read it for its blocks and tables: every line that holds more than so many "|", and
// neither could be a delimiter row nor stands above one, keeps only its first ones; the others become a
// character of no meaning to md4c. The rows' cells that show, and so every block, stay as they were.
// Empty when no line holds that many. keep is set to the most "|" a row may hold and still be read as it
// is: many more than the widest delimiter row's cells.
QByteArray wideRowsTrimmed(const QByteArray &source, qsizetype &keep)
{
    const auto lines = lineRanges(source);
    std::vector<qsizetype> delimiterCells;
    delimiterCells.reserve(lines.size());
    qsizetype widest = 0;
    for (const auto &[from, to] : lines) {
        delimiterCells.push_back(delimiterRowCells(QByteArrayView(source).sliced(from, to - from)));
        widest = std::max(widest, delimiterCells.back());
    }
    keep = widest + manyCells;
    QByteArray trimmed;
    for (size_t line = 0; line < lines.size(); ++line) {
        const auto [from, to] = lines[line];
        if (delimiterCells[line] > 0 || (line + 1 < lines.size() && delimiterCells[line + 1] > 0))
            continue;
        if (QByteArrayView(source).sliced(from, to - from).count('|') <= keep)
            continue;
        if (trimmed.isEmpty())
            trimmed = source;
        qsizetype pipes = 0;
        for (qsizetype at = from; at < to; ++at) {
            if (trimmed[at] == '|' && ++pipes > keep)
                trimmed[at] = char(0x80);
        }
    }
    return trimmed;
}

// Finds the rows of md4c's tables that hold many more "|" than their table shows cells, and writes them
// shorter.
class WideRows : public MarkdownReader
{
public:
    WideRows(const QByteArray &source, qsizetype keep)
        : m_source(&source), m_lines(std::make_shared<SourceLines>(source)), m_keep(keep)
    {
    }

    std::vector<SourceEdit> edits;

protected:
    void enterBlock(MD_BLOCKTYPE type, void *detail) override
    {
        if (type == MD_BLOCK_TABLE) {
            m_columns = qsizetype(static_cast<MD_BLOCK_TABLE_DETAIL *>(detail)->col_count);
            m_rows.clear();
            m_inTable = true;
        } else if (type == MD_BLOCK_TR && m_inTable) {
            m_rows.push_back(-1);
        }
    }
    void leaveBlock(MD_BLOCKTYPE type, void *) override
    {
        if (type == MD_BLOCK_TABLE && std::exchange(m_inTable, false))
            table();
    }
    void enterSpan(MD_SPANTYPE, void *) override {}
    void leaveSpan(MD_SPANTYPE, void *) override {}
    void text(MD_TEXTTYPE, const char *text, unsigned) override
    {
        if (m_inTable && !m_rows.empty() && m_rows.back() < 0)
            m_rows.back() = offsetOf(text);
    }

private:
    // A table's header stands on one line, its delimiter row on the next, each further row on one of its own.
    int lineOfRow(int header, size_t row) const { return row == 0 ? header : header + 1 + int(row); }

    void table()
    {
        const auto withText = std::find_if(m_rows.begin(), m_rows.end(), [](qsizetype at) { return at >= 0; });
        if (withText == m_rows.end())
            return;
        const size_t first = size_t(withText - m_rows.begin());
        const int header = m_lines->lineOf(*withText) - lineOfRow(0, first);
        for (size_t row = 0; row < m_rows.size(); ++row) {
            if (m_rows[row] >= 0 && m_lines->lineOf(m_rows[row]) != lineOfRow(header, row))
                return;
        }
        for (size_t row = 1; row < m_rows.size() && lineOfRow(header, row) < m_lines->count(); ++row)
            cut(lineOfRow(header, row));
    }

    // md4c reads a run of "|" as one, and drops the cells past the columns. Only up to where something could
    // hide a "|" (code, HTML, a link, an escape) is the row written shorter.
    void cut(int line)
    {
        const qsizetype from = m_lines->start(line);
        const qsizetype to = m_lines->end(line);
        const QByteArrayView row = QByteArrayView(*m_source).sliced(from, to - from);
        // A bare address or e-mail name, wherever it starts, may reach over cells in md4c's reading.
        if (row.count('|') <= m_keep || row.contains(':') || row.contains('@') || row.contains('.'))
            return;
        qsizetype runs = 0; // the edge one, then one after each cell
        for (qsizetype at = 0; at < row.size();) {
            const char c = row[at];
            if (c == '`' || c == '<' || c == '[' || c == ']' || c == '\\')
                return;
            if (c != '|') {
                ++at;
                continue;
            }
            if (++runs > m_columns) {
                edits.push_back({from + at + 1, to, {}});
                return;
            }
            qsizetype end = at + 1;
            while (end < row.size() && row[end] == '|')
                ++end;
            if (end > at + 1)
                edits.push_back({from + at + 1, from + end, {}});
            at = end;
        }
    }

    const QByteArray *m_source;
    std::shared_ptr<SourceLines> m_lines;
    qsizetype m_keep;
    qsizetype m_columns = 0;
    bool m_inTable = false;
    std::vector<qsizetype> m_rows; // where each row's first text stands; -1 for a row without text
};

QByteArray edited(const QByteArray &source, const std::vector<SourceEdit> &edits)
{
    if (edits.empty())
        return source;
    QByteArray edited;
    edited.reserve(source.size() + qsizetype(edits.size()) * 8);
    qsizetype kept = 0;
    for (const SourceEdit &edit : edits) {
        if (edit.from < kept)
            continue;
        edited += QByteArrayView(source).sliced(kept, edit.from - kept);
        edited += edit.text;
        kept = edit.to;
    }
    edited += QByteArrayView(source).sliced(kept);
    return edited;
}

} // namespace

QByteArray markdownSource(const QString &markdown)
{
    const QByteArray source = markdown.toUtf8();
    if (!mayHoldDelimiterRow(source))
        return source;
    qsizetype keep = 0;
    const QByteArray trimmed = wideRowsTrimmed(source, keep);
    const QByteArray tables =
        edited(source, readMarkdown(trimmed.isEmpty() ? source : trimmed, false, TableFinder(source)).edits);
    if (trimmed.isEmpty())
        return tables;
    // The tables written anew read their rows now.
    qsizetype tableKeep = 0;
    const QByteArray tablesTrimmed = wideRowsTrimmed(tables, tableKeep);
    if (tablesTrimmed.isEmpty())
        return tables;
    return edited(tables, readMarkdown(tablesTrimmed, false, WideRows(tables, tableKeep)).edits);
}
