#include "core/platform/qt_video_controller_factory.h"
#include "core/platform/video_controller_error.h"
#include "fake_service/range_reply.h"
#include "support/await_task.h"
#include "support/test_main.h"
#include "support/timer_bounds.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QVideoFrame>
#include <QVideoSink>

using namespace std::chrono_literals;
using Kind = VideoControllerError::Kind;

namespace {
QString clipPath(const QString &name)
{
    return QStringLiteral(KELVU_CLIP_DIR "/") + name;
}

QByteArray clipBytes(const QString &name)
{
    QFile file(clipPath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing clip %s", qPrintable(name));
    return file.readAll();
}

// The colour in the middle of every picture the sink receives, with the position it was shown at.
struct FrameProbe
{
    explicit FrameProbe(VideoController &controller)
    {
        connection = QObject::connect(controller.videoSink(), &QVideoSink::videoFrameChanged,
                                      [this, &controller](const QVideoFrame &frame) {
                                          const QImage image = frame.toImage();
                                          if (image.isNull())
                                              return;
                                          colours.append(image.pixelColor(image.width() / 2, image.height() / 2));
                                          positions.append(controller.positionMs());
                                      });
    }
    ~FrameProbe() { QObject::disconnect(connection); }
    void clear()
    {
        colours.clear();
        positions.clear();
    }
    int count(const QColor &colour) const;

    QMetaObject::Connection connection;
    QList<QColor> colours;
    QList<qint64> positions;
};

// Decoded pictures are close to, not exactly, the colour they were made from.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 48 && qAbs(a.green() - b.green()) <= 48 && qAbs(a.blue() - b.blue()) <= 48;
}

int FrameProbe::count(const QColor &colour) const
{
    return int(std::count_if(colours.begin(), colours.end(), [&](const QColor &c) { return near(c, colour); }));
}
} // namespace

