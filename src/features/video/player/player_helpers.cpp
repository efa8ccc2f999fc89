/*
 * Stateless helpers that label a quality, pick one for a part, size the picture and select the
 * bullet comments due at a position. The display label feeds both the pixel count and the download
 * key, so a change to it moves both. The viewport calculation settles a surface height first and
 * then hands over to the fitting step, and the PlayerText methods at the end pack that geometry
 * into maps for QML.
 */
#include "features/video/player/player_helpers.h"

#include "core/download/download_task.h"
#include "core/media/duration_text.h"

#include <QRegularExpression>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace PlayerHelpers {

namespace {

bool isValid(double value)
{
    return std::isfinite(value) && value > 0;
}

} // namespace

QString qualityDisplayLabel(const VideoQuality &quality)
{
    // The downloads read the same label; only the text of a quality without any differs.
    if (quality.name().isEmpty() && quality.label().isEmpty())
        return QStringLiteral("默认");
    return DownloadTask::qualityLabelFromLabels(quality.name(), quality.label());
}

int qualityPixels(const VideoQuality &quality)
{
    static const QRegularExpression digits(QStringLiteral("(\\d{3,4})"));
    const QString label = qualityDisplayLabel(quality).toLower();
    // A number wins over the words below: "1080p hd" gives 1080, not 720. "4k" has too few digits
    // to match and falls through to them.
    const QRegularExpressionMatch match = digits.match(label);
    if (match.hasMatch())
        return match.captured(1).toInt();
    if (label.contains(QLatin1String("4k")))
        return 2160;
    if (label.contains(QLatin1String("2k")))
        return 1440;
    if (label.contains(QLatin1String("hd")))
        return 720;
    if (label.contains(QLatin1String("sd")))
        return 480;
    return 0;
}

QString qualityKey(const VideoQuality &quality)
{
    // Qualities that display alike share one key, whatever their part.
    return DownloadTask::normalizeQualityKey(qualityDisplayLabel(quality));
}

std::optional<VideoQuality> matchingPartQuality(const QList<VideoQuality> &qualities, const VideoQuality &current,
                                                int part)
{
    std::optional<VideoQuality> first;
    for (const VideoQuality &quality : qualities) {
        if (quality.part() != part)
            continue;
        if (quality.name() == current.name() && quality.label() == current.label())
            return quality;
        // Remembered in case no entry of the part matches both name and label; the loop goes on,
        // since an exact match may still follow.
        if (!first)
            first = quality;
    }
    return first;
}

QList<int> partNumbers(const QList<VideoQuality> &qualities)
{
    QList<int> parts;
    for (const VideoQuality &quality : qualities) {
        if (!parts.contains(quality.part()))
            parts.append(quality.part());
    }
    std::sort(parts.begin(), parts.end());
    return parts;
}

QString formatDuration(std::chrono::milliseconds duration)
{
    // The leading :: picks the global function; without it this one would call itself without end.
    return ::formatDuration(duration);
}

PlayerViewportGeometry fitVideo(double width, double height, double aspectRatio)
{
    // A picture wider than the box takes its full width: 16:9 in 400 x 300 becomes 400 x 225.
    // Otherwise the height is filled: 9:16 there becomes 168.75 x 300. The height must not be
    // zero.
    if (aspectRatio >= width / height)
        return {height, width, width / aspectRatio};
    return {height, height * aspectRatio, height};
}

PlayerViewportGeometry calculatePortraitPlayerViewport(double screenHeight, double aspectRatio, double width)
{
    const double w = isValid(width) ? width : 1.0;
    const double h = isValid(screenHeight) ? screenHeight : w;
    const double a = isValid(aspectRatio) ? aspectRatio : 16.0 / 9.0;
    // The surface stays between a 16:9 and a 4:3 box of the full width, and neither bound exceeds
    // half the screen. At 400 x 800 that is 225 to 300; at 1000 x 600 both bounds are 300.
    const double minH = std::min(9.0 * w / 16.0, h / 2.0);
    const double maxH = std::max(std::min(3.0 * w / 4.0, h / 2.0), minH);
    // Upright pictures take the tallest surface allowed, since w / a would exceed it anyway.
    const double surface = a >= 1.0 ? std::clamp(w / a, minH, maxH) : maxH;
    return fitVideo(w, surface, a);
}

double displayAspect(double reported)
{
    return isValid(reported) ? reported : 16.0 / 9.0;
}

QList<DanmakuItem> danmakuWindow(const QList<DanmakuItem> &items, std::chrono::milliseconds position, int limit,
                                 std::chrono::milliseconds windowLength)
{
    QList<DanmakuItem> shown;
    for (const DanmakuItem &item : items) {
        if (shown.size() >= limit)
            break;
        // A negative age means the comment is still to come. With a window of 4 s, one timed at 10
        // s shows from 10 s up to, but not including, 14 s.
        const auto age = position - item.time();
        if (age >= std::chrono::milliseconds(0) && age < windowLength)
            shown.append(item);
    }
    return shown;
}

} // namespace PlayerHelpers

namespace {

QVariantMap geometryMap(const PlayerViewportGeometry &geometry)
{
    return {{QStringLiteral("surfaceHeight"), geometry.surfaceHeight},
            {QStringLiteral("videoWidth"), geometry.videoWidth},
            {QStringLiteral("videoHeight"), geometry.videoHeight}};
}

} // namespace

QVariantMap PlayerText::portraitViewport(double screenHeight, double aspectRatio, double width)
{
    return geometryMap(PlayerHelpers::calculatePortraitPlayerViewport(screenHeight, aspectRatio, width));
}

QVariantMap PlayerText::fittedVideo(double width, double height, double aspectRatio)
{
    // Written as a negation so that NaN is turned away too. An item without a size gets all zeros
    // instead of a division by its height.
    if (!(width > 0) || !(height > 0))
        return geometryMap({});
    return geometryMap(PlayerHelpers::fitVideo(width, height, PlayerHelpers::displayAspect(aspectRatio)));
}
