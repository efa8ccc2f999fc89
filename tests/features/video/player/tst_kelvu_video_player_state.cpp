/*
 * Drives the video player state object against fake controllers, a fake API and a recording page
 * stack, and checks what it shows, requests, saves and logs. The first cases call the pure helpers
 * with tables of input and expected output. The others build a PlayerRig, set the script that
 * shapes each fake controller, call start, wait for ready or failed, and then read the
 * controllers' recorded calls. Preferences, services and the navigator are shared by the whole
 * process, so init resets them and cleanup empties the page stack between cases. What a case needs
 * at start, such as autoplay off, a saved quality or a lookup, is set before start is called.
 */
#include "app/shell/notice_host.h"
#include "core/config/user_preferences.h"
#include "core/navigation/navigator.h"
#include "features/video/player/player_fixture.h"
#include "features/video/player/player_helpers.h"
#include "support/fakes/recording_page_stack.h"
#include "support/playback_log_recorder.h"
#include "support/timer_bounds.h"

#include <QElapsedTimer>
#include <QSignalSpy>

// Needed so that the opening mode can be a column type in recovery_data and be read back with
// QFETCH.
Q_DECLARE_METATYPE(FakeVideoController::Opening)

using namespace std::chrono_literals;
using Surface = KelvuVideoPlayerState::Surface;
using SendOutcome = KelvuVideoPlayerState::SendOutcome;

namespace {

// Used to answer, hold and count the loads of a part's bullet comments, so a wrong path here would
// make the request counts below meaningless.
const QString danmakuPath = QStringLiteral("/v1/danmaku/get_normal");
const QString sendPath = QStringLiteral("/v1/danmaku/send_normal");

// Builds a successful reply in which all texts share one time, given in seconds. With the default
// of 1.0 they enter and leave the display window together, which the window case further down
// relies on.
FakeReply danmakuReply(const QStringList &texts, double seconds = 1.0)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(Json::array({seconds, 1, 16777215, 0, JsonText::toStd(text), 25}));
    return FakeReply::envelope(Json{{"list", list}});
}

// Takes milliseconds, unlike danmakuReply, which puts seconds into its JSON. The window rows need
// the finer unit to place items one millisecond either side of a limit.
DanmakuItem comment(qint64 ms, const QString &text = QStringLiteral("弹幕"))
{
    return DanmakuItem(std::chrono::milliseconds(ms), 1, 0xFFFFFF, text, 25);
}

// Filters recorded log lines by what follows the common "KelvuPlayback: " tag and returns them
// whole, tag included, so expected strings must contain it. It is a plain prefix match: a longer
// prefix such as "background enter (" is stricter than "background enter".
QStringList linesStarting(const QStringList &lines, const QString &prefix)
{
    QStringList found;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("KelvuPlayback: ") + prefix))
            found.append(line);
    }
    return found;
}

} // namespace

// One instance runs all cases, so m_stack lives across them and a page left open by one case would
// be seen by the next. Qt Test calls init and cleanup around each data row, not just around each
// function.
class TestKelvuVideoPlayerState : public QObject
{
    Q_OBJECT

    RecordingPageStack m_stack;

private Q_SLOTS:
    // The navigator is a singleton holding a pointer to this object's member, so the detach in
    // cleanupTestCase has to run before the test object goes away.
    void initTestCase() { Navigator::instance()->attach(&m_stack, &m_stack.root); }
    void cleanupTestCase() { Navigator::instance()->detach(&m_stack); }
    void init()
    {
        // Defaults for a case are no saved quality and autoplay on. Cases that want something else
        // save it again before they build their rig.
        ControllerTest::resetServices();
        NoticeHost::instance()->clearHistory();
        UserPreferences::saveDefaultQuality(QString());
        UserPreferences::saveAutoPlay(true);
    }
    void cleanup()
    {
        // Closing a page can finish work in the player that was waiting for it, hence the event
        // processing after each pop. The count must shrink in every round; if it does not, the
        // loop gives up instead of hanging the whole run.
        while (!m_stack.shown.isEmpty() || !m_stack.sheets.isEmpty()) {
            const int before = int(m_stack.shown.size() + m_stack.sheets.size());
            Navigator::instance()->popToRoot();
            QCoreApplication::processEvents();
            if (int(m_stack.shown.size() + m_stack.sheets.size()) >= before)
                break;
        }
        // The push record is history and does not shrink with the pops, so it is emptied by hand.
        // Otherwise pushes.last() in a later case could return an old page.
        m_stack.pushes.clear();
        m_stack.sheets.clear();
    }

    // ---- the shared helpers

