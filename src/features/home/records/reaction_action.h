#pragma once

#include <QString>

// What a like-control tap asks of the service: cancel the active reaction, or like or dislike.
enum class ReactionAction { like, dislike, cancel };

// The last segment of the reaction's path ("/v1/like/" followed by it).
inline QString apiValue(ReactionAction action)
{
    switch (action) {
    case ReactionAction::dislike:
        return QStringLiteral("dislike");
    case ReactionAction::cancel:
        return QStringLiteral("cancel");
    case ReactionAction::like:
        break;
    }
    return QStringLiteral("like");
}
