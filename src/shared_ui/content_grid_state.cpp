/*
 * Derives what a content grid shows from the inputs set on it. The loading, error and paging
 * setters emit inputsChanged, which runs update; update signals a new body or footer only when the
 * result differs from the one last announced. Width and window shape instead go to the row model
 * as a tile height and a column count.
 */
#include "shared_ui/content_grid_state.h"

#include "shared_ui/grid_geometry.h"

ContentGridState::ContentGridState(QObject *parent) : QObject(parent), m_rows(new ContentGridRows(this))
{
    connect(this, &ContentGridState::inputsChanged, this, &ContentGridState::update);
}

void ContentGridState::setItems(ContentListModel *items)
{
    if (items == m_items)
        return;
    if (m_items)
        disconnect(m_items, nullptr, this, nullptr);
    m_items = items;
    // A changed count can switch between placeholder and list without any input changing.
    if (m_items)
        connect(m_items, &KeyedListModel::countChanged, this, &ContentGridState::update);
    // The rows take the new list before itemsChanged goes out, so a handler finds them laid out.
    // The update afterwards is needed because a swapped list need not emit countChanged.
    m_rows->setSource(items);
    Q_EMIT itemsChanged();
    update();
}

void ContentGridState::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT inputsChanged();
}

void ContentGridState::setHasError(bool hasError)
{
    if (hasError == m_hasError)
        return;
    m_hasError = hasError;
    Q_EMIT inputsChanged();
}

void ContentGridState::setPages(bool pages)
{
    if (pages == m_pages)
        return;
    m_pages = pages;
    Q_EMIT inputsChanged();
}

void ContentGridState::setLoadingMore(bool loadingMore)
{
    if (loadingMore == m_loadingMore)
        return;
    m_loadingMore = loadingMore;
    Q_EMIT inputsChanged();
}

void ContentGridState::setHasMore(bool hasMore)
{
    if (hasMore == m_hasMore)
        return;
    m_hasMore = hasMore;
    Q_EMIT inputsChanged();
}

void ContentGridState::setFreshCount(int freshCount)
{
    if (freshCount == m_freshCount)
        return;
    m_freshCount = freshCount;
    m_rows->setFreshCount(freshCount);
    Q_EMIT freshCountChanged();
}

void ContentGridState::setWidth(qreal width)
{
    if (width == m_width)
        return;
    m_width = width;
    // The width changes only the tile's size; the column count depends on the window's shape
    // alone.
    m_rows->setTileHeight(tileHeight());
    Q_EMIT geometryChanged();
}

void ContentGridState::setLandscape(bool landscape)
{
    if (landscape == m_landscape)
        return;
    m_landscape = landscape;
    // columns() already reads the new shape here, and the tile height follows from it, so both are
    // passed on.
    m_rows->setColumns(columns());
    m_rows->setTileHeight(tileHeight());
    Q_EMIT geometryChanged();
}

ListBody ContentGridState::body() const
{
    // A missing or destroyed list counts as having no items.
    return ListStates::bodyOf(m_loading, m_hasError, m_items ? m_items->count() : 0);
}

ListFooter ContentGridState::footer() const
{
    return ListStates::footerOf(m_pages, m_loadingMore, m_hasError, m_hasMore);
}

int ContentGridState::columns() const
{
    return GridGeometry::columnsFor(m_landscape);
}

qreal ContentGridState::tileWidth() const
{
    return GridGeometry::tileWidth(m_width, columns());
}

qreal ContentGridState::tileHeight() const
{
    return GridGeometry::tileHeight(tileWidth());
}

void ContentGridState::update()
{
    // The getters compute afresh on each call; the shown values serve only to detect a change.
    const ListBody nextBody = body();
    if (nextBody != m_shownBody) {
        m_shownBody = nextBody;
        Q_EMIT bodyChanged();
    }
    const ListFooter nextFooter = footer();
    if (nextFooter != m_shownFooter) {
        m_shownFooter = nextFooter;
        Q_EMIT footerChanged();
    }
}
