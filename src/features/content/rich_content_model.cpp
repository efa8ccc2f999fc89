/*
 * Turns a rich body into list rows on a worker and answers the view's questions about them.
 * setContent() and the two colour setters start convert(), which takes a new generation number,
 * hands plain values to ConversionWorker and, back in the model, swaps in m_markdown and m_blocks
 * together or restyles the blocks in place. data() and linkAddress() read whatever m_blocks holds,
 * so during a conversion they still answer for the previous body. The static block functions take
 * the block as an argument and need no model instance.
 */
#include "features/content/rich_content_model.h"

#include "core/common/detached_task.h"
#include "core/widgets/sticker_image_provider.h"
#include "features/content/conversion_worker.h"
#include "features/content/rich_content_normalizer.h"

#include <QCoroFuture>
#include <QPointer>
#include <QQmlEngine>

#include <utility>

namespace {

// One text for the whole table, so that its columns line up and it selects like the rest of the body. The
// cells are escaped styled text already.
QString tableHtml(const RichBlock &block)
{
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" "
                                  "style=\"border-collapse:collapse; border-color:#a0a7b0\">");
    for (qsizetype row = 0; row < block.rows.size(); ++row) {
        // Row 0 gets th cells only when the table has a header row; otherwise it is written as td
        // like the rest.
        const bool header = block.headerRow && row == 0;
        html += QStringLiteral("<tr>");
        for (const QString &cell : block.rows[row])
            html += (header ? QStringLiteral("<th>") : QStringLiteral("<td>")) + cell
                + (header ? QStringLiteral("</th>") : QStringLiteral("</td>"));
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// A text item cannot set a line height of its own for rich text; the block carries it.
QString styledHtml(const RichBlock &block)
{
    if (block.kind == RichBlockKind::Table)
        return tableHtml(block);
    // Zero means no wrapper. A level 1 heading gets 135%, level 2 gets 140% and levels 3 to 6 stay
    // as they are; other text gets 160% inside a quote and 170% outside.
    int lineHeight = 0;
    if (block.kind == RichBlockKind::Heading)
        lineHeight = block.level == 1 ? 135 : block.level == 2 ? 140 : 0;
    else
        lineHeight = block.quoteDepth > 0 ? 160 : 170;
    if (lineHeight == 0 || block.html.isEmpty())
        return block.html;
    // arg() runs on the fixed template before the block's text is appended, so a "%1" within that
    // text is never taken for a placeholder. For 170 the style reads "line-height:170%".
    return QStringLiteral("<div style=\"line-height:%1%\">").arg(lineHeight) + block.html + QStringLiteral("</div>");
}

// The Markdown travels with the blocks made from it, so both are stored together and a later
// change of colour can start from the Markdown.
struct Conversion
{
    QString markdown;
    QList<RichBlock> blocks;
};

} // namespace

RichContentModel::RichContentModel(QObject *parent) : QAbstractListModel(parent) {}

void RichContentModel::holdConversions(bool held)
{
    ConversionWorker::hold(held);
}

int RichContentModel::heldConversions()
{
    return ConversionWorker::held();
}

void RichContentModel::setContent(const QString &content)
{
    if (content == m_content)
        return;
    if (QQmlEngine *engine = qmlEngine(this))
        StickerImageProvider::install(engine);
    m_content = content;
    // Announces the new content at once; convert() sends the same signal again when the Markdown
    // and the rows follow.
    Q_EMIT contentChanged();
    startDetached(convert(content, std::nullopt, m_colors));
}

QCoro::Task<> RichContentModel::convert(QString content, std::optional<QString> markdown, RichTextColors colors)
{
    // The model can be destroyed while the worker runs, so the code after co_await may touch
    // members only once this pointer has been checked.
    QPointer<RichContentModel> self(this);
    // Numbers the conversions so that only the newest one applies. If a body takes 1 and a colour
    // change then takes 2, result 1 compares 1 with 2 and is dropped, in whichever order the two
    // finish.
    const quint64 generation = ++m_generation;
    // Overlapping conversions count as one busy period: only the call that finds the flag off
    // sends the signal.
    if (!std::exchange(m_converting, true))
        Q_EMIT convertingChanged();
    const bool recolouring = markdown.has_value();
    m_convertingContent = !recolouring;
    // Plain values in, plain values out: the worker shares nothing with the model.
    QFuture<Conversion> pending =
        ConversionWorker::run([content = std::move(content), markdown = std::move(markdown), colors] {
            Conversion conversion;
            // A recolouring brings its Markdown along and skips the normalising step.
            conversion.markdown = markdown ? *markdown : normalizeRichContent(content);
            conversion.blocks = richBlocksFromMarkdown(conversion.markdown, colors);
            return conversion;
        });
    Conversion conversion = co_await pending;
    // The pointer is tested first because m_generation belongs to the model. An overtaken
    // conversion leaves m_converting on; the newer one clears it.
    if (!self || generation != m_generation)
        co_return;

    // New colours on the same Markdown give the same blocks restyled: rows change in place, so a list
    // keeps its place.
    if (recolouring && conversion.blocks.size() == m_blocks.size()) {
        m_blocks = std::move(conversion.blocks);
        // An empty list has no first or last row to name. The link and code colours sit in styled
        // text, so only the two roles that carry it are reported.
        if (!m_blocks.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_blocks.size()) - 1), {HtmlRole, CellsRole});
    } else {
        // The row count may differ here, so the swap happens inside a reset, and contentChanged()
        // follows once the Markdown and the rows agree again.
        beginResetModel();
        m_markdown = std::move(conversion.markdown);
        m_blocks = std::move(conversion.blocks);
        endResetModel();
        Q_EMIT contentChanged();
    }
    // Cleared before the signals, so that a handler which reads converting() sees the finished
    // state.
    m_converting = false;
    Q_EMIT convertingChanged();
    Q_EMIT converted();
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

