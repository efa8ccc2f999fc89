#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// The size a picture is decoded at for the box it is shown in, whatever its shape: never above its own
// pixels, never above what the box shows. Qt's Image, given both sides of a box with a fill that keeps the
// aspect, decodes at the larger of the two ratios for a fit as for a crop, and scales up: a 16384 x 12 picture
// fitted to a page became two million pixels wide.
class PictureDecode
{
public:
    enum class Fill {
        Fit, // the whole picture inside the box
        Crop, // the box covered, the picture's middle shown
    };

    struct Plan
    {
        QSize scaled; // the whole picture's decoded size
        QRect clip; // the part of it kept, within scaled; null for all of it
        QSize decoded() const { return clip.isNull() ? scaled : clip.size(); }
    };

    // For a picture of the declared size in a box of device pixels (a side of 0 or less is not given; with
    // neither, the picture keeps its own size). A scalable picture may be drawn larger than it declares.
    static Plan plan(QSize declared, QSize box, Fill fill, bool scalable = false);

    // Decodes the bytes by the plan of the size they declare. A picture beyond ImageHeader's bound, or one that
    // does not decode, gives a null image and the reason.
    static QImage read(const QByteArray &bytes, QSize box, Fill fill, QString *error = nullptr);
};
