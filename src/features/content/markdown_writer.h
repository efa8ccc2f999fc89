#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// Writing Markdown (or plain text) from a tree in one pass, in time linear in what is written, however the
// tree nests. Used by the rich content conversions.

// Hostile bodies may nest without end; below this depth a subtree only contributes its text.
constexpr int markdownMaxNesting = 200;

// Runs of empty lines become one.
QString collapseBlankLines(QString text);

// The text being written. Our own markup goes in as it is; outside text too, except where it would make a
// link, an image or a reference definition of its own ("](", "]:"), an autolink ("<scheme:…>",
// "<name@host>") or an image of a link of ours ("!" before our "["): there a backslash goes before it. Code
// is no exception: it can be left by its own backticks, and a backslash showing in it is the lesser harm.
// Without escaping it only collects.
class MarkdownText
{
public:
    explicit MarkdownText(bool escaping);

    void markup(QStringView text);
    void text(QStringView text);
    const QString &written() const { return m_out; }
    QString take() { return std::move(m_out); }

private:
    void put(QChar c, bool outside);

    QString m_out;
    bool m_escaping;
    qsizetype m_backslashes = 0; // backslashes that end the text so far
    bool m_bracketEnds = false;  // the text ends with an unescaped "]" of outside text
    bool m_bangEnds = false;     // or with an unescaped "!", which would turn a link of ours into an image
    qsizetype m_angle = -1;      // an unescaped "<" of outside text that may open an autolink
};

// An element of the output. One that trims its content writes its opening when the first visible character
// of that content arrives, its closing after it, and its empty form when none arrived; so nothing written
// is ever written again or moved. Only elements that trim have openings.
struct MarkdownElement
{
    enum class Kind { Plain, Quote, List, Item };
    Kind kind = Kind::Plain;
    bool trims = true;
    QString opening;
    QString closing;
    QString emptyForm;
    // A list: what goes between two items, and before each (a number and ". " when numbered). Its items
    // are elements of kind Item directly inside it.
    QString separator;
    QString bullet;
    bool numbered = false;

    // Filled in while writing.
    int items = 0;
    int quotes = 0; // quotes around its content, itself included
    bool started = false;
    qsizetype openedAt = -1; // where the first visible character of its opening went
};

// Writes elements as they are entered and left. Blanks are held back until the next visible character shows
// that they stand inside every open element rather than at an edge of one; inside a quote, held blanks with
// a line break become one line break and the quote marks, so every line of a quote carries them.
class MarkdownWriter
{
public:
    MarkdownWriter(bool escaping, MarkdownElement root);

    void push(MarkdownElement element);
    void pop();
    void text(QStringView text) { write(text, true); }
    void markup(QStringView text) { write(text, false); }

    const MarkdownElement &top() const { return m_elements.back(); }
    const QString &written() const { return m_out.written(); }
    // Leaves every element still open, the root last.
    QString finish();

private:
    struct HeldRun
    {
        int level; // the element whose content the blanks are in
        qsizetype from;
    };

    int topLevel() const { return int(m_elements.size()) - 1; }
    void write(QStringView text, bool outside);
    void hold(QStringView blanks, int level);
    void dropHeld(int level);
    void lowerHeld(int level);
    void flush();
    QString openingOf(int level) const;
    void startAll();

    std::vector<MarkdownElement> m_elements;
    MarkdownText m_out;
    QString m_blanks;
    std::vector<HeldRun> m_held; // runs of m_blanks, outermost element first
    int m_firstEmpty = 0;        // the first element whose content has no visible character yet
    int m_emptyTrimming = 0;     // elements from m_firstEmpty on that trim their content
};