class TestQtVideoController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // CI machines have no sound device; a sink that drops the sound keeps clips with sound playable.
        if (!qEnvironmentVariableIsSet("GST_PLUGIN_FEATURE_RANK"))
            qputenv("GST_PLUGIN_FEATURE_RANK", "fakeaudiosink:MAX,pulsesink:NONE,alsasink:NONE,openalsink:NONE");
        // The first picture conversion creates a GL context, which takes longer than the back end waits for
        // the UI thread while it opens a source; pay for it here, not inside a test.
        QVideoFrame warmUp(QVideoFrameFormat(QSize(16, 16), QVideoFrameFormat::Format_BGRA8888));
        QVERIFY(!warmUp.toImage().isNull());
        for (const QString name : {"part1.mp4", "part2.mp4", "halves.mp4", "broken.mp4"})
            serveRanged(KelvuTest::api(), QStringLiteral("/media/") + name, clipBytes(name), "video/mp4");
    }

    void init() { KelvuTest::api().reset(); }

    void playsEachClipToItsEnd_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("part 1 with sound over http") << "network" << "part1.mp4" << QColor(Qt::red);
        QTest::newRow("part 2 without sound over http") << "network" << "part2.mp4" << QColor(Qt::blue);
        QTest::newRow("part 1 from a file") << "file" << "part1.mp4" << QColor(Qt::red);
    }
    void playsEachClipToItsEnd()
    {
        QFETCH(QString, origin);
        QFETCH(QString, clip);
        QFETCH(QColor, colour);

        auto controller = origin == QLatin1String("file") ? m_factory.createForFile(clipPath(clip))
                                                          : m_factory.createForNetwork(mediaUrl(clip));
        FrameProbe probe(*controller);
        KelvuTest::await(controller->initialize(5000ms));
        QVERIFY(controller->isInitialized());
        QVERIFY2(qAbs(controller->durationMs() - 1000) <= 100, qPrintable(QString::number(controller->durationMs())));
        QVERIFY(!controller->isPlaying());

        KelvuTest::await(controller->play());
        QVERIFY(controller->isPlaying());
        QVERIFY(KelvuTest::waitUntil([&] { return controller->isCompleted(); }));
        QCOMPARE(controller->position(), controller->duration());
        QVERIFY(!controller->isPlaying());
        QVERIFY(qFuzzyCompare(controller->aspectRatio(), 64.0 / 36.0));

        QVERIFY(!probe.colours.isEmpty());
        QCOMPARE(probe.count(colour), probe.colours.size());
        KelvuTest::await(controller->dispose());
    }

    // The order in which a player resumes: volume, speed, then the seek, all before the first play.
    void resumeSeekBeforePlayLands()
    {
        auto controller = m_factory.createForNetwork(mediaUrl(QStringLiteral("halves.mp4")));
        FrameProbe probe(*controller);
        KelvuTest::await(controller->initialize(5000ms));
        KelvuTest::await(controller->setVolume(0.25));
        KelvuTest::await(controller->setPlaybackSpeed(1.5));
        QVERIFY(qFuzzyCompare(controller->volume(), 0.25));
        QCOMPARE(controller->playbackSpeed(), 1.5);
        KelvuTest::await(controller->seekTo(1500ms));
        KelvuTest::await(controller->play());
        probe.clear();
        QVERIFY(KelvuTest::waitUntil([&] { return controller->isCompleted(); }));

        // Only the second half (magenta) plays; a dropped seek would show the first half (lime) for a second.
        QVERIFY2(probe.count(QColor(Qt::magenta)) >= 3, qPrintable(QString::number(probe.colours.size())));
        QVERIFY2(probe.count(QColor(Qt::green)) == 0, qPrintable(QString::number(probe.count(QColor(Qt::green)))));
        QVERIFY(*std::min_element(probe.positions.begin(), probe.positions.end()) >= 1400);

        const QList<FakeRequest> requests = KelvuTest::api().requestsTo(QStringLiteral("/media/halves.mp4"));
        QVERIFY(!requests.isEmpty());
        // The seek went back to the server for the second half.
        QVERIFY(std::any_of(requests.begin(), requests.end(),
                            [](const FakeRequest &request) { return request.hasHeader("Range"); }));
        KelvuTest::await(controller->dispose());
    }

    void failsToOpen_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("target");
        QTest::newRow("undecodable over http") << "network" << "/media/broken.mp4";
        QTest::newRow("undecodable file") << "file" << clipPath(QStringLiteral("broken.mp4"));
        QTest::newRow("missing on the server") << "network" << "/media/missing.mp4";
        QTest::newRow("missing file") << "file" << clipPath(QStringLiteral("missing.mp4"));
        QTest::newRow("file address from the service") << "network" << QUrl::fromLocalFile(clipPath("part1.mp4")).toString();
        QTest::newRow("other scheme") << "network" << "ftp://127.0.0.1/part1.mp4";
        QTest::newRow("relative address") << "network" << "media/part1.mp4";
        QTest::newRow("relative file path") << "file" << "clips/part1.mp4";
        QTest::newRow("empty file path") << "file" << "";
    }
    void failsToOpen()
    {
        QFETCH(QString, origin);
        QFETCH(QString, target);

        std::unique_ptr<VideoController> controller;
        if (origin == QLatin1String("file"))
            controller = m_factory.createForFile(target);
        else if (target.startsWith(u'/'))
            controller = m_factory.createForNetwork(KelvuTest::api().baseUrl().resolved(QUrl(target)));
        else
            controller = m_factory.createForNetwork(QUrl(target));

        const auto error = KelvuTest::awaitFailure<VideoControllerError>(controller->initialize(5000ms));
        QCOMPARE(error.kind(), Kind::Failed);
        QVERIFY(!controller->isInitialized());
        QCOMPARE(KelvuTest::awaitFailure<VideoControllerError>(controller->play()).kind(), Kind::Failed);
        KelvuTest::await(controller->dispose());
    }

    void silentServerRunsIntoTheTimeLimit()
    {
        KelvuTest::api().holdReplies(QStringLiteral("/media/part1.mp4"));
        auto controller = m_factory.createForNetwork(mediaUrl(QStringLiteral("part1.mp4")));
        QElapsedTimer elapsed;
        elapsed.start();
        const auto error = KelvuTest::awaitFailure<VideoControllerError>(controller->initialize(300ms));
        QCOMPARE(error.kind(), Kind::TimedOut);
        // The time limit is a precise timer.
        QVERIFY2(elapsed.elapsed() >= KelvuTest::earliestFiringMs(300, Qt::PreciseTimer) && elapsed.elapsed() < 3000,
                 qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY(KelvuTest::api().requestCount(QStringLiteral("/media/part1.mp4")) >= 1);
        KelvuTest::await(controller->dispose());
    }

    void endingAControllerEndsAPendingOpen_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("disposed") << false;
        QTest::newRow("destroyed without dispose") << true;
    }
    void endingAControllerEndsAPendingOpen()
    {
        QFETCH(bool, destroy);

        KelvuTest::api().holdReplies(QStringLiteral("/media/part2.mp4"));
        auto controller = m_factory.createForNetwork(mediaUrl(QStringLiteral("part2.mp4")));
        QCOMPARE(KelvuTest::awaitFailure<VideoControllerError>(controller->play()).kind(), Kind::Failed);

        QCoro::Task<> opening = controller->initialize(10000ms);
        QVERIFY(KelvuTest::api().waitForRequests(QStringLiteral("/media/part2.mp4"), 1));
        if (destroy)
            controller.reset();
        else
            KelvuTest::await(controller->dispose());
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(KelvuTest::awaitFailure<VideoControllerError>(std::move(opening)).kind(), Kind::Disposed);
        QVERIFY(elapsed.elapsed() < 1000);
        if (destroy)
            return;

        // Every later use fails.
        QCOMPARE(KelvuTest::awaitFailure<VideoControllerError>(controller->play()).kind(), Kind::Disposed);
        QCOMPARE(KelvuTest::awaitFailure<VideoControllerError>(controller->seekTo(0ms)).kind(), Kind::Disposed);
        QCOMPARE(KelvuTest::awaitFailure<VideoControllerError>(controller->initialize(100ms)).kind(), Kind::Disposed);
    }

private:
    QUrl mediaUrl(const QString &clip) const
    {
        return KelvuTest::api().baseUrl().resolved(QUrl(QStringLiteral("/media/") + clip));
    }

    QtVideoControllerFactory m_factory;
};

KELVU_GUI_TEST_MAIN(TestQtVideoController)
#include "tst_qt_video_controller.moc"
