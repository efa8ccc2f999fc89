/*
 * Drives the video page the way a user would: a test first sets the controller script, the
 * autoplay preference or the hide delay, then pushes the page with open(), waits for a surface
 * with surfaceIs(), and taps named items. That order matters, because the setup has to be in place
 * before the player is made. One PageFixture is started once and shared by the tests, so init()
 * and cleanup() put the static player dependencies and the saved preference back around each of
 * them.
 */
#include "core/config/user_preferences.h"
#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "features/video/player/kelvu_video_player_state.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

using namespace std::chrono_literals;

namespace {

// The demo's two-part video.
constexpr qint64 twoPartVideo = 1002;

QVariant videoCard(qint64 id = twoPartVideo)
{
    ContentPreview::Fields fields;
    fields.id = id;
    fields.type = 1;
    fields.title = QStringLiteral("用一台旧笔记本搭建家庭服务器，全过程");
    return QVariant::fromValue(ContentPreview(fields));
}

} // namespace

// The inline player on the video page in the real root view, over fake video controllers: its loading,
// failed and ready surfaces, the error panel's two buttons, the controls that hide while playing, the part
// chips and the quality menu.
class TestKelvuVideoPlayerView : public QObject
{
    Q_OBJECT
    PageFixture app;

    FakeVideoControllerFactory &factory() { return app.platform().videoPlayer; }

    // Pushes the general detail route and expects the video page on top, so the card has to be
    // resolved to a video during the push itself: the name is compared at once, without a wait. If
    // it differs, the result is false and no transition is waited for.
    bool open()
    {
        Navigator::instance()->push(QStringLiteral("ContentDetailPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                     {QStringLiteral("preview"), videoCard()}});
        return app.topPageName() == QStringLiteral("VideoDetailPage") && app.waitForTransitions();
    }
    // Searches the top page afresh on each call, so no pointer is kept across navigation. The
    // result is null when there is no top page or it holds no such child.
    KelvuVideoPlayerState *player() const
    {
        QObject *page = Navigator::instance()->topPage();
        return page ? page->findChild<KelvuVideoPlayerState *>(QStringLiteral("videoPlayerState")) : nullptr;
    }
    // The null check lets the wait begin before the page has built its player. Transitions are
    // waited for last, so that the taps and screenshots that follow meet a settled page.
    bool surfaceIs(KelvuVideoPlayerState::Surface surface)
    {
        return app.waitFor([&] { return player() && player()->surface() == surface; }) && app.waitForTransitions();
    }

    // Players made from now on hide their controls after that long.
    void useHideDelay(std::chrono::milliseconds delay)
    {
        // The latest call wins: init() sets 400 ms for each test, and partChipsAndQualityMenu()
        // replaces that with 60 s before it opens the page.
        KelvuVideoPlayerState::overrideDependencies(std::nullopt);
        KelvuVideoPlayerState::Dependencies deps = KelvuVideoPlayerState::defaultDependencies();
        deps.timings.retryPause = 20ms;
        deps.timings.controlsHide = delay;
        KelvuVideoPlayerState::overrideDependencies(deps);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    void init() { useHideDelay(400ms); }
    void cleanup()
    {
        // Qt Test runs cleanup() after a failed test too, so an override or a switched-off
        // autoplay does not leak into the next one.
        KelvuVideoPlayerState::overrideDependencies(std::nullopt);
        UserPreferences::saveAutoPlay(true);
        app.finishTest();
    }

    // While the source opens: the spinner and the header with back, home and the title.
    void loadingShowsTheHeader()
    {
        // An open that neither succeeds nor fails holds the player on its loading surface, so the
        // checks below do not race against Ready.
        factory().setScript([](FakeVideoController &c) { c.setOpening(FakeVideoController::Opening::Hangs); });
        QVERIFY(open());
        QVERIFY(surfaceIs(KelvuVideoPlayerState::Surface::Loading));
        QVERIFY(app.isShown(app.item(QStringLiteral("playerLoading"))));
        QVERIFY(app.isShown(app.item(QStringLiteral("video-player-fallback-header"))));
        QVERIFY(app.waitForText(videoCard().value<ContentPreview>().title() + QStringLiteral(" · P1")));
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("playerHome"))), QStringLiteral("返回首页"));
        QVERIFY(app.screenshot(QStringLiteral("inline_player_loading")));
        QVERIFY(app.accessiblePress(QStringLiteral("playerHome")));
        // A depth of 1 means only the root page is left on the stack.
        QVERIFY(app.waitFor([] { return Navigator::instance()->depth() == 1; }));
    }

