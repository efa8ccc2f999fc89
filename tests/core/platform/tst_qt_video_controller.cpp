#include "core/platform/decoder_warm_up.h"
#include "core/platform/qt_video_controller_factory.h"
#include "core/platform/video_controller_error.h"
#include "fake_service/range_reply.h"
#include "support/await_task.h"
#include "support/test_main.h"
#include "support/timer_bounds.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QVideoFrame>
#include <QVideoSink>

using namespace std::chrono_literals;
using Kind = VideoControllerError::Kind;

namespace {
// Long: these tests are about what opens and plays, not how fast a loaded machine opens it; the time limit
// has tests of its own.
constexpr auto openLimit = 20000ms;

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

// The colour in the middle of every picture the sink receives, with the position it was shown at. A picture
// is read after the sink has handed it over: the back end waits 300 ms for the hand-over and fails the
// stream ("Internal data stream error") when it takes longer, as a conversion on a loaded machine does.
struct FrameProbe
{
    explicit FrameProbe(VideoController &controller)
    {
        QObject::connect(controller.videoSink(), &QVideoSink::videoFrameChanged, &context,
                         [this, &controller](const QVideoFrame &frame) {
                             const qint64 position = controller.positionMs();
                             QMetaObject::invokeMethod(
                                 &context,
                                 [this, frame, position, cleared = cleared] {
                                     if (cleared == this->cleared)
                                         read(frame, position);
                                 },
                                 Qt::QueuedConnection);
                         });
    }
    void read(const QVideoFrame &frame, qint64 position)
    {
        const QImage image = frame.toImage();
        if (image.isNull())
            return;
        colours.append(image.pixelColor(image.width() / 2, image.height() / 2));
        positions.append(position);
    }
    // Forgets the pictures so far, those still to be read too.
    void clear()
    {
        colours.clear();
        positions.clear();
        ++cleared;
    }
    int count(const QColor &colour) const;

    QObject context;
    int cleared = 0;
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

// A decoder warm-up that loads nothing until the test lets it end.
struct HeldDecoders
{
    ~HeldDecoders() { gate.release(); }

    QSemaphore gate;
    DecoderWarmUp warmUp{[this] { gate.tryAcquire(1, KelvuTest::defaultTimeoutMs); }};
};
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
        // So is the loading of the decoders, which the time limits below leave out.
        DecoderWarmUp::process().whenLoaded(this, [] {});
        QVERIFY(KelvuTest::waitUntil([] { return DecoderWarmUp::process().isLoaded(); }));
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
        KELVU_AWAIT(controller->initialize(openLimit));
        QVERIFY(controller->isInitialized());
        QVERIFY2(qAbs(controller->durationMs() - 1000) <= 100, qPrintable(QString::number(controller->durationMs())));
        QVERIFY(!controller->isPlaying());

        KELVU_AWAIT(controller->play());
        QVERIFY(controller->isPlaying());
        QVERIFY(KelvuTest::waitUntil([&] { return controller->isCompleted(); }));
        QCOMPARE(controller->position(), controller->duration());
        QVERIFY(!controller->isPlaying());
        QVERIFY(qFuzzyCompare(controller->aspectRatio(), 64.0 / 36.0));

        QVERIFY(!probe.colours.isEmpty());
        QCOMPARE(probe.count(colour), probe.colours.size());
        KELVU_AWAIT(controller->dispose());
    }

    // The order in which a player resumes: volume, speed, then the seek, all before the first play.
    void resumeSeekBeforePlayLands()
    {
        auto controller = m_factory.createForNetwork(mediaUrl(QStringLiteral("halves.mp4")));
        FrameProbe probe(*controller);
        KELVU_AWAIT(controller->initialize(openLimit));
        KELVU_AWAIT(controller->setVolume(0.25));
        KELVU_AWAIT(controller->setPlaybackSpeed(1.5));
        QVERIFY(qFuzzyCompare(controller->volume(), 0.25));
        QCOMPARE(controller->playbackSpeed(), 1.5);
        KELVU_AWAIT(controller->seekTo(1500ms));
        KELVU_AWAIT(controller->play());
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
        KELVU_AWAIT(controller->dispose());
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

        const auto error = KELVU_AWAIT_FAILURE(VideoControllerError, controller->initialize(openLimit));
        QCOMPARE(error.kind(), Kind::Failed);
        QVERIFY(!controller->isInitialized());
        QCOMPARE(KELVU_AWAIT_FAILURE(VideoControllerError, controller->play()).kind(), Kind::Failed);
        KELVU_AWAIT(controller->dispose());
    }

