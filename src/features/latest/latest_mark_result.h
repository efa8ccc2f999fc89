#pragma once

#include <QtGlobal>

// What the service reports after a mark or its withdrawal.
struct LatestMarkResult
{
    qint64 markCount = 0; // marks on the item after the operation
    bool blocked = false; // enough members marked it and the service now hides it
};
