#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

// How the application's sound mixes with other applications'.
struct AudioSessionConfiguration
{
    enum class Category { Ambient, SoloAmbient, Playback, Record, PlayAndRecord };
    enum class Mode { Default, MoviePlayback, SpokenAudio, VoiceChat };
    enum class ContentType { Unknown, Speech, Music, Movie, Sonification };
    enum class Usage { Unknown, Media, Game, Notification };
    enum class FocusGain { Gain, GainTransient, GainTransientMayDuck };

    Category category = Category::SoloAmbient;
    Mode mode = Mode::Default;
    ContentType contentType = ContentType::Unknown;
    int flags = 0;
    Usage usage = Usage::Unknown;
    FocusGain focusGain = FocusGain::Gain;

    // Playing music: playback category, default mode, music content for media use, full focus.
    static AudioSessionConfiguration music()
    {
        return {Category::Playback, Mode::Default, ContentType::Music, 0, Usage::Media, FocusGain::Gain};
    }

    bool operator==(const AudioSessionConfiguration &) const = default;
};

// The platform's audio session.
class AudioSession : public QObject
{
    Q_OBJECT

public:
    // The name under which the host registers the service.
    static QString serviceName() { return QStringLiteral("audio_session"); }

    using QObject::QObject;
    ~AudioSession() override = default;

    // May throw when the platform refuses the configuration.
    virtual QCoro::Task<> configure(AudioSessionConfiguration configuration) = 0;
};
