#pragma once

#include "core/common/json.h"

#include <QString>

// The body of a forward to the timeline. Refuses, in this order, a text that is blank once trimmed, an
// identifier below 1 and a type other than article, video or feed, with InvalidArgumentError.
Json buildFeedForwardPayload(const QString &text, qint64 resourceId, int resourceType);
