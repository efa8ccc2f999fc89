#pragma once

#include <QtGlobal>

// The tiles of the content grids: every tile has one fixed height, so a grid lays out without measuring its
// cards and creates only the rows near the view.
struct GridGeometry
{
    static constexpr qreal sideMargin = 12;
    static constexpr qreal topMargin = 12;
    static constexpr qreal columnSpacing = 10;
    static constexpr qreal rowSpacing = 12;
    // The cover's width:height; the texts below it take textHeight.
    static constexpr qreal coverAspect = 1.38;
    static constexpr qreal textHeight = 96;

    static int columnsFor(bool landscape) { return landscape ? 4 : 2; }
    // The tile width in an area of the given width; never negative.
    static qreal tileWidth(qreal available, int columns);
    static qreal tileHeight(qreal tileWidth) { return tileWidth / coverAspect + textHeight; }
};
