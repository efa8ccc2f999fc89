/*
 * Each setter ignores an unchanged value, which avoids needless signals, and otherwise stores the
 * new one before emitting, so handlers read the current state.
 */
#include "app/list_status.h"

ListStatus::ListStatus(QObject *parent) : QObject(parent) {}

void ListStatus::setCount(int count)
{
    if (count == m_count)
        return;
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