    // Limits long enough for the request to reach the server on a loaded machine.
    void silentServerRunsIntoTheTimeLimit()
    {
        KelvuTest::api().holdReplies(QStringLiteral("/media/part1.mp4"));
        auto controller = m_factory.createForNetwork(mediaUrl(QStringLiteral("part1.mp4")));
        QElapsedTimer elapsed;
        elapsed.start();
        const auto error = KELVU_AWAIT_FAILURE(VideoControllerError, controller->initialize(2000ms));
        QCOMPARE(error.kind(), Kind::TimedOut);
        // The time limit is a precise timer.
        QVERIFY2(elapsed.elapsed() >= KelvuTest::earliestFiringMs(2000, Qt::PreciseTimer) && elapsed.elapsed() < 7000,
                 qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY(KelvuTest::api().requestCount(QStringLiteral("/media/part1.mp4")) >= 1);
        KELVU_AWAIT(controller->dispose());
    }

    // Loading the decoders is no part of the source's time to open: while they load, the source is not asked
    // for and the time limit does not run.
    void theTimeLimitWaitsForTheDecoders()
    {
        HeldDecoders decoders;
        QtVideoControllerFactory factory(decoders.warmUp);
        KelvuTest::api().holdReplies(QStringLiteral("/media/part1.mp4"));
        auto controller = factory.createForNetwork(mediaUrl(QStringLiteral("part1.mp4")));
        QCoro::Task<> opening = controller->initialize(2000ms);
        QVERIFY(!KelvuTest::waitUntilQuietly([&] { return opening.isReady(); }, 3000));
        QCOMPARE(KelvuTest::api().requestCount(QStringLiteral("/media/part1.mp4")), 0);

        decoders.gate.release();
        QVERIFY(KelvuTest::api().waitForRequests(QStringLiteral("/media/part1.mp4"), 1));
        QVERIFY(!opening.isReady());
        KELVU_AWAIT(controller->dispose());
        QCOMPARE(KELVU_AWAIT_FAILURE(VideoControllerError, std::move(opening)).kind(), Kind::Disposed);
    }

    void endingAControllerEndsAPendingOpen_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::addColumn<bool>("decodersLoading");
        QTest::newRow("disposed") << false << false;
        QTest::newRow("destroyed without dispose") << true << false;
        QTest::newRow("disposed while the decoders load") << false << true;
        QTest::newRow("destroyed while the decoders load") << true << true;
    }
    void endingAControllerEndsAPendingOpen()
    {
        QFETCH(bool, destroy);
        QFETCH(bool, decodersLoading);

        HeldDecoders held;
        QtVideoControllerFactory heldFactory(held.warmUp);
        KelvuTest::api().holdReplies(QStringLiteral("/media/part2.mp4"));
        VideoControllerFactory &factory = decodersLoading ? static_cast<VideoControllerFactory &>(heldFactory) : m_factory;
        auto controller = factory.createForNetwork(mediaUrl(QStringLiteral("part2.mp4")));
        QCOMPARE(KELVU_AWAIT_FAILURE(VideoControllerError, controller->play()).kind(), Kind::Failed);

        QCoro::Task<> opening = controller->initialize(10000ms);
        if (!decodersLoading)
            QVERIFY(KelvuTest::api().waitForRequests(QStringLiteral("/media/part2.mp4"), 1));
        if (destroy)
            controller.reset();
        else
            KELVU_AWAIT(controller->dispose());
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(KELVU_AWAIT_FAILURE(VideoControllerError, std::move(opening)).kind(), Kind::Disposed);
        // Well short of the time limit.
        QVERIFY2(elapsed.elapsed() < 3000, qPrintable(QString::number(elapsed.elapsed())));
        if (decodersLoading) {
            // Their end then reaches a controller that is gone or disposed.
            held.gate.release();
            QVERIFY(KelvuTest::waitUntil([&] { return held.warmUp.isLoaded(); }));
        }
        if (destroy)
            return;

        // Every later use fails.
        QCOMPARE(KELVU_AWAIT_FAILURE(VideoControllerError, controller->play()).kind(), Kind::Disposed);
        QCOMPARE(KELVU_AWAIT_FAILURE(VideoControllerError, controller->seekTo(0ms)).kind(), Kind::Disposed);
        QCOMPARE(KELVU_AWAIT_FAILURE(VideoControllerError, controller->initialize(100ms)).kind(), Kind::Disposed);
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