    // A source that never opens ends in the panel; "网络诊断" opens the diagnostics, "点击重试" tries again.
    void theErrorPanel()
    {
        // The script holds this flag by reference, so clearing it later changes how the next
        // controller opens without installing another script.
        bool fail = true;
        factory().setScript([&](FakeVideoController &c) {
            if (fail)
                c.setOpening(FakeVideoController::Opening::Fails);
        });
        QVERIFY(open());
        QVERIFY(surfaceIs(KelvuVideoPlayerState::Surface::Failed));
        QVERIFY(app.waitForText(QStringLiteral("播放地址加载失败，请点击重试")));
        QVERIFY(app.isShown(app.item(QStringLiteral("video-player-fallback-header"))));
        QVERIFY(app.screenshot(QStringLiteral("inline_player_failed")));

        QVERIFY(app.tap(QStringLiteral("playerDiagnostics")));
        QCOMPARE(app.topPageName(), QStringLiteral("NetworkDiagnosticsPage"));
        // player() looks only at the top page, so the diagnostics page has to go before the retry
        // can be observed.
        Navigator::instance()->pop();
        QVERIFY(app.waitForTransitions());

        fail = false;
        QVERIFY(app.tap(QStringLiteral("playerRetry")));
        QVERIFY(surfaceIs(KelvuVideoPlayerState::Surface::Ready));
        QVERIFY(app.isShown(app.item(QStringLiteral("playerControls"))));
    }

    // Without autoplay the cover stands in until the first play; playing, the controls fade and a tap on the
    // picture brings them back.
    void readyWithCoverThenPlaying()
    {
        // Saved before open(), so that the player comes up ready but paused.
        UserPreferences::saveAutoPlay(false);
        QVERIFY(open());
        QVERIFY(surfaceIs(KelvuVideoPlayerState::Surface::Ready));
        // Being visible is not enough here: the item's status must also reach 1 before the
        // screenshot is taken.
        QVERIFY(app.waitFor([&] {
            QQuickItem *cover = app.item(QStringLiteral("videoCover"));
            return cover && app.isShown(cover) && cover->property("status").toInt() == 1;
        }));
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("playerPlayPause"))), QStringLiteral("播放"));
        // Waits for the end of the fade, so that the screenshot and the tap below meet fully drawn
        // controls.
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("playerControls"))->opacity() == 1.0; }));
        QVERIFY(app.screenshot(QStringLiteral("inline_player_ready_cover")));

        QVERIFY(app.tap(QStringLiteral("playerPlayPause")));
        QVERIFY(app.waitFor([&] { return player()->playing(); }));
        QVERIFY(!app.isShown(app.item(QStringLiteral("videoCover"))));
        QVERIFY(app.waitFor([&] { return !app.isShown(app.item(QStringLiteral("playerControls"))); }));
        QVERIFY(app.waitFor([&] { return app.platform().wakeLock.enabled(); }));

        // This tap only brings the controls back. The button still offers "暂停" afterwards, which
        // shows that playback was not paused by it.
        QVERIFY(app.tap(QStringLiteral("playerGestures")));
        QVERIFY(app.waitFor([&] { return app.isShown(app.item(QStringLiteral("playerControls"))); }));
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("playerPlayPause"))), QStringLiteral("暂停"));
    }

    // The part chips under the interaction row switch parts; the quality menu lists the part's qualities.
    void partChipsAndQualityMenu()
    {
        // With 60 s the controls stay up through the taps and screenshots. It has to precede
        // open(), since an existing player keeps its delay.
        useHideDelay(60s);
        QVERIFY(open());
        QVERIFY(surfaceIs(KelvuVideoPlayerState::Surface::Ready));
        QVERIFY(app.waitForItem(QStringLiteral("partChip2")));
        QVERIFY(app.waitForText(QStringLiteral("分 P")));
        QVERIFY(app.screenshot(QStringLiteral("inline_player_part_chips")));

        // Part 1 is already playing, so its chip must not open anything: the count stays at 1.
        // Part 2 then makes the second controller, and the quality choice further down the third.
        QVERIFY(app.tap(QStringLiteral("partChip1")));
        QCOMPARE(factory().created().size(), 1);
        QVERIFY(app.tap(QStringLiteral("partChip2")));
        QVERIFY(app.waitFor([&] { return factory().created().size() == 2; }));
        QVERIFY(surfaceIs(KelvuVideoPlayerState::Surface::Ready));
        QVERIFY(factory().last()->source().path().endsWith(QStringLiteral("demo_part2.mp4")));
        QCOMPARE(player()->selectedQuality()->part(), 2);

        QVERIFY(app.tap(QStringLiteral("playerQualityButton")));
        QVERIFY(app.waitForItem(QStringLiteral("qualityEntry4")));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("inline_player_quality_menu")));
        QVERIFY(app.tap(QStringLiteral("qualityEntry4")));
        QVERIFY(app.waitFor([&] { return factory().created().size() == 3; }));
        // Choosing a quality reopens the source, and the new controller's URL carries the choice
        // in its query.
        QCOMPARE(factory().last()->source().query(), QStringLiteral("quality=720P"));
        QVERIFY(surfaceIs(KelvuVideoPlayerState::Surface::Ready));
    }
};

// The class is defined in this source file, so its moc output is included below to supply the
// meta-object that the test slots are run through.
KELVU_GUI_TEST_MAIN(TestKelvuVideoPlayerView)
#include "tst_kelvu_video_player_view.moc"
