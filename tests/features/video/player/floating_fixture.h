/*
 * Builds the floating holder together with the coordinator and media-controls handler it works on,
 * and supplies a ready fake controller and a video card for its sessions; each member is
 * constructed from those above it and destroyed before them, so their order must stay.
 */
#pragma once

#include "core/common/clock.h"
#include "core/media/kelvu_audio_handler.h"
#include "core/media/kelvu_playback_coordinator.h"
#include "features/video/player/floating_video_controller.h"
#include "support/await_task.h"
#include "support/fakes/fake_video_controller.h"
#include "support/fakes/recording_media_session_backend.h"

#include <memory>

// A floating holder over a coordinator and media-controls handler of the test's own, whose sync never ticks.
struct FloatingFixture
{
    ManualClock clock{1'700'000'000'000};
    KelvuPlaybackCoordinator coordinator;
    RecordingMediaSessionBackend backend;
    KelvuAudioHandler audio{coordinator, &backend, clock, KelvuAudioHandler::Settings{std::chrono::hours(1)}};
    FloatingVideoController holder{coordinator, audio, nullptr};

    static std::unique_ptr<FakeVideoController> readyController()
    {
        auto controller = std::make_unique<FakeVideoController>();
        // Awaited here, so the caller receives a controller whose initialize has already ended and
        // can be attached or played at once.
        KelvuTest::await(controller->initialize(std::chrono::milliseconds(1000)));
        return controller;
    }

    static ContentPreview videoCard(qint64 id, const QString &title = QStringLiteral("视频"))
    {
        ContentPreview::Fields fields;
        fields.id = id;
        fields.title = title;
        fields.type = ContentPreview::videoType;
        return ContentPreview(fields);
    }
};