    void displayLabelAndPixels_data()
    {
        // QTestData stores a streamed string literal as QString, so the rows can leave out
        // QStringLiteral and still match the QString columns.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("pixels");
        // The label wins over the name when it carries a resolution, and its capital P is shown in
        // lower case.
        QTest::newRow("resolution in the label") << "超清" << "1080P" << "1080p" << 1080;
        QTest::newRow("name only") << "HD" << "" << "HD" << 720;
        // With neither name nor label the text falls back to a default word, and 0 pixels stands
        // for an unknown resolution.
        QTest::newRow("nothing") << "" << "" << "默认" << 0;
        // The number before the p counts and the frame rate after it is dropped: "2160p60" is
        // shown as "2160p" and ranks as 2160.
        QTest::newRow("frame rate after the resolution") << "2160p60" << "" << "2160p" << 2160;
        // The word 4K ranks as 2160 pixels but is not rewritten for display, so the whole name
        // stays.
        QTest::newRow("4k word") << "4K 超清" << "" << "4K 超清" << 2160;
        QTest::newRow("label without a hint") << "" << "流畅" << "流畅" << 0;
    }
    void displayLabelAndPixels()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        // The address plays no part in either helper; it only completes the entry.
        const VideoQuality entry(1, name, label, QStringLiteral("http://127.0.0.1:9/a.mp4"));
        QFETCH(QString, shown);
        QCOMPARE(PlayerHelpers::qualityDisplayLabel(entry), shown);
        QFETCH(int, pixels);
        QCOMPARE(PlayerHelpers::qualityPixels(entry), pixels);
    }

    void formatDuration_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("59 s") << qint64(59'000) << "00:59";
        // 3600 + 65 seconds are one hour, one minute and five seconds. The hour appears only once
        // there is one and is not padded, while minutes and seconds keep two digits.
        QTest::newRow("1 h 1 min 5 s") << qint64((3600 + 65) * 1000) << "1:01:05";
        QTest::newRow("10 h") << qint64(36'000'000) << "10:00:00";
    }
    void formatDuration()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(PlayerHelpers::formatDuration(std::chrono::milliseconds(ms)), text);
    }

    void portraitViewport_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("screenHeight");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<double>("surface");
        QTest::addColumn<double>("videoWidth");
        QTest::addColumn<double>("videoHeight");
        // For a width of 400 these rows keep the surface between 225 (400 × 9/16) and 300 (400 ×
        // 3/4). A 16:9 picture fills the lower bound exactly.
        QTest::newRow("16:9") << 400.0 << 800.0 << 16.0 / 9 << 225.0 << 400.0 << 225.0;
        // A portrait picture would need more height than the upper bound gives, so it is fitted by
        // height: 300 × 9/16 = 168.75 wide, with space left at the sides.
        QTest::newRow("9:16") << 400.0 << 800.0 << 9.0 / 16 << 300.0 << 168.75 << 300.0;
        QTest::newRow("1:1") << 400.0 << 800.0 << 1.0 << 300.0 << 300.0 << 300.0;
        // A very wide picture is only 400 / 2.39 = 167.36 high, but the surface stays at 225, so
        // the space is left above and below.
        QTest::newRow("2.39:1") << 400.0 << 800.0 << 2.39 << 225.0 << 400.0 << 167.36;
        QTest::newRow("4:3") << 400.0 << 800.0 << 4.0 / 3 << 300.0 << 400.0 << 300.0;
        // On a low screen the surface is cut to half the screen height, 150, and the picture
        // shrinks with it: 150 × 16/9 = 266.67.
        QTest::newRow("short screen") << 400.0 << 300.0 << 16.0 / 9 << 150.0 << 266.67 << 150.0;
        // Zero, NaN and negative input must still give finite positive sizes. The expected figures
        // fit a width and height of 1 and an aspect of 16:9: half the height is 0.5, and 0.5 ×
        // 16/9 rounds to 0.89.
        QTest::newRow("fallbacks") << 0.0 << qQNaN() << -1.0 << 0.5 << 0.89 << 0.5;
    }
    void portraitViewport()
    {
        QFETCH(double, width);
        QFETCH(double, screenHeight);
        QFETCH(double, aspect);
        // The helper takes screen height, aspect and width in that order, which differs from the
        // column order. All three are doubles, so a swap would compile without a word.
        const PlayerViewportGeometry geometry =
            PlayerHelpers::calculatePortraitPlayerViewport(screenHeight, aspect, width);
        // QCOMPARE tolerates only a tiny relative difference between doubles, so 266.666… would
        // not equal the 266.67 in the table without this rounding.
        const auto rounded = [](double value) { return std::round(value * 100) / 100; };
        QFETCH(double, surface);
        QCOMPARE(rounded(geometry.surfaceHeight), surface);
        QFETCH(double, videoWidth);
        QCOMPARE(rounded(geometry.videoWidth), videoWidth);
        QFETCH(double, videoHeight);
        QCOMPARE(rounded(geometry.videoHeight), videoHeight);
    }

    // The chips are the distinct parts ascending; another part keeps the name and label playing.
    void partsAndTheirMatchingQuality()
    {
        // The parts come unsorted as 3, 1, 2, 2, 1, so the expected 1, 2, 3 needs both sorting and
        // the removal of duplicates.
        const QList<VideoQuality> qualities{quality(3, QStringLiteral("720P")), quality(1, QStringLiteral("1080P")),
                                            quality(2, QStringLiteral("360P")), quality(2, QStringLiteral("1080P")),
                                            quality(1, QStringLiteral("720P"))};
        QCOMPARE(PlayerHelpers::partNumbers(qualities), (QList<int>{1, 2, 3}));
        // Part 2 lists 360P before 1080P, so taking simply its first entry would fail here; the
        // match has to go by the quality playing.
        QCOMPARE(PlayerHelpers::matchingPartQuality(qualities, qualities.at(1), 2)->name(), QStringLiteral("1080P"));
        // Part 3 has no 1080P at all. A part without a match still yields one of its entries, and
        // only a part that does not exist, like 4 below, yields an empty result.
        QCOMPARE(PlayerHelpers::matchingPartQuality(qualities, qualities.at(1), 3)->name(), QStringLiteral("720P"));
        QVERIFY(!PlayerHelpers::matchingPartQuality(qualities, qualities.at(1), 4));
    }

    void danmakuWindow_data()
    {
        QTest::addColumn<QList<DanmakuItem>>("items");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QStringList>("shown");
        // At position 6000 the window runs from just after 2000 up to and including 6000: 2001 is
        // in, 2000 and 6001 are out. The result keeps the order of the input, so "now" comes
        // before the older "almost".
        QTest::newRow("time equal to the position is in, exactly 4 s old is out")
            << QList<DanmakuItem>{comment(6000, QStringLiteral("now")), comment(2000, QStringLiteral("old")),
                                  comment(2001, QStringLiteral("almost")), comment(6001, QStringLiteral("later"))}
            << qint64(6000) << QStringList{QStringLiteral("now"), QStringLiteral("almost")};
        // All twenty items, at 1000 to 1019 ms, lie inside the window for position 3000, so only
        // the limit of twelve can cut the list. The texts "0" to "11" show that it keeps the
        // front.
        QList<DanmakuItem> twenty;
        QStringList firstTwelve;
        for (int i = 0; i < 20; ++i) {
            twenty.append(comment(1000 + i, QString::number(i)));
            if (i < 12)
                firstTwelve.append(QString::number(i));
        }
        QTest::newRow("first 12 of 20") << twenty << qint64(3000) << firstTwelve;
    }
    void danmakuWindow()
    {
        QFETCH(QList<DanmakuItem>, items);
        QStringList texts;
        QFETCH(qint64, position);
        // The helper's result is compared as texts, in order, which checks the selection and the
        // sequence at once.
        for (const DanmakuItem &item : PlayerHelpers::danmakuWindow(items, std::chrono::milliseconds(position)))
            texts.append(item.text());
        QFETCH(QStringList, shown);
        QCOMPARE(texts, shown);
    }

    // ---- which quality starts

    void preferredQuality_data()
    {
        QTest::addColumn<QList<VideoQuality>>("qualities");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("started");
        const QList<VideoQuality> twoResolutions{quality(1, QStringLiteral("1080P"), QStringLiteral("高清")),
                                                 quality(1, QStringLiteral("720P"), QStringLiteral("清晰"))};
        // The saved text is the lower-case display form while the entry is named 720P, so the
        // comparison must not depend on case. The expected index 1 also shows that a saved choice
        // beats the better 1080P.
        QTest::newRow("saved 720p matches a 720P entry") << twoResolutions << "720p" << 1;
        QTest::newRow("a saved HD is found over a better one")
            << QList<VideoQuality>{quality(1, QStringLiteral("HD")), quality(1, QStringLiteral("1080P"))} << "HD"
            << 0;
        // 480p matches nothing, so the best entry of part 1 starts, the 1080P at index 1. The
        // 2160P is better still but belongs to part 2 and must not be picked.
        QTest::newRow("a miss starts the best of the first part")
            << QList<VideoQuality>{quality(1, QStringLiteral("360P")), quality(1, QStringLiteral("1080P")),
                                   quality(2, QStringLiteral("2160P"))}
            << "480p" << 1;
        QTest::newRow("automatic never starts a later part")
            << QList<VideoQuality>{quality(1, QStringLiteral("720P")), quality(2, QStringLiteral("1080P"))} << ""
            << 0;
        // With no resolution to rank by, the entries tie, and a tie has to leave the first one in
        // front.
        QTest::newRow("all count 0: the first") << QList<VideoQuality>{quality(1, QStringLiteral("流畅")),
                                                                      quality(1, QStringLiteral("高清"))}
                                                << "" << 0;
    }
    void preferredQuality()
    {
        QFETCH(QList<VideoQuality>, qualities);
        QFETCH(QString, saved);
        UserPreferences::saveDefaultQuality(saved);
        PlayerRig rig(qualities);
        rig.player->start();
        QVERIFY(rig.ready());
        QFETCH(int, started);
        // The whole list of sources is compared, so a second controller made on the way to ready
        // would fail the case too.
        QCOMPARE(rig.sources(), QStringList{qualities.at(started).url()});
    }

    // ---- selections

    // Another quality of the same part goes on where the old one stood, cut to the new duration, still
    // playing; another part starts at zero.
    void aSelectionResumesWithinItsPart()
    {
        const QList<VideoQuality> qualities{quality(1, QStringLiteral("1080P")), quality(1, QStringLiteral("720P")),
                                            quality(2, QStringLiteral("1080P"))};
        PlayerRig rig(qualities);
        // The script shapes each controller the factory makes. It compares addresses so that only
        // the 720P entry gets a duration of 3 s, shorter than the position about to be carried
        // over.
        rig.setScript([&](FakeVideoController &controller) {
            if (controller.source().toString() == qualities.at(1).url())
                controller.setMedia(3000ms);
        });
        // Expects one report for each of the three selections in this case: the automatic start,
        // chooseQuality and selectQuality.
        QSignalSpy reported(rig.player.get(), &PlayerHandle::qualityChanged);
        rig.player->start();
        QVERIFY(rig.ready());
        QVERIFY(rig.playing());
        rig.last()->simulatePosition(4500ms);

        rig.player->chooseQuality(1);
        QVERIFY(rig.ready());
        QVERIFY(rig.playing());
        QVERIFY(rig.made(0)->isDisposed());
        // The old player stood at 4500 ms, but the new media lasts only 3000 ms, so the resume
        // position is cut to its end.
        QVERIFY(rig.last()->calls().contains(QStringLiteral("seek 3000")));

        rig.player->selectQuality(qualities.at(2));
        QVERIFY(rig.ready());
        QVERIFY(rig.playing());
        // The calls are joined because contains on a string list compares whole entries, while
        // here a seek to any position, even 0, has to be ruled out.
        QVERIFY(!rig.last()->calls().join(u',').contains(QStringLiteral("seek")));
        QCOMPARE(reported.size(), 3);
        QCOMPARE(rig.player->titleLine(), QStringLiteral("定格动画 · P2"));
    }

    // A chip tapped while the previous selection still opens: the earlier player is released when its
    // opening ends, quietly.
    void aStaleSelectionIsReleasedSilently()
    {
        const QList<VideoQuality> qualities{quality(1, QStringLiteral("1080P")), quality(2, QStringLiteral("1080P"))};
        PlayerRig rig(qualities);
        // Only part 1 fails, and only after 40 ms. That leaves time to select part 2 while the
        // first opening is still under way.
        rig.setScript([](FakeVideoController &controller) {
            if (controller.source().path().startsWith(QStringLiteral("/p1")))
                controller.setOpening(FakeVideoController::Opening::Fails, 40ms);
        });
        rig.player->start();
        // The selection must overtake an opening that has really begun. Without this wait the
        // first controller might not exist yet and nothing would become stale.
        QVERIFY(KelvuTest::waitUntil([&] { return rig.factory.created().size() == 1; }));
        rig.player->selectQuality(qualities.at(1));
        QVERIFY(rig.ready());
        // A controller may be disposed and already deleted when it is looked up, so a null pointer
        // counts as released as well.
        QVERIFY(KelvuTest::waitUntil([&] { return rig.made(0) == nullptr || rig.made(0)->isDisposed(); }));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(60);
        // A third controller would mean that the failure of the overtaken selection had started a
        // retry of its own.
        QCOMPARE(rig.factory.created().size(), 2);
        QCOMPARE(rig.player->surface(), Surface::Ready);
        QCOMPARE(rig.player->selectedQuality()->part(), 2);
    }

    // A quality that does not open: again after the pause, then the first other quality of the same part,
    // then the panel with the last attempt's text; one entry alone gets its two attempts.
    void recovery_data()
    {
        QTest::addColumn<QList<VideoQuality>>("qualities");
        QTest::addColumn<FakeVideoController::Opening>("opening");
        QTest::addColumn<QList<int>>("attempts");
        QTest::addColumn<QString>("message");
        // Indices 0 and 2 belong to part 1 and index 1 to part 2. The fallback therefore has to
        // step over index 1, which gives the attempts 0, 0, 2.
        const QList<VideoQuality> three{quality(1, QStringLiteral("1080P")), quality(2, QStringLiteral("1080P")),
                                        quality(1, QStringLiteral("720P"))};
        QTest::newRow("retry, same-part fallback, panel")
            << three << FakeVideoController::Opening::Fails << QList<int>{0, 0, 2}
            << QStringLiteral("播放地址加载失败，请点击重试");
        QTest::newRow("one entry: two attempts")
            << QList<VideoQuality>{three.at(0)} << FakeVideoController::Opening::Fails << QList<int>{0, 0}
            << QStringLiteral("播放地址加载失败，请点击重试");
        // A hanging opening ends only through the player's time limit, so this row reaches the
        // panel by another path than a failing one and expects another message.
        QTest::newRow("the time limit has its own text")
            << QList<VideoQuality>{three.at(0)} << FakeVideoController::Opening::Hangs << QList<int>{0, 0}
            << QStringLiteral("视频加载超时（10 秒），请检查网络后重试");
    }
    void recovery()
    {
        QFETCH(QList<VideoQuality>, qualities);
        QFETCH(FakeVideoController::Opening, opening);
        PlayerRig rig(qualities);
        // Applied to all controllers, so no attempt can succeed and the recovery has to run to its
        // end.
        rig.setScript([&](FakeVideoController &controller) { controller.setOpening(opening); });
        QSignalSpy reported(rig.player.get(), &PlayerHandle::qualityChanged);
        QElapsedTimer clock;
        clock.start();
        rig.player->start();
        QVERIFY(rig.failed());
        // The pause before the retry is a coarse sleep.
        QVERIFY2(clock.elapsed() >= KelvuTest::earliestFiringMs(PlayerRig::shortTimings().retryPause.count()),
                 qPrintable(QString::number(clock.elapsed())));

        QStringList expected;
        QFETCH(QList<int>, attempts);
        for (int index : attempts)
            expected.append(qualities.at(index).url());
        QCOMPARE(rig.sources(), expected);
        // The quality is reported for each attempt, even when the retry uses the same entry again,
        // so the count equals the number of addresses tried.
        QCOMPARE(reported.size(), expected.size());
        QFETCH(QString, message);
        QCOMPARE(rig.player->loadError(), message);
        // The panel stays on the quality tried last, not the one first asked for.
        QCOMPARE(rig.player->selectedQuality()->url(), expected.last());
        for (const auto &controller : rig.factory.created())
            QVERIFY(!controller || controller->isDisposed());
        // Nothing is left to the coordinator.
        QVERIFY(!rig.coordinator.mediaSnapshot());
    }

    // The panel's retry tries the quality shown again, with a full recovery of its own.
    void theErrorPanelRetries()
    {
        PlayerRig rig({quality(1, QStringLiteral("1080P"))});
        // Captured by reference, so clearing it later changes the outcome for controllers made
        // after that point.
        bool fail = true;
        rig.setScript([&](FakeVideoController &controller) {
            if (fail)
                controller.setOpening(FakeVideoController::Opening::Fails);
        });
        rig.player->start();
        QVERIFY(rig.failed());
        fail = false;
        rig.player->retry();
        QVERIFY(rig.ready());
        // Two failed attempts for the single entry, then one successful attempt after the retry,
        // make three controllers.
        QCOMPARE(rig.factory.created().size(), 3);

        rig.player->openDiagnostics();
        QVERIFY(m_stack.pushes.last().url.endsWith(QStringLiteral("/NetworkDiagnosticsPage.qml")));
    }

    // Autoplay is one automatic start: after a failed first attempt the retry neither plays nor hides the
    // cover.
    void autoplayIsLostAfterAFirstFailure()
    {
        PlayerRig rig({quality(1, QStringLiteral("1080P"))});
        int made = 0;
        // The counter lets only the first controller fail, so ready is reached through the
        // automatic retry and not through a tap on the panel.
        rig.setScript([&](FakeVideoController &controller) {
            if (made++ == 0)
                controller.setOpening(FakeVideoController::Opening::Fails);
        });
        rig.player->start();
        QVERIFY(rig.ready());
        // Ready alone is not enough here: the cover must still be in place, and no play call may
        // have reached the controller that did open.
        QVERIFY(!rig.player->started());
        QVERIFY(!rig.last()->calls().contains(QStringLiteral("play")));
    }

    // A lookup that throws and an address the factory refuses are failed attempts ending in the panel, never
    // an endless spinner.
    void aSourceThatCannotBeResolvedEndsInThePanel_data()
    {
        QTest::addColumn<bool>("lookupThrows");
        QTest::addColumn<QString>("address");
        QTest::newRow("throwing lookup") << true << "http://127.0.0.1:9/a.mp4";
        QTest::newRow("refused address") << false << "file:///etc/passwd";
    }
    void aSourceThatCannotBeResolvedEndsInThePanel()
    {
        QFETCH(bool, lookupThrows);
        QFETCH(QString, address);
        PlayerRig rig({VideoQuality(1, QStringLiteral("1080P"), QString(), address)});
        // Set before start, because the lookup is consulted while a source is being resolved. A
        // throw has to be handled like a failed opening and not escape from the player.
        if (lookupThrows)
            rig.lookup = [](int, const QString &) -> std::optional<QString> { throw std::runtime_error("disk"); };
        rig.player->start();
        QVERIFY(rig.failed());
        QCOMPARE(rig.player->loadError(), QStringLiteral("播放地址加载失败，请点击重试"));
        // The lookup is made again for each attempt, so an entry without an alternative in its
        // part asks twice.
        QCOMPARE(rig.lookups.size(), 2);
    }

    // A finished download of that part and quality plays instead of the address, bound without one.
    void aLocalFileWinsAndBindsWithoutAddress()
    {
        // Created before the rig so that the lines logged while the player is made and opened are
        // caught.
        PlaybackLogRecorder log;
        PlayerRig rig({quality(1, QStringLiteral("超清"), QStringLiteral("1080P"))});
        // Only the path matters. No file is written, since the fake controller merely records its
        // source.
        const QString path = QDir::temp().absoluteFilePath(QStringLiteral("kelvu_part1.mp4"));
        rig.lookup = [&](int, const QString &) { return std::optional<QString>(path); };
        rig.player->start();
        QVERIFY(rig.ready());
        // The lookup is asked with the part and the lower-case display label, not with the entry's
        // name. The closing 7 is the same video id that the sending case expects in its request
        // body.
        QCOMPARE(rig.lookups, QStringList{QStringLiteral("1 1080p 7")});
        QCOMPARE(rig.last()->source(), QUrl::fromLocalFile(path));
        const QString id = VideoControllerHandle(rig.last()).id();
        // The log names the network address of the entry even though the local file plays;
        // local=true is what tells the two apart.
        QCOMPARE(linesStarting(log.lines(), QStringLiteral("create player")),
                 QStringList{QStringLiteral("KelvuPlayback: create player id=%1 url=%2 local=true")
                                 .arg(id, rig.player->selectedQuality()->url())});
        QCOMPARE(linesStarting(log.lines(), QStringLiteral("initialize ok")),
                 QStringList{QStringLiteral("KelvuPlayback: initialize ok id=%1 duration=0:00:10.000000").arg(id)});
        // The player's own bind; the media controls bind again with what they show.
        const QStringList binds = linesStarting(log.lines(), QStringLiteral("bind player"));
        QVERIFY(!binds.isEmpty());
        QVERIFY2(binds.first().contains(QStringLiteral("url=null")), qPrintable(binds.first()));
    }

    // The bullet comments of a part arrive for that part only.
    void anOldPartsBulletCommentsAreDropped()
    {
        const QList<VideoQuality> qualities{quality(1, QStringLiteral("1080P")), quality(2, QStringLiteral("1080P"))};
        // The reply text carries the part number of the request, so the list that arrives shows
        // which part it was fetched for.
        KelvuTest::api().route("GET", danmakuPath, [](const FakeRequest &request) {
            return danmakuReply({QStringLiteral("第%1P").arg(request.queryValue(QStringLiteral("part")))});
        });
        // Held before the player starts, so that the answers for both parts are outstanding at
        // once and can be released in a chosen order.
        KelvuTest::api().holdReplies(danmakuPath);
        PlayerRig rig(qualities);
        // A player of an earlier case may still ask once after that case ended.
        const int before = KelvuTest::api().requestCount(danmakuPath);
        rig.player->start();
        QVERIFY(rig.ready());
        QVERIFY(KelvuTest::waitUntil([&] { return KelvuTest::api().requestCount(danmakuPath) >= before + 1; }));
        rig.player->selectQuality(qualities.at(1));
        QVERIFY(KelvuTest::waitUntil([&] { return KelvuTest::api().requestCount(danmakuPath) >= before + 2; }));
        // Releases the oldest held reply while part 2 is already selected. Taking it would show
        // part 1's comments over part 2.
        KelvuTest::api().releaseHeld(danmakuPath, 0);
        // Nothing shows when the late reply has been taken; a change it made after this would only pass here.
        QTest::qWait(30);
        QVERIFY(rig.player->danmaku().isEmpty());
        KelvuTest::api().releaseAllHeld(danmakuPath);
        QVERIFY(KelvuTest::waitUntil([&] { return !rig.player->danmaku().isEmpty(); }));
        QCOMPARE(rig.player->danmaku().first().text(), QStringLiteral("第2P"));
    }

    // The next part starts by itself at the end of a part, playing from zero, unless the page is covered,
    // the application is in the background or full screen runs; then it waits for the next tick after.
    void theNextPartWaitsWhileHeld_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::newRow("nothing") << "";
        QTest::newRow("covered") << "covered";
        QTest::newRow("background") << "background";
        QTest::newRow("full screen") << "fullscreen";
    }
    void theNextPartWaitsWhileHeld()
    {
        QFETCH(QString, hold);
        const QList<VideoQuality> qualities{quality(1, QStringLiteral("1080P")), quality(2, QStringLiteral("1080P"))};
        PlayerRig rig(qualities);
        rig.player->start();
        QVERIFY(rig.ready());
        QVERIFY(rig.playing());
        // Each hold is in place before the end is simulated; the background call is awaited for
        // that reason. Were the end to come first, the next part could start before the hold took
        // effect.
        if (hold == QLatin1String("covered"))
            Q_EMIT rig.routes.covered(&rig.page);
        else if (hold == QLatin1String("background"))
            KELVU_AWAIT(rig.coordinator.onAppBackgrounded(false));
        else if (hold == QLatin1String("fullscreen"))
            rig.player->openFullscreen();
        rig.last()->simulateEnd();
        if (!hold.isEmpty()) {
            // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
            QTest::qWait(80);
            // Still one controller: the next part is not even opened while held, rather than
            // opened and paused.
            QCOMPARE(rig.factory.created().size(), 1);
            if (hold == QLatin1String("covered"))
                Q_EMIT rig.routes.uncovered(&rig.page);
            else if (hold == QLatin1String("background"))
                KELVU_AWAIT(rig.coordinator.onAppForegrounded());
            else
                Navigator::instance()->pop();
        }
        // Lifting the hold is enough. Nothing else is tapped or signalled, so the player has to
        // have remembered that the part ended.
        QVERIFY(KelvuTest::waitUntil([&] { return rig.factory.created().size() == 2; }));
        QVERIFY(rig.ready());
        QVERIFY(rig.playing());
        QCOMPARE(rig.player->selectedQuality()->part(), 2);
        QVERIFY(!rig.last()->calls().join(u',').contains(QStringLiteral("seek")));

        // The end of the last part leaves the picture where it is.
        rig.last()->simulateEnd();
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(60);
        QCOMPARE(rig.factory.created().size(), 2);
    }

    // ---- the surface's timers and gestures

    // The controls hide by themselves only while the video plays.
    void controlsHideOnlyWhilePlaying()
    {
        // Saved before the rig is built, so the player comes up ready but paused, the state in
        // which the controls have to stay.
        UserPreferences::saveAutoPlay(false);
        PlayerRig rig({quality(1, QStringLiteral("1080P"))});
        rig.player->start();
        QVERIFY(rig.ready());
        // The product's own timer would have fired by now; a late firing would only pass here.
        QTest::qWait(150);
        QVERIFY(rig.player->controlsVisible());

        // The same player now plays, and the controls that stayed through the wait above go away
        // without a touch. That shows the hiding depends on playback and not on time alone.
        KELVU_AWAIT(rig.player->togglePlayback());
        QVERIFY(rig.player->started());
        QVERIFY(rig.player->playing());
        QVERIFY(KelvuTest::waitUntil([&] { return !rig.player->controlsVisible(); }));
    }

    // One arbiter: a tap toggles the controls once the double-tap interval has passed; a double tap plays
    // (the cover gives way) and toggles nothing; a long press plays at 2.0 and ends at the chosen speed.
    void tapsAndLongPress()
    {
        // With playback stopped the controls do not hide by themselves, so when they disappear
        // below, the tap must have done it.
        UserPreferences::saveAutoPlay(false);
        PlayerRig rig({quality(1, QStringLiteral("1080P"))});
        rig.player->start();
        QVERIFY(rig.ready());
        FakeVideoController *controller = rig.last();

        rig.player->pointerPressed(100, 100, 100);
        rig.player->pointerReleased();
        // Checked right after the release: the tap is not acted on yet, because a second one could
        // still turn it into a double tap.
        QVERIFY(rig.player->controlsVisible());
        QVERIFY(KelvuTest::waitUntil([&] { return !rig.player->controlsVisible(); }));

        rig.player->pointerPressed(100, 100, 100);
        rig.player->pointerReleased();
        // The second press lands two pixels beside the first and must still count as the same
        // spot.
        rig.player->pointerPressed(102, 100, 102);
        rig.player->pointerReleased();
        QVERIFY(rig.playing());
        QVERIFY(rig.player->started());
        // The single tap before had hidden the controls, so they are visible here because starting
        // playback brought them back.
        QVERIFY(rig.player->controlsVisible());

        rig.player->changeSpeed(1.5);
        // Drops the calls made so far, so that the speeds found below come from the long press and
        // its end.
        controller->clearCalls();
        rig.player->pointerPressed(100, 100, 100);
        QVERIFY(KelvuTest::waitUntil([&] { return rig.player->longPressActive(); }));
        QVERIFY(KelvuTest::waitUntil([&] { return controller->calls().contains(QStringLiteral("speed 2")); }));
        rig.player->pointerReleased();
        QVERIFY(!rig.player->longPressActive());
        QVERIFY(KelvuTest::waitUntil([&] { return controller->calls().contains(QStringLiteral("speed 1.5")); }));
        // Whole entries are compared, so "speed 1.5" does not count as "speed 1". Ending the press
        // must go straight to the chosen speed without a step through normal speed.
        QVERIFY(!controller->calls().contains(QStringLiteral("speed 1")));
    }

    // A drag across the whole screen width moves by the whole duration, clamped at both ends; the chip keeps
    // its text after the drag.
    void horizontalSeekDrag()
    {
        PlayerRig rig({quality(1, QStringLiteral("1080P"))});
        // With 60 s across a width of 400, one pixel is worth 150 ms, which keeps the drags below
        // easy to work out.
        rig.setScript([](FakeVideoController &controller) { controller.setMedia(60'000ms); });
        rig.player->start();
        QVERIFY(rig.ready());
        FakeVideoController *controller = rig.last();
        controller->simulatePosition(10'000ms);

        rig.player->pointerPressed(0, 50, 0);
        // Twenty pixels sideways are already enough to make the press a seek and no longer a tap
        // or a long press.
        rig.player->pointerMoved(20, 50, 20, 400, 225);
        QVERIFY(rig.player->dragSeeking());
        // The drag covers the full width, so 10 s + 60 s = 70 s is cut to the end at 60 s. The
        // small vertical drift must not turn the seek into a slide.
        rig.player->pointerMoved(400, 52, 400, 400, 225);
        QVERIFY(KelvuTest::waitUntil([&] { return controller->calls().contains(QStringLiteral("seek 60000")); }));
        QCOMPARE(rig.player->seekLabel(), QStringLiteral("01:00 / 01:00"));
        rig.player->pointerReleased();
        QVERIFY(!rig.player->dragSeeking());
        QCOMPARE(rig.player->seekLabel(), QStringLiteral("01:00 / 01:00"));

        controller->simulatePosition(10'000ms);
        rig.player->pointerPressed(300, 50, 300);
        // 300 pixels to the left are 45 s, and 10 s − 45 s lies before the start, so the target is
        // cut to 0.
        rig.player->pointerMoved(0, 50, 0, 400, 225);
        QVERIFY(KelvuTest::waitUntil([&] { return controller->calls().contains(QStringLiteral("seek 0")); }));
        QCOMPARE(rig.player->seekLabel(), QStringLiteral("00:00 / 01:00"));
        rig.player->pointerReleased();
        QCOMPARE(rig.player->seekLabel(), QStringLiteral("00:00 / 01:00"));
    }

    // The left half slides the brightness until setting it fails; from then on the volume, down to 0.
    void verticalSlides()
    {
        PlayerRig rig({quality(1, QStringLiteral("1080P"))});
        // Set before start because the player reads the brightness only once; the slide below
        // starts from this value.
        rig.brightness.brightness = 0.4;
        rig.player->start();
        QVERIFY(rig.ready());
        QVERIFY(KelvuTest::waitUntil([&] { return rig.brightness.reads == 1; }));
        QCOMPARE(rig.player->brightness(), 0.4);

        rig.player->pointerPressed(50, 200, 50);
        // Upwards by 90 of 225 pixels is 0.4 of the height, and 0.4 + 0.4 gives the 80% shown. The
        // x of 50 lies in the left half of the 400 wide surface.
        rig.player->pointerMoved(50, 110, 50, 400, 225);
        QVERIFY(rig.player->slideIsBrightness());
        QCOMPARE(rig.player->slideText(), QStringLiteral("亮度 80%"));
        QVERIFY(KelvuTest::waitUntil([&] { return !rig.brightness.sets.isEmpty(); }));
        rig.player->pointerReleased();
        QVERIFY(!rig.player->slideShown());

        rig.brightness.failSets = true;
        rig.player->pointerPressed(50, 100, 50);
        rig.player->pointerMoved(50, 120, 50, 400, 225);
        // The failure arrives asynchronously. The finger stays down, so the same drag has to
        // change its meaning from brightness to volume.
        QVERIFY(KelvuTest::waitUntil([&] { return !rig.player->brightnessAvailable(); }));
        // 300 pixels below the press is more than the whole height, which takes the volume past
        // its lower end, so it is cut to 0.
        rig.player->pointerMoved(50, 400, 50, 400, 225);
        QVERIFY(!rig.player->slideIsBrightness());
        QCOMPARE(rig.player->slideText(), QStringLiteral("音量 0%"));
        QVERIFY(KelvuTest::waitUntil([&] { return rig.last()->calls().contains(QStringLiteral("volume 0")); }));
        rig.player->pointerReleased();
    }

    // The wake lock is held exactly while the video plays; the window of bullet comments follows the
    // position and is empty while they are switched off.
    void wakeLockAndBulletCommentWindow()
    {
        // Both comments sit at 1 s, so the positions below can put the pair inside the window or
        // outside it together.
        KelvuTest::api().setReply(danmakuPath, danmakuReply({QStringLiteral("一"), QStringLiteral("二")}, 1.0));
        PlayerRig rig({quality(1, QStringLiteral("1080P"))});
        rig.player->start();
        QVERIFY(rig.ready());
        QVERIFY(KelvuTest::waitUntil([&] { return rig.wakeLock.enabled(); }));
        QVERIFY(KelvuTest::waitUntil([&] { return rig.player->danmaku().size() == 2; }));
        rig.last()->simulatePosition(1000ms);
        QCOMPARE(rig.player->danmakuWindow().size(), 2);
        // Exactly 4 s after the comments' time, the first moment at which they are no longer
        // shown.
        rig.last()->simulatePosition(5000ms);
        QCOMPARE(rig.player->danmakuWindow().size(), 0);
        // Goes back to where both comments would be visible, so that the empty window below can
        // only come from the switch.
        rig.last()->simulatePosition(2000ms);
        QSignalSpy toggled(rig.player.get(), &PlayerHandle::danmakuChanged);
        rig.player->toggleDanmaku();
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(rig.player->danmakuWindow().size(), 0);

        KELVU_AWAIT(rig.coordinator.requestPause());
        QVERIFY(KelvuTest::waitUntil([&] { return !rig.wakeLock.enabled(); }));
        // The complete list is compared: the lock is switched once on and once off, with no
        // repeated calls in between.
        QCOMPARE(rig.wakeLock.toggles, (QList<bool>{true, false}));
    }

    // ---- exchanges with the page, full screen, settings and the lifecycle

    void sending_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("serviceFails");
        QTest::addColumn<SendOutcome>("outcome");
        QTest::addColumn<QStringList>("notices");
        // Blank text and a player that is not ready are turned down without a notice; the other
        // outcomes each leave exactly one.
        QTest::newRow("blanks") << "  \n " << true << true << false << SendOutcome::Blank << QStringList();
        QTest::newRow("no player yet") << "好" << false << true << false << SendOutcome::NotReady << QStringList();
        QTest::newRow("signed out") << "好" << true << false << false << SendOutcome::SignedOut
                                    << QStringList{QStringLiteral("请先在“我的”页面登录后再发送弹幕")};
        QTest::newRow("sent") << " 好看 " << true << true << false << SendOutcome::Sent
                              << QStringList{QStringLiteral("弹幕已发送")};
        QTest::newRow("refused") << "好看" << true << true << true << SendOutcome::Failed
                                 << QStringList{QStringLiteral("发送失败：弹幕发送太频繁")};
    }
    void sending()
    {
        QFETCH(bool, ready);
        QFETCH(bool, signedIn);
        ControllerTest::installTokenCheck(KelvuTest::api());
        QFETCH(bool, serviceFails);
        if (serviceFails)
            KelvuTest::api().setReply(sendPath, FakeReply::failure(0, QStringLiteral("弹幕发送太频繁")));
        else
            KelvuTest::api().setReply(sendPath, FakeReply::envelope(Json::object()));
        // The only entry belongs to part 2, so the part in the request body has to come from the
        // selected quality and cannot pass as a default of 1.
        PlayerRig rig({quality(2, QStringLiteral("1080P"))});
        if (signedIn)
            rig.app.signIn(QStringLiteral("A"), 1);
        // A hanging opening keeps the player from becoming ready, which is the state the "no
        // player yet" row needs.
        if (!ready)
            rig.setScript([](FakeVideoController &c) { c.setOpening(FakeVideoController::Opening::Hangs); });
        rig.player->start();
        if (ready) {
            QVERIFY(rig.ready());
            rig.last()->simulatePosition(12'345ms);
        }
        // A ready player loads the comments once by itself. Waiting for that here lets the count
        // after sending show whether a reload took place.
        QVERIFY(KelvuTest::waitUntil([&] { return KelvuTest::api().requestCount(danmakuPath) == (ready ? 1 : 0); }));

        QFETCH(QString, text);
        QFETCH(SendOutcome, outcome);
        const SendOutcome got = KELVU_AWAIT(rig.player->sendDanmaku(text));
        QCOMPARE(got, outcome);
        QFETCH(QStringList, notices);
        QCOMPARE(NoticeHost::instance()->history(), notices);
        const QList<FakeRequest> sent = KelvuTest::api().requestsTo(sendPath);
        if (outcome == SendOutcome::Sent) {
            QCOMPARE(sent.size(), 1);
            // A missing body becomes an empty value, so the comparison below fails with a message
            // instead of the test throwing.
            const Json body = sent.first().jsonBody().value_or(Json());
            // The position of 12345 ms is sent as 12.345 seconds, and the blanks around the text
            // in this row are gone.
            QCOMPARE(body, (Json{{"video_id", 7}, {"part", 2}, {"time", 12.345}, {"content", "好看"},
                                 {"color", 16777215}, {"size", 25}, {"type", 1}}));
            // One load at the start and one after sending: a success fetches the list again,
            // whereas a refusal leaves it alone.
            QCOMPARE(KelvuTest::api().requestCount(danmakuPath), 2);
        } else {
            // Only a refusal by the service has a request behind it. Blank, not ready and signed
            // out are decided before anything is sent.
            QCOMPARE(sent.size(), outcome == SendOutcome::Failed ? 1 : 0);
            QCOMPARE(KelvuTest::api().requestCount(danmakuPath), ready ? 1 : 0);
        }
    }

    // Full screen gets the running player; closed without a result it only shows the controls, with one it
    // hands back visibility, volume and speed, and a quality to switch to.
    void fullScreenAndItsResult()
    {
        const QList<VideoQuality> qualities{quality(1, QStringLiteral("1080P")), quality(1, QStringLiteral("720P"))};
        PlayerRig rig(qualities);
        rig.player->start();
        QVERIFY(rig.ready());
        VideoController *running = rig.player->player();

        // The player is passed as a parameter and not captured. The lambda object is gone at the
        // end of this statement while its coroutine still waits for the page; parameters are
        // copied into the coroutine frame, captures are not.
        KelvuTest::Running<bool> closedWithout([](KelvuVideoPlayerState *player) -> QCoro::Task<bool> {
            co_await player->openFullscreenPage();
            co_return true;
        }(rig.player.get()));
        QVERIFY(rig.player->fullscreenOpen());
        const QVariantMap handed = m_stack.pushes.last().properties;
        // The very same controller must be handed over, so that full screen goes on with the
        // running picture instead of opening a second one.
        QCOMPARE(handed.value(QStringLiteral("controller")).value<VideoController *>(), running);
        QCOMPARE(handed.value(QStringLiteral("volume")).toDouble(), 0.7);
        // Hides the controls so that finding them visible after the return proves the player
        // brought them back.
        rig.player->toggleControls();
        QVERIFY(!rig.player->controlsVisible());
        Navigator::instance()->pop();
        QVERIFY(KelvuTest::waitUntil([&] { return closedWithout.done(); }));
        QVERIFY(!rig.player->fullscreenOpen());
        QVERIFY(rig.player->controlsVisible());
        QCOMPARE(rig.factory.created().size(), 1);

        // Attached only now, so the single signal expected below belongs to the result that
        // switches the comments off.
        QSignalSpy danmaku(rig.player.get(), &PlayerHandle::danmakuChanged);
        KelvuTest::Running<bool> closedWith([](KelvuVideoPlayerState *player) -> QCoro::Task<bool> {
            co_await player->openFullscreenPage();
            co_return true;
        }(rig.player.get()));
        Navigator::instance()->pop(QVariantMap{{QStringLiteral("quality"), QVariant::fromValue(qualities.at(1))},
                                               {QStringLiteral("showDanmaku"), false},
                                               {QStringLiteral("volume"), 0.3},
                                               {QStringLiteral("speed"), 1.25}});
        QVERIFY(KelvuTest::waitUntil([&] { return closedWith.done(); }));
        QVERIFY(!rig.player->fullscreenOpen());
        QCOMPARE(danmaku.size(), 1);
        QVERIFY(!rig.player->showDanmaku());
        // The returned quality differs from the one playing, so a second controller is made.
        // Volume and speed are looked for on that one, since setting them on the old player would
        // be lost with the switch.
        QCOMPARE(rig.factory.created().size(), 2);
        QVERIFY(rig.last()->calls().contains(QStringLiteral("volume 0.3")));
        QVERIFY(rig.last()->calls().contains(QStringLiteral("speed 1.25")));
    }

    // The settings sheet: volume and speed live and unsaved; the default quality and autoplay saved, the
    // playing quality kept.
    void settingsCallbacks()
    {
        PlayerRig rig({quality(1, QStringLiteral("1080P")), quality(1, QStringLiteral("720P")),
                       quality(2, QStringLiteral("1080P"))});
        rig.player->start();
        QVERIFY(rig.ready());
        rig.player->openPlaybackSettings();
        QCOMPARE(m_stack.sheets.size(), 1);
        const QVariantMap handed = m_stack.sheets.last().properties;
        // Three entries but two options: the sheet offers only the part that plays, using the
        // lower-case display labels.
        QCOMPARE(handed.value(QStringLiteral("qualityOptions")).toStringList(),
                 (QStringList{QStringLiteral("1080p"), QStringLiteral("720p")}));

        rig.player->changeVolume(0.2);
        rig.player->changeSpeed(1.5);
        // Saves the display form, which the start of a later player matches without regard to
        // case.
        rig.player->changeDefaultQuality(QStringLiteral("720p"));
        rig.player->changeAutoPlay(false);
        QVERIFY(KelvuTest::waitUntil([&] {
            return rig.last()->calls().contains(QStringLiteral("volume 0.2"))
                && rig.last()->calls().contains(QStringLiteral("speed 1.5"));
        }));
        QCOMPARE(UserPreferences::loadDefaultQuality(), QStringLiteral("720p"));
        QVERIFY(!UserPreferences::loadAutoPlay());
        // Still one controller: changing the default quality must not reopen what is playing.
        QCOMPARE(rig.factory.created().size(), 1);
        Navigator::instance()->pop();
    }

    // Suspended and hidden are the background, inactive is nothing; a route above popped reclaims the
    // player; dispose unbinds, logs, releases the media controls and the wake lock.
    void lifecycleRoutesAndDisposal()
    {
        PlaybackLogRecorder log;
        PlayerRig rig({quality(1, QStringLiteral("1080P"))});
        rig.player->start();
        QVERIFY(rig.ready());
        QVERIFY(KelvuTest::waitUntil([&] { return rig.wakeLock.enabled(); }));
        const QString id = VideoControllerHandle(rig.last()).id();

        // Empties the recorder, so the counts further down cover only the state changes sent from
        // here on.
        log.take();
        Q_EMIT rig.lifecycle.applicationStateChanged(Qt::ApplicationInactive);
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(20);
        QVERIFY(linesStarting(log.lines(), QStringLiteral("background enter")).isEmpty());
        // Two rounds, one through hidden and one through suspended, each waiting for its phase
        // before the next signal. Sent without the waits, the changes could overlap and the line
        // counts would be unreliable.
        Q_EMIT rig.lifecycle.applicationStateChanged(Qt::ApplicationHidden);
        QVERIFY(KelvuTest::waitUntil([&] { return rig.coordinator.phase() == KelvuPlaybackPhase::backgroundPaused; }));
        Q_EMIT rig.lifecycle.applicationStateChanged(Qt::ApplicationActive);
        // Coming back to the foreground leaves the player paused; it does not resume by itself.
        QVERIFY(KelvuTest::waitUntil([&] { return rig.coordinator.phase() == KelvuPlaybackPhase::foregroundPaused; }));
        Q_EMIT rig.lifecycle.applicationStateChanged(Qt::ApplicationSuspended);
        QVERIFY(KelvuTest::waitUntil([&] { return rig.coordinator.phase() == KelvuPlaybackPhase::backgroundPaused; }));
        Q_EMIT rig.lifecycle.applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(KelvuTest::waitUntil([&] { return rig.coordinator.phase() == KelvuPlaybackPhase::foregroundPaused; }));
        // Two lines each, one for each round, so the inactive signal before them added nothing and
        // no change was handled twice.
        QCOMPARE(linesStarting(log.lines(), QStringLiteral("background enter (")).size(), 2);
        QCOMPARE(linesStarting(log.lines(), QStringLiteral("foreground enter phase")).size(), 2);
        // Plays again because the return left it paused; otherwise the wake lock would already be
        // off before dispose is checked.
        KELVU_AWAIT(rig.coordinator.requestPlay());

        log.take();
        Q_EMIT rig.routes.uncovered(&rig.page);
        QVERIFY(KelvuTest::waitUntil([&] { return !linesStarting(log.lines(), QStringLiteral("reclaim player ") + id).isEmpty(); }));

        // A guarded pointer, since dispose leads to the controller's deletion and the last check
        // waits for it to become null. The id was taken earlier for the same reason.
        QPointer<FakeVideoController> controller = rig.last();
        rig.player->dispose();
        QCOMPARE(linesStarting(log.lines(), QStringLiteral("player dispose")),
                 QStringList{QStringLiteral("KelvuPlayback: player dispose id=%1 bound=true").arg(id)});
        QVERIFY(!rig.coordinator.mediaSnapshot());
        // Read directly after dispose without waiting, so the lock has to be released within the
        // call and not in some later event.
        QCOMPARE(rig.wakeLock.toggles.last(), false);
        QVERIFY(KelvuTest::waitUntil([&] { return !controller; }));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included at
// the end, after the full definition.
KELVU_TEST_MAIN(TestKelvuVideoPlayerState)
#include "tst_kelvu_video_player_state.moc"
