#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What a list page shows, in the order of precedence every list follows.
namespace ListStates {
Q_NAMESPACE
QML_NAMED_ELEMENT(ListState)

// The body: a placeholder while nothing is held, else the list.
enum class ListBody {
    Loading, // the first page is loading
    Error,   // the last load failed
    Empty,   // the empty text
    List,
};
Q_ENUM_NS(ListBody)

// The end of a list that pages.
enum class ListFooter {
    None,        // the list does not page
    LoadingMore, // a small progress indicator
    Retry,       // the error text and "，点击重试"; pressing it asks again
    More,        // more can be loaded
    End,         // "已经到底了"
};
Q_ENUM_NS(ListFooter)

// Loading with nothing held, then an error with nothing held, then empty, else the list.
ListBody bodyOf(bool loading, bool hasError, int count);
// First match wins: loading more, then a held error, then more to load, else the end.
ListFooter footerOf(bool pages, bool loadingMore, bool hasError, bool hasMore);

} // namespace ListStates

using ListStates::ListBody;
using ListStates::ListFooter;
