#pragma once

#include "features/home/records/danmaku_item.h"
#include "features/home/records/video_quality.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

// How tall the portrait player is and how large the picture inside it, in logical pixels.
struct PlayerViewportGeometry
{
    double surfaceHeight = 0;
    double videoWidth = 0;
    double videoHeight = 0;
};

// The players' shared arithmetic on qualities, parts, times and the picture's box: used by the inline and
// full-screen players, the part chips and the download entry.
namespace PlayerHelpers {

// "1080p" for a quality named 超清 labelled 1080P; else the name, else the label, else "默认".
QString qualityDisplayLabel(const VideoQuality &quality);
// The resolution the display label names (a number, or 4k/2k/hd/sd); 0 when it names none.
int qualityPixels(const VideoQuality &quality);
// The key under which the downloads of that quality are stored.
QString qualityKey(const VideoQuality &quality);
// The quality of that part with the same name and label as current, else that part's first; none when the
// part has no quality.
std::optional<VideoQuality> matchingPartQuality(const QList<VideoQuality> &qualities, const VideoQuality &current,
                                                int part);
// The distinct parts, ascending.
QList<int> partNumbers(const QList<VideoQuality> &qualities);
QString formatDuration(std::chrono::milliseconds duration);

// The surface of a player laid out at the top of a page whose height is open.
PlayerViewportGeometry calculatePortraitPlayerViewport(double screenHeight, double aspectRatio, double width);
// The picture fitted into a surface of a given size.
PlayerViewportGeometry fitVideo(double width, double height, double aspectRatio);
// The picture's aspect: 16/9 unless the player reports a finite ratio above zero.
double displayAspect(double reported);

// The bullet comments shown at a position: the first limit in list order that are at most windowLength old.
QList<DanmakuItem> danmakuWindow(const QList<DanmakuItem> &items, std::chrono::milliseconds position,
                                 int limit = 12,
                                 std::chrono::milliseconds windowLength = std::chrono::seconds(4));

} // namespace PlayerHelpers

// The helpers for QML.
class PlayerText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString qualityLabel(const VideoQuality &quality)
    {
        return PlayerHelpers::qualityDisplayLabel(quality);
    }
    Q_INVOKABLE static QString duration(qint64 ms)
    {
        return PlayerHelpers::formatDuration(std::chrono::milliseconds(ms));
    }
    // {surfaceHeight, videoWidth, videoHeight}
    Q_INVOKABLE static QVariantMap portraitViewport(double screenHeight, double aspectRatio, double width);
    Q_INVOKABLE static QVariantMap fittedVideo(double width, double height, double aspectRatio);
};
