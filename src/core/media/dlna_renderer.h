#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>

// One network media renderer, as the cast holder drives it: the AV-transport play, pause and seek (by time
// from the start of the item), the rendering control's master volume, and stop. A UPnP/DLNA client would make
// these; nothing in this client connects one.
class DlnaRenderer
{
public:
    virtual ~DlnaRenderer() = default;

    virtual QString name() const = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> seek(std::chrono::seconds position) = 0;
    virtual QCoro::Task<> setVolume(int percent) = 0;
    virtual QCoro::Task<> stop() = 0;
};
