/*
 * Assembles a whole video player from fakes and lets a test script what its controllers do and
 * which local files it finds. PlayerRig hands the addresses of its own members to the player
 * through dependencies(), then sets the controller, preview, title, qualities and route. From
 * there it records each file lookup and each opened source, while the test waits on ready(),
 * failed() or playing(). The player is declared last because it points at the members above it,
 * and the destructor takes it down before them.
 */
#pragma once

#include "app/controller/controller_fixture.h"
#include "core/common/clock.h"
#include "core/media/kelvu_audio_handler.h"
#include "core/media/kelvu_playback_coordinator.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_observer.h"
#include "features/video/player/floating_video_controller.h"
#include "features/video/player/kelvu_video_player_state.h"
#include "support/await_task.h"
#include "support/fakes/fake_video_controller_factory.h"
#include "support/fakes/recording_media_session_backend.h"
#include "support/fakes/recording_screen_brightness.h"
#include "support/fakes/recording_wake_lock.h"

#include <QObject>
#include <functional>
#include <memory>
#include <stdexcept>

// What the application's lifecycle tells a player.
class FakeLifecycle : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void applicationStateChanged(Qt::ApplicationState state);
};

// The address is built from all three values, so qualities that differ in one of them can be told
// apart in sources(): part 1, "1080P" and "高清" end in "p1/1080P高清.mp4". The two-string arg fills
// both places in one pass, so a percent sign inside name is not mistaken for the place of label.
inline VideoQuality quality(int part, const QString &name, const QString &label = QString())
{
    return VideoQuality(part, name, label,
                        QStringLiteral("http://127.0.0.1:9/p%1/%2%3.mp4").arg(part).arg(name, label));
}

// A player over the fake service's controller, a coordinator, media controls and floating holder of its
// own, fake video controllers and a local-file lookup the test scripts; timings in milliseconds.
struct PlayerRig
{
    ControllerTest::Fixture app;
    ManualClock clock{1'700'000'000'000};
    KelvuPlaybackCoordinator coordinator;
    RecordingMediaSessionBackend backend;
    KelvuAudioHandler audio{coordinator, &backend, clock, KelvuAudioHandler::Settings{std::chrono::hours(1)}};
    FloatingVideoController holder{coordinator, audio, nullptr};
    FakeVideoControllerFactory factory;
    RecordingWakeLock wakeLock;
    RecordingScreenBrightness brightness;
    FakeLifecycle lifecycle;
    RouteObserver routes{nullptr};
    QObject page;
    // Finds no file until a test replaces it. The player reaches it through the rig on each call,
    // so a replacement also counts after construction.
    std::function<std::optional<QString>(int, const QString &)> lookup = [](int, const QString &) {
        return std::optional<QString>();
    };
    // One entry for each lookup, in call order: part 1, key "a" and video 7 give "1 a 7".
    QStringList lookups;
    // Kept as text, because the factory's pointers turn null once a controller is deleted.
    QStringList opened;
    std::unique_ptr<KelvuVideoPlayerState> player;

    static KelvuVideoPlayerState::Timings shortTimings()
    {
        // Short enough for a test to sit through in real time. A long press, at 100, lies beyond
        // the 60 within which a second tap counts as a double tap.
        KelvuVideoPlayerState::Timings timings;
        timings.openLimit = std::chrono::milliseconds(60);
        timings.retryPause = std::chrono::milliseconds(40);
        timings.tick = std::chrono::milliseconds(15);
        timings.controlsHide = std::chrono::milliseconds(80);
        timings.doubleTap = std::chrono::milliseconds(60);
        timings.longPress = std::chrono::milliseconds(100);
        return timings;
    }

    KelvuVideoPlayerState::Dependencies dependencies(KelvuVideoPlayerState::Timings timings = shortTimings())
    {
        KelvuVideoPlayerState::Dependencies deps;
        deps.factory = &factory;
        deps.coordinator = &coordinator;
        deps.audioHandler = &audio;
        deps.floating = &holder;
        // Captures the rig itself, so the dependencies must not outlive it. The call is noted
        // before the scripted answer is fetched.
        deps.localFileFor = [this](int part, const QString &key, qint64 videoId) {
            lookups.append(QStringLiteral("%1 %2 %3").arg(part).arg(key).arg(videoId));
            return lookup(part, key);
        };
        deps.wakeLock = &wakeLock;
        deps.brightness = &brightness;
        deps.lifecycle = &lifecycle;
        deps.routes = &routes;
        deps.navigator = Navigator::instance();
        deps.timings = timings;
        return deps;
    }

    explicit PlayerRig(const QList<VideoQuality> &qualities,
                       KelvuVideoPlayerState::Timings timings = shortTimings())
    {
        // Must come before the player exists, so that its first controller is recorded too; the
        // empty script adds nothing to the recording.
        setScript({});
        player = std::make_unique<KelvuVideoPlayerState>(dependencies(timings), nullptr);
        player->setController(app.controller.get());
        ContentPreview::Fields video;
        video.id = 7;
        video.type = 1;
        player->setPreview(ContentPreview(std::move(video)));
        player->setTitle(QStringLiteral("定格动画"));
        player->setQualities(qualities);
        player->setRoute(&page);
    }
    // Selections still opening a source end before the coordinator and the holder they use go.
    ~PlayerRig()
    {
        // Deleting the player may leave controllers behind for a while. The loop ends when every
        // entry of created() has turned null.
        player.reset();
        KelvuTest::waitUntil([&] {
            for (const auto &controller : factory.created()) {
                if (controller)
                    return false;
            }
            return true;
        });
    }

    // What every controller made from now on does, before the player gets it.
    void setScript(FakeVideoControllerFactory::Script script)
    {
        // Replaces the earlier script. The source is noted first, so it appears in opened whatever
        // the script then does to the controller.
        factory.setScript([this, script](FakeVideoController &controller) {
            opened.append(controller.source().toString());
            if (script)
                script(controller);
        });
    }

    FakeVideoController *last() const { return factory.last(); }
    FakeVideoController *made(int index) const
    {
        // Null both for an index past the end and for a controller already deleted; the index must
        // not be negative.
        return index < factory.created().size() ? factory.created().at(index).data() : nullptr;
    }
    // The sources of every controller made, in order, also of those gone since.
    QStringList sources() const { return opened; }
    bool ready() { return KelvuTest::waitUntil([&] { return player->surface() == KelvuVideoPlayerState::Surface::Ready; }); }
    bool failed() { return KelvuTest::waitUntil([&] { return player->surface() == KelvuVideoPlayerState::Surface::Failed; }); }
    bool playing() { return KelvuTest::waitUntil([&] { return player->playing(); }); }
};
