#include "core/common/picture_decode.h"

#include "core/common/image_header.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>

PictureDecode::Plan PictureDecode::plan(QSize declared, QSize box, Fill fill, bool scalable)
{
    if (declared.isEmpty())
        return {declared, {}};
    const bool wide = box.width() > 0;
    const bool high = box.height() > 0;
    if (!wide && !high)
        return {declared, {}};
    const double across = wide ? double(box.width()) / declared.width() : 0;
    const double down = high ? double(box.height()) / declared.height() : 0;
    double ratio = !high ? across : !wide ? down : fill == Fill::Crop ? std::max(across, down) : std::min(across, down);
    if (!scalable)
        ratio = std::min(ratio, 1.0);
    // A side below half a pixel still keeps one: a null size would fail the decode.
    const auto side = [ratio](int length) { return int(std::clamp(std::round(length * ratio), 1.0, 1e9)); };
    Plan plan{QSize(side(declared.width()), side(declared.height())), {}};
    if (fill == Fill::Crop && wide && high) {
        // What lies beyond the box is never shown; the middle is what a crop shows.
        const QSize shown = plan.scaled.boundedTo(box);
        if (shown != plan.scaled) {
            plan.clip = QRect(QPoint((plan.scaled.width() - shown.width()) / 2,
                                     (plan.scaled.height() - shown.height()) / 2),
                              shown);
        }
    }
    return plan;
}

QImage PictureDecode::read(const QByteArray &bytes, QSize box, Fill fill, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QImage();
    };
    // A gzip stream, as a compressed SVG is, would be inflated whole by the SVG reader, however far it goes; no
    // picture of the service comes so.
    if (bytes.startsWith("\x1f\x8b"))
        return fail(QStringLiteral("A compressed picture is not read"));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    if (!declared.isValid())
        return fail(QStringLiteral("The picture does not tell its size: %1").arg(reader.errorString()));
    if (!ImageHeader::withinBounds(declared))
        return fail(QStringLiteral("The picture declares %1 x %2 pixels").arg(declared.width()).arg(declared.height()));
    const QByteArray format = reader.format();
    const Plan plan = PictureDecode::plan(declared, box, fill, format == "svg" || format == "svgz");
    if (plan.scaled != declared)
        reader.setScaledSize(plan.scaled);
    if (!plan.clip.isNull())
        reader.setScaledClipRect(plan.clip);
    QImage image = reader.read();
    if (image.isNull())
        return fail(reader.errorString());
    return image;
}