// Picks the cheapest conversion that still ends in the current colours. A running body conversion
// is started over, because m_markdown still belongs to the previous body; a running recolouring is
// overtaken by a new one. With no blocks and nothing running there is nothing to restyle, and the
// next conversion picks up m_colors anyway.
void RichContentModel::recolour()
{
    Q_EMIT colorsChanged();
    // While a body converts, it converts again in the new colours; otherwise only its blocks are made anew.
    if (m_converting && m_convertingContent)
        startDetached(convert(m_content, std::nullopt, m_colors));
    else if (!m_blocks.isEmpty() || m_converting)
        startDetached(convert(m_content, m_markdown, m_colors));
}

int RichContentModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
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
    // The row comes from QML and may be left over from before a reset, so it is checked against
    // the current blocks.
    if (row < 0 || row >= m_blocks.size())
        return {};
    return linkOf(m_blocks.at(row), href);
}

QString RichContentModel::plainText() const
{
    // Reads the stored Markdown, not m_content, so it is empty before the first result and shows
    // the previous body while a new one converts.
    return richContentToPlainText(m_markdown);
}

QVariant RichContentModel::blockValue(const RichBlock &block, int role, int index, int count)
{
    // The index and count matter only to the last two roles. A body of one block, index 0 of count
    // 1, is both first and last.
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
        // Each row goes in as one value holding its list of cells, so a table of two rows and
        // three columns gives two entries of three.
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
    // Delegates refer to these names as text, so a renamed one fails only at run time.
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
    // "#1" gives index 1, the second link. Text that is not a number, a negative index, or "#2"
    // for a block with two links all give "".
    const int index = href.mid(1).toInt(&ok);
    if (!ok || index < 0 || index >= block.links.size())
        return {};
    // Written only after the filter let it pass; filtered again so nothing else can slip through here.
    const auto address = safeHttpUri(block.links.at(index));
    return address ? markdownAddress(*address) : QString();
}
