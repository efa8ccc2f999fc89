#pragma once

#include <QString>

// The order of the resource search's results.
enum class SearchSort { relevance, newest, mostViewed, mostLiked, mostFavorited, mostRewarded };

// What the search sends as "sort".
inline QString apiValue(SearchSort sort)
{
    switch (sort) {
    case SearchSort::newest:
        return QStringLiteral("time");
    case SearchSort::mostViewed:
        return QStringLiteral("view");
    case SearchSort::mostLiked:
        return QStringLiteral("like");
    case SearchSort::mostFavorited:
        return QStringLiteral("favorite");
    case SearchSort::mostRewarded:
        return QStringLiteral("reward");
    case SearchSort::relevance:
        break;
    }
    return QStringLiteral("all");
}
