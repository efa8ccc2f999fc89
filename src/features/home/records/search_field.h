#pragma once

#include <QString>
#include <optional>

// Where the resource search looks for the text.
enum class SearchField { titleAndContent, title, content };

// What the search sends as "fields"; none leaves the key out.
inline std::optional<QString> apiValue(SearchField field)
{
    switch (field) {
    case SearchField::title:
        return QStringLiteral("title");
    case SearchField::content:
        return QStringLiteral("content");
    case SearchField::titleAndContent:
        break;
    }
    return std::nullopt;
}
