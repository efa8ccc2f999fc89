#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What a block of a rich body is; the view picks its look from this alone.
namespace RichBlockKinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(RichBlockKind)

enum class RichBlockKind {
    Paragraph, // styled text
    Heading,   // styled text of a level 1 … 6
    ListItem,  // styled text after its marker; continuation blocks of an item have no marker
    Code,      // a fenced or indented code block: its text, unstyled
    Image,     // a picture of its own: address and alt text
    Rule,      // a horizontal line
    Table,     // rows of styled cells, the first row the header when the table has one
};
Q_ENUM_NS(RichBlockKind)

} // namespace RichBlockKinds

using RichBlockKinds::RichBlockKind;

// One block of a rich body, in reading order. Styled text is Qt rich text built only from escaped pieces and
// the tags this model writes itself; a link in it is written as href="#n", n indexing the block's own
// links, whose addresses have passed the rich-content address filter. Stickers are inline images of the
// "image://sticker/<code>" provider.
struct RichBlock
{
    RichBlockKind kind = RichBlockKind::Paragraph;
    int level = 0;      // headings: 1 … 6
    int quoteDepth = 0; // the block quotes around the block
    int listDepth = 0;  // the lists around it; 0 outside every list
    QString marker;     // list items: "•", "3.", "☐" or "☑"; empty for an item's further blocks
    QString html;       // paragraphs, headings and list items
    QStringList links;  // the addresses behind href="#0", "#1" … in the block's styled text
    QString code;       // code blocks: the text without its last line feed
    QString language;   // code blocks: the fence's info word
    QUrl image;         // images
    QString alt;        // images: the alt text, "图片" when there is none
    int columns = 0;    // tables
    bool headerRow = false;
    QList<QStringList> rows; // tables: styled cells, each row padded to the column count; their links are
                             // the block's links

    friend bool operator==(const RichBlock &, const RichBlock &) = default;
};

// The colours that styled text carries inline, since a text item cannot style a link itself.
struct RichTextColors
{
    QColor link = QColor(0x1e, 0x88, 0xe5);
    QColor codeBackground = QColor(0xec, 0xee, 0xf1);
};

// The blocks of a Markdown text (the GitHub-flavoured set: tables, strikethrough, autolinks, task lists).
// Raw HTML stays the literal text it was written as; links and images whose address the filter refuses
// keep only their text; a refused image shows its alt text. Walks every node of the parsed tree once, and
// below a bounded depth takes a subtree's text alone, so hostile nesting cannot exhaust the stack.
QList<RichBlock> richBlocksFromMarkdown(const QString &markdown, const RichTextColors &colors = {});

// The sticker code of a Markdown image's alt text ("sticker:" and the code), or "" for any other image.
QString stickerCodeOfAlt(const QString &alt);
