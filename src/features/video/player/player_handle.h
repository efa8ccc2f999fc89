#pragma once

#include "features/home/records/video_quality.h"

#include <QObject>
#include <QString>
#include <optional>

// What the video page asks of the embedded player and hears from it. The player registers itself with the
// page's state when it is made; the state holds it by a guarded pointer, so a player that went away reads as
// none.
class PlayerHandle : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~PlayerHandle() override = default;

    // Plays this quality (any part) from where the current one stands.
    virtual void selectQuality(const VideoQuality &quality) = 0;
    virtual void toggleDanmaku() = 0;
    // Whether the player can take a bullet comment now; the page opens the compose sheet only then.
    virtual bool acceptsDanmaku() const = 0;
    virtual void sendDanmakuText(const QString &text) = 0;

    virtual std::optional<VideoQuality> currentQuality() const = 0;
    virtual bool danmakuOn() const = 0;

Q_SIGNALS:
    // The quality now playing.
    void qualityChanged(const VideoQuality &quality);
    void danmakuChanged(bool on);
};
