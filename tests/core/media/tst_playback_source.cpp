/*
 * Checks how a video's source is chosen and which network addresses may be played. A non-empty
 * download path wins over the address; otherwise the address becomes a network source unchecked.
 * The check comes later, in the controller factory, and shows as a failed initialization.
 */
#include "core/media/playback_source.h"
#include "core/platform/video_controller_error.h"
#include "support/await_task.h"
#include "support/fakes/fake_video_controller_factory.h"
#include "support/test_main.h"

using namespace std::chrono_literals;

class TestPlaybackSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prefersAFinishedDownload_data()
    {
        QTest::addColumn<bool>("hasPath");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("local");
        QTest::newRow("downloaded file") << true << "/home/u/Documents/downloads/v1_720p/p1.mp4" << true;
        // An empty path counts as no download, although the optional holds a value.
        QTest::newRow("empty path") << true << "" << false;
        QTest::newRow("no download") << false << "" << false;
    }
    void prefersAFinishedDownload()
    {
        QFETCH(bool, hasPath);
        QFETCH(QString, path);
        QFETCH(bool, local);

        // The escaped plus sign must reach the source as it is in the address.
        const QString address = QStringLiteral("https://v.example/p1.mp4?sign=a%2Bb");
        const PlaybackSource source = resolvePlaybackSource(hasPath ? std::optional(path) : std::nullopt, address);
        if (local)
            QCOMPARE(source, PlaybackSource(LocalPlaybackSource{path}));
        else
            QCOMPARE(source, PlaybackSource(NetworkPlaybackSource{QUrl(address)}));
    }

    // The address is the service's: only http and https are played, anything else fails like a load.
    void aNetworkSourceIsPlayedOnlyOverHttp_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://v.example/p1.mp4" << true;
        // QUrl turns the scheme into lower case when it parses, so capitals make no difference.
        QTest::newRow("http in capitals") << "HTTP://v.example/p1.mp4" << true;
        QTest::newRow("local file") << "file:///home/u/.ssh/id_rsa" << false;
        QTest::newRow("other scheme") << "rtsp://v.example/p1" << false;
        // The scheme is right, but the third slash already begins the path, so the host is empty.
        QTest::newRow("no host") << "https:///p1.mp4" << false;
        QTest::newRow("relative") << "/v1/p1.mp4" << false;
        QTest::newRow("empty") << "" << false;
    }
    void aNetworkSourceIsPlayedOnlyOverHttp()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);

        FakeVideoControllerFactory factory;
        const auto source = std::get<NetworkPlaybackSource>(resolvePlaybackSource(std::nullopt, address));
        // A refused address still gives a controller, never null, so callers need no second way to
        // handle errors. The factory just does not count it as created.
        auto controller = factory.createForNetwork(source.uri);
        QCOMPARE(factory.created().size(), accepted ? 1 : 0);
        if (accepted) {
            KELVU_AWAIT(controller->initialize(1000ms));
        } else {
            // The refusal arrives here, with the same kind of error as a video that fails to load.
            const auto error = KELVU_AWAIT_FAILURE(VideoControllerError, controller->initialize(1000ms));
            QCOMPARE(error.kind(), VideoControllerError::Kind::Failed);
        }
    }
};

KELVU_TEST_MAIN(TestPlaybackSource)
#include "tst_playback_source.moc"
