#include "features/content/rich_content_model.h"

#include "core/widgets/sticker_image_provider.h"
#include "features/content/rich_content_normalizer.h"

#include <QQmlEngine>

namespace {

// A text item cannot set a line height of its own for rich text; the block carries it.
QString styledHtml(const RichBlock &block)
{
    int lineHeight = 0;
    if (block.kind == RichBlockKind::Heading)
        lineHeight = block.level == 1 ? 135 : block.level == 2 ? 140 : 0;
    else
        lineHeight = block.quoteDepth > 0 ? 160 : 170;
    if (lineHeight == 0 || block.html.isEmpty())
        return block.html;
    return QStringLiteral("<div style=\"line-height:%1%\">").arg(lineHeight) + block.html + QStringLiteral("</div>");
}

} // namespace

RichContentModel::RichContentModel(QObject *parent) : QAbstractListModel(parent) {}

void RichContentModel::setContent(const QString &content)
{
    if (content == m_content)
        return;
    if (QQmlEngine *engine = qmlEngine(this))
        StickerImageProvider::install(engine);
    beginResetModel();
    m_content = content;
    m_markdown = normalizeRichContent(content);
    m_blocks = richBlocksFromMarkdown(m_markdown, m_colors);
    endResetModel();
    Q_EMIT contentChanged();
}

void RichContentModel::setLinkColor(const QColor &color)
{
    if (color == m_colors.link)
        return;
    m_colors.link = color;
    recolour();
}

void RichContentModel::setCodeBackground(const QColor &color)
{
    if (color == m_colors.codeBackground)
        return;
    m_colors.codeBackground = color;
    recolour();
}

// The same Markdown gives the same blocks in other colours: rows change in place, so a list keeps its place.
void RichContentModel::recolour()
{
    Q_EMIT colorsChanged();
    if (m_blocks.isEmpty())
        return;
    m_blocks = richBlocksFromMarkdown(m_markdown, m_colors);
    Q_EMIT dataChanged(index(0), index(int(m_blocks.size()) - 1), {HtmlRole, CellsRole});
}

int RichContentModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_blocks.size());
}

QVariant RichContentModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_blocks.size())
        return {};
    return blockValue(m_blocks.at(index.row()), role, index.row(), int(m_blocks.size()));
}

QHash<int, QByteArray> RichContentModel::roleNames() const
{
    return blockRoleNames();
}

QString RichContentModel::linkAddress(int row, const QString &href) const
{
    if (row < 0 || row >= m_blocks.size())
        return {};
    return linkOf(m_blocks.at(row), href);
}

QString RichContentModel::plainText() const
{
    return richContentToPlainText(m_markdown);
}

QVariant RichContentModel::blockValue(const RichBlock &block, int role, int index, int count)
{
    switch (role) {
    case BlockKindRole:
        return int(block.kind);
    case LevelRole:
        return block.level;
    case QuoteDepthRole:
        return block.quoteDepth;
    case ListDepthRole:
        return block.listDepth;
    case MarkerRole:
        return block.marker;
    case HtmlRole:
        return styledHtml(block);
    case CodeRole:
        return block.code;
    case LanguageRole:
        return block.language;
    case ImageRole:
        return block.image.isEmpty() ? QString() : QString::fromLatin1(block.image.toEncoded());
    case AltRole:
        return block.alt;
    case ColumnsRole:
        return block.columns;
    case HeaderRowRole:
        return block.headerRow;
    case CellsRole: {
        QVariantList rows;
        for (const QStringList &cells : block.rows)
            rows.append(cells);
        return rows;
    }
    case BodyFirstRole:
        return index == 0;
    case BodyLastRole:
        return index == count - 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> RichContentModel::blockRoleNames()
{
    return {
        {BlockKindRole, "blockKind"},   {LevelRole, "level"},         {QuoteDepthRole, "quoteDepth"},
        {ListDepthRole, "listDepth"},   {MarkerRole, "marker"},       {HtmlRole, "html"},
        {CodeRole, "code"},             {LanguageRole, "language"},   {ImageRole, "image"},
        {AltRole, "alt"},               {ColumnsRole, "columns"},     {HeaderRowRole, "headerRow"},
        {CellsRole, "cells"},           {BodyFirstRole, "bodyFirst"}, {BodyLastRole, "bodyLast"},
    };
}

QString RichContentModel::linkOf(const RichBlock &block, const QString &href)
{
    if (!href.startsWith(u'#'))
        return {};
    bool ok = false;
    const int index = href.mid(1).toInt(&ok);
    if (!ok || index < 0 || index >= block.links.size())
        return {};
    // Written only after the filter let it pass; filtered again so nothing else can slip through here.
    const auto address = safeHttpUri(block.links.at(index));
    return address ? markdownAddress(*address) : QString();
}
