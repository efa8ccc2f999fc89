/*
 * Shares out the width left by margins and gaps: 400 across 2 columns gives 183.
 */
#include "shared_ui/grid_geometry.h"

#include <algorithm>

qreal GridGeometry::tileWidth(qreal available, int columns)
{
    if (columns < 1)
        return 0;
    const qreal free = available - 2 * sideMargin - columnSpacing * (columns - 1);
    return std::max<qreal>(0, free / columns);
}
