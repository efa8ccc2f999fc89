/*
 * Holds the inputs of a list page and announces a change of them through one shared signal, while
 * body, footer and loadsOnScroll are worked out anew from those inputs when read.
 */
#include "shared_ui/list_status.h"

ListStatus::ListStatus(QObject *parent) : QObject(parent) {}

void ListStatus::setCount(int count)
{
    if (count == m_count)
        return;
    // Stored before the signal, since bindings re-read body() from it during the emit.
    m_count = count;
    Q_EMIT changed();
}

void ListStatus::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT changed();
}

void ListStatus::setHasError(bool hasError)
{
    if (hasError == m_hasError)
        return;
    m_hasError = hasError;
    Q_EMIT changed();
}

void ListStatus::setPages(bool pages)
{
    if (pages == m_pages)
        return;
    m_pages = pages;
    Q_EMIT changed();
}

void ListStatus::setLoadingMore(bool loadingMore)
{
    if (loadingMore == m_loadingMore)
        return;
    m_loadingMore = loadingMore;
    Q_EMIT changed();
}

void ListStatus::setHasMore(bool hasMore)
{
    if (hasMore == m_hasMore)
        return;
    m_hasMore = hasMore;
    Q_EMIT changed();
}
