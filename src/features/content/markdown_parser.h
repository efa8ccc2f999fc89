#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <md4c.h>

#include <vector>

// Reading Markdown with the GitHub-flavoured set (tables, strikethrough, task lists, optionally bare
// autolinks) through md4c, whose every construct reads in time linear in its text. A reader sees the
// document as events, in order; nothing here nests on the stack however deep the document does.

// The body as UTF-8, with the GitHub tables md4c would not take as tables written so that it does: a
// delimiter row of one or two dashes a cell, and a table directly under a paragraph's lines.
QByteArray markdownSource(const QString &markdown);

class MarkdownReader
{
public:
    virtual ~MarkdownReader() = default;

    // Reads the whole source. A paragraph with very many brackets is read with those that can form no link
    // standing in for (see markdown_brackets.h); the reader sees them as written. md4c pads every row of a
    // table out to the delimiter row's width, so a wide delimiter row over many short rows makes work growing
    // with the square of the body: a source whose tables could pad out to more cells than it has bytes (twice
    // over) is read without tables.
    void read(const QByteArray &source, bool autolinks);

protected:
    virtual void enterBlock(MD_BLOCKTYPE type, void *detail) = 0;
    virtual void leaveBlock(MD_BLOCKTYPE type, void *detail) = 0;
    virtual void enterSpan(MD_SPANTYPE type, void *detail) = 0;
    virtual void leaveSpan(MD_SPANTYPE type, void *detail) = 0;
    virtual void text(MD_TEXTTYPE type, const char *text, unsigned size) = 0;

    // What a piece of text reads as: entities decoded, a NUL as U+FFFD, breaks as nothing.
    QString literal(MD_TEXTTYPE type, const char *text, unsigned size);
    // An address or title, its escapes already resolved by the parser, its entities decoded here.
    QString attribute(const MD_ATTRIBUTE &attribute);
    // Where a piece of text stands in the source; -1 for text the parser made up (breaks, indents).
    qsizetype offsetOf(const char *text) const;

    // Set by a reader that must see every bracket as a mark, as the one finding the inert ones does.
    bool m_bracketsAsWritten = false;

private:
    QString entity(const char *text, unsigned size);
    // Where the parser's text stands in the source when it read the source with stand-ins.
    const char *asWritten(const char *text) const;

    const QByteArray *m_source = nullptr;
    const char *m_parsed = nullptr; // what the parser reads: the source, or a copy of it with stand-ins
    std::vector<MD_SPANTYPE> m_openSpans;
    QHash<QByteArray, QString> m_entities;

    friend struct MarkdownCallbacks;
};

template<typename Reader>
Reader readMarkdown(const QByteArray &source, bool autolinks, Reader reader)
{
    reader.read(source, autolinks);
    return reader;
}

// The lines of a source as the parser counts them (ending at "\n", "\r\n" or "\r").
class SourceLines
{
public:
    explicit SourceLines(const QByteArray &source);
    int count() const { return int(m_starts.size()) - 1; }
    int lineOf(qsizetype offset) const;
    qsizetype start(int line) const { return m_starts[size_t(line)]; }
    // Without its line end.
    qsizetype end(int line) const;

private:
    const QByteArray &m_source;
    std::vector<qsizetype> m_starts;
};
