#pragma once

#include "features/content/export/article_export_data.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <memory>

class QPainter;
class QTextDocument;

// The readable form of a colour on white: its hue and saturation with the HSL lightness in 0.28 … 0.52.
QColor onWhite(const QColor &color);

// The long image's page: a white sheet 720 logical pixels wide holding the title, the author row, the body's
// blocks, the comments, the footer and the source link. It is laid out once, when made, and painted band by
// band; text sizes follow the content scale, images and spacing do not.
class ExportArticleWidget
{
public:
    static constexpr int pageWidth = 720;
    static constexpr int imageMaxWidth = 640;

    struct Content
    {
        ArticleExportData data;
        QString markdown;             // the body, sticker placeholders already turned into codes
        QHash<QString, QImage> images; // the decoded images by address; a missing one shows its placeholder
        QList<ArticleExportComment> comments; // without image links
        bool includeFooter = false;
        double contentScale = 1.0; // already clamped
        QColor brand = QColor(0xFB, 0x72, 0x99);
    };

    explicit ExportArticleWidget(Content content);
    ~ExportArticleWidget();
    ExportArticleWidget(const ExportArticleWidget &) = delete;
    ExportArticleWidget &operator=(const ExportArticleWidget &) = delete;

    // The laid-out height in logical pixels.
    int height() const { return m_height; }
    // Paints the logical rows from top on; the painter's origin is that row, its scale the pixel ratio.
    void paint(QPainter &painter, qreal top, qreal rows) const;
    // Where each image is drawn, for tests and for decoding at the drawn size.
    QList<QRectF> imageBoxes() const;

    static QString footerAddress();

private:
    struct Piece;
    struct Cursor;

    void layOut();
    void addBlocks(Cursor &cursor, const QString &markdown, qreal left, qreal width);
    // A 1-pixel line across the text column at the cursor, which it leaves where it was.
    void addRule(Cursor &cursor);
    void addComments(Cursor &cursor);
    void addFooter(Cursor &cursor);
    void addText(Cursor &cursor, const QString &html, int pixelSize, QColor color, qreal lineHeight, int weight,
                 qreal left, qreal width, bool monospace = false);
    void addLine(Cursor &cursor, const QString &text, int pixelSize, QColor color, int weight, qreal left,
                 qreal width);
    // A list item's marker in the room before its text, on the text's first baseline.
    void addMarker(const Piece &text, const QString &marker, int pixelSize, QColor color, qreal room);
    void addBadge(Cursor &cursor, const QString &name, qreal left, qreal radius, int pixelSize);
    int scaled(int pixelSize) const;
    // The column a list marker takes before its item's text.
    qreal markerRoom(const QString &marker, int pixelSize) const;

    Content m_content;
    std::vector<std::unique_ptr<Piece>> m_pieces;
    int m_height = 0;
};
