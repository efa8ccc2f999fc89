/*
 * Exercises the layers that open above the video player and checks what each one hands back to it.
 * Most tests go through openVideo(), which returns only once the player is ready and its controls
 * can be tapped; the side panel test uses a probe page that records what the panel asks for.
 * Requests go to a fake service whose reply is set before the page opens. One PageFixture serves
 * the tests in turn, so init() installs a long hide delay and cleanup() restores the dependencies
 * and the saved preferences.
 */
#include "core/config/user_preferences.h"
#include "core/navigation/navigator.h"
#include "core/navigation/page_registry.h"
#include "core/network/content_preview.h"
#include "core/widgets/player_more_overlay.h"
#include "features/video/danmaku/danmaku_canvas.h"
#include "features/video/player/kelvu_video_player_state.h"
#include "fake_service/fake_service.h"
#include "support/await_task.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

using namespace std::chrono_literals;

namespace {

// The demo's two-part video.
constexpr qint64 twoPartVideo = 1002;
const QString sendPath = QStringLiteral("/v1/danmaku/send_normal");

QVariant videoCard(qint64 id = twoPartVideo)
{
    ContentPreview::Fields fields;
    fields.id = id;
    fields.type = 1;
    fields.title = QStringLiteral("用一台旧笔记本搭建家庭服务器，全过程");
    return QVariant::fromValue(ContentPreview(fields));
}

} // namespace

// What the video page opens over its player, in the real root view over fake video controllers: the
// bullet-comment compose sheet, the settings sheet and the settings panel over a player.
class TestPlayerOverlaysView : public QObject
{
    Q_OBJECT
    PageFixture app;

    // The conditions are chained so that each wait starts only after the one before it has held:
    // page, transitions, Ready surface, transitions again, then the settings button. A false
    // result means one of them did not come about, and the caller's QVERIFY stops the test there.
    bool openVideo()
    {
        Navigator::instance()->push(QStringLiteral("ContentDetailPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                     {QStringLiteral("preview"), videoCard()}});
        return app.topPageName() == QStringLiteral("VideoDetailPage") && app.waitForTransitions()
            && app.waitFor([&] { return player() && player()->surface() == KelvuVideoPlayerState::Surface::Ready; })
            && app.waitForTransitions()
            // The controls fade in over the ready picture; a tap before that finds them not yet shown.
            && app.waitFor([&] { return app.isShown(app.item(QStringLiteral("playerSettingsButton"))); });
    }
    // Returns null when there is no top page or it has no such child, for instance while the
    // full-screen page is on top and holds no inline player. Callers that dereference the result
    // do so with the video page on top.
    KelvuVideoPlayerState *player() const
    {
        QObject *page = Navigator::instance()->topPage();
        return page ? page->findChild<KelvuVideoPlayerState *>(QStringLiteral("videoPlayerState")) : nullptr;
    }
    // Needs the video page open, as openVideo() leaves it; both callers also sign in first.
    // Waiting for the field and then for the transitions means the sheet has finished moving
    // before anything is typed or tapped.
    bool openComposer()
    {
        return app.tap(QStringLiteral("composeDanmakuButton")) && app.waitForItem(QStringLiteral("danmakuComposeField"))
            && app.waitForTransitions();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(app.start());
        // Registered once for the whole run, after the fixture has started. The page is a QML file
        // among the test data, so its path is looked up when the test runs.
        PageRegistry::app().registerPage(QStringLiteral("PlayerMoreProbePage"),
                                         QUrl::fromLocalFile(KELVU_FINDTESTDATA("probe/PlayerMoreProbePage.qml")));
    }
    void init()
    {
        KelvuVideoPlayerState::Dependencies deps = KelvuVideoPlayerState::defaultDependencies();
        // Far longer than a test should take, so the controls do not hide between a wait and the
        // tap that follows it.
        deps.timings.controlsHide = 60s;
        KelvuVideoPlayerState::overrideDependencies(deps);
    }
    void cleanup()
    {
        // Runs after a failed test as well. Without it, the autoplay switched off by
        // theSettingsSheetAppliesEachChange() would carry over into later tests.
        KelvuVideoPlayerState::overrideDependencies(std::nullopt);
        UserPreferences::saveAutoPlay(true);
        UserPreferences::saveDefaultQuality(QString());
        app.finishTest();
    }

    // "发弹幕" opens the sheet; blanks keep it open, a sent comment closes it with the comment posted.
    void theComposeSheetClosesOnceSent()
    {
        QVERIFY(app.signIn());
        // The reply is in place before the page opens, so the first send already meets it.
        KelvuTest::api().setReply(sendPath, FakeReply::envelope(Json::object()));
        QVERIFY(openVideo());
        QVERIFY(openComposer());
        QQuickItem *field = app.item(QStringLiteral("danmakuComposeField"));
        QVERIFY(app.waitFor([&] { return field->hasActiveFocus(); }));
        QCOMPARE(field->property("maximumLength").toInt(), 100);

        // Three spaces count as no comment: the sheet stays up and the request count is still 0
        // after the tap on send.
        QVERIFY(app.typeInto(field, QStringLiteral("   ")));
        QVERIFY(app.tap(QStringLiteral("danmakuComposeSend")));
        QVERIFY(app.isShown(app.item(QStringLiteral("danmakuComposeField"))));
        QCOMPARE(KelvuTest::api().requestCount(sendPath), 0);

        // Removes the blanks typed above, so that the field holds only the new comment.
        field->setProperty("text", QString());
        QVERIFY(app.typeInto(field, QStringLiteral("前方高能")));
        QVERIFY(app.screenshot(QStringLiteral("danmaku_compose_sheet")));
        // Return is the second way to send; the blank attempt above went through the button.
        app.key(Qt::Key_Return);
        QVERIFY(app.waitFor([&] { return KelvuTest::api().requestCount(sendPath) == 1; }));
        // The item lookup gives null once the sheet is gone, so this waits for the close and not
        // merely for the request.
        QVERIFY(app.waitFor([&] { return !app.item(QStringLiteral("danmakuComposeField")); }));
        QCOMPARE(KelvuTest::api().requestsTo(sendPath).first().jsonBody().value_or(Json()).value("content", ""),
                 std::string("前方高能"));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("弹幕已发送")); }));
    }

    // A refused comment keeps the sheet open with its text, and the button works again.
    void aFailedSendKeepsTheText()
    {
        QVERIFY(app.signIn());
        // The notice below joins the prefix "发送失败：" to this message, so the service's own reason
        // reaches the user.
        KelvuTest::api().setReply(sendPath, FakeReply::failure(0, QStringLiteral("弹幕发送太频繁")));
        QVERIFY(openVideo());
        QVERIFY(openComposer());
        QVERIFY(app.typeInto(app.item(QStringLiteral("danmakuComposeField")), QStringLiteral("好看")));
        QVERIFY(app.tap(QStringLiteral("danmakuComposeSend")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("发送失败：弹幕发送太频繁")); }));
        // Looked up again after the refusal, so a sheet that had closed would show as null here
        // instead of leaving an old pointer in use.
        QQuickItem *field = app.item(QStringLiteral("danmakuComposeField"));
        QVERIFY(field && app.isShown(field));
        QCOMPARE(field->property("text").toString(), QStringLiteral("好看"));
        // The button may come back a little after the notice, so its state is waited for and not
        // read once.
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("danmakuComposeSend"))->isEnabled(); }));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return !app.item(QStringLiteral("danmakuComposeField")); }));
    }

    // The inline player's settings open in a sheet from the bottom; a speed or autoplay choice goes to the
    // player and shows at once.
    void theSettingsSheetAppliesEachChange()
    {
        QVERIFY(openVideo());
        QVERIFY(app.tap(QStringLiteral("playerSettingsButton")));
        QVERIFY(app.waitForItem(QStringLiteral("player-more-drag-handle")));
        QVERIFY(app.waitForTransitions());
        QQuickItem *panel = app.item(QStringLiteral("player-more-panel"));
        // The expected height comes from the overlay's own function applied to the current window
        // height, so the check holds for whatever window size the fixture uses.
        QCOMPARE(panel->height(), PlayerMoreOverlayState::bottomHeight(app.window().height()));
        QVERIFY(app.waitForText(QStringLiteral("播放设置")));
        QVERIFY(app.isShown(app.item(QStringLiteral("player-more-group-preferences"))));
        QVERIFY(app.screenshot(QStringLiteral("player_settings_bottom")));

        // The chips share one object name and are told apart by their text. The lookup runs anew
        // on each call because a change of speed replaces the chips; a pointer kept from before
        // the tap could be stale. The result is null when no chip carries the text.
        const auto speedChip = [&](const QString &text) -> QQuickItem * {
            for (QQuickItem *chip : app.items(QStringLiteral("speedChip"))) {
                if (chip->property("text").toString() == text)
                    return chip;
            }
            return nullptr;
        };
        QVERIFY(app.tap(speedChip(QStringLiteral("1.5x"))));
        // Read straight after the tap with no wait, so the choice has to reach the player
        // synchronously.
        QCOMPARE(player()->playbackSpeed(), 1.5);
        // The chips are rebuilt from the player's new value.
        QVERIFY(app.waitFor([&] {
            QQuickItem *chip = speedChip(QStringLiteral("1.5x"));
            return chip && chip->property("modelData").toMap().value(QStringLiteral("selected")).toBool();
        }));
        QVERIFY(app.tap(QStringLiteral("player-more-autoplay")));
        // Autoplay is checked in two places because the switch changes both the running player and
        // the saved preference.
        QVERIFY(!player()->autoPlay());
        QVERIFY(!UserPreferences::loadAutoPlay());
        QVERIFY(app.tap(QStringLiteral("player-volume-toggle")));
        QCOMPARE(player()->volume(), 0.0);
        // The label names what the next tap would do, so a muted player offers "取消静音".
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("player-volume-toggle"))), QStringLiteral("取消静音"));

        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return !app.item(QStringLiteral("player-more-panel")); }));
    }

    // Over a player: a tap outside the panel closes it, a tap on the panel does nothing and reaches no player.
    void theSidePanelClosesOnlyFromOutside()
    {
        // The probe page takes the place of a player page. It counts closes and player taps and
        // lists the changes asked for, which shows what the panel passes on without a video being
        // involved.
        Navigator::instance()->push(QStringLiteral("PlayerMoreProbePage"));
        QVERIFY(app.waitForItem(QStringLiteral("player-more-panel")));
        QVERIFY(app.waitForTransitions());
        QObject *probe = Navigator::instance()->topPage();
        QQuickItem *panel = app.item(QStringLiteral("player-more-panel"));
        QQuickItem *overlay = app.item(QStringLiteral("player-more-overlay"));
        // Half the width and the full height is the side form of the panel, unlike the bottom
        // sheet in the test above.
        QCOMPARE(panel->width(), overlay->width() / 2);
        QCOMPARE(panel->height(), overlay->height());
        QVERIFY(app.waitForText(QStringLiteral("更多设置")));
        QVERIFY(app.screenshot(QStringLiteral("player_settings_side")));

        // A point in the middle of the panel, 10 above its lower edge. It is mapped to the scene
        // because mouseClick() takes window coordinates.
        const QPointF emptyPart = panel->mapToScene(QPointF(panel->width() / 2, panel->height() - 10));
        QTest::mouseClick(&app.window(), Qt::LeftButton, Qt::NoModifier, emptyPart.toPoint());
        QCOMPARE(probe->property("closes").toInt(), 0);
        // The panel takes up half the overlay, so a quarter of the way across lands in the other
        // half: at a width of 1000 the panel is 500 wide and the click falls at x = 250.
        const QPointF outside = overlay->mapToScene(QPointF(overlay->width() / 4, overlay->height() / 2));
        QTest::mouseClick(&app.window(), Qt::LeftButton, Qt::NoModifier, outside.toPoint());
        // The probe only counts the request to close, so the panel is still there for the taps
        // that follow.
        QCOMPARE(probe->property("closes").toInt(), 1);
        QCOMPARE(probe->property("playerTaps").toInt(), 0);

        // Mute remembers 0.4; the quality chips ask for their label, "自动" for "".
        QVERIFY(app.tap(QStringLiteral("player-volume-toggle")));
        QVERIFY(app.tap(QStringLiteral("player-volume-toggle")));
        const QList<QQuickItem *> qualities = app.items(QStringLiteral("defaultQualityChip"));
        QCOMPARE(qualities.size(), 3);
        QVERIFY(app.tap(qualities.at(0)));
        QVERIFY(app.tap(qualities.at(1)));
        // Comparing the whole list fixes the order as well and rules out extra requests: two
        // volume changes and two quality choices give exactly four entries.
        QCOMPARE(probe->property("asked").toStringList(),
                 (QStringList{QStringLiteral("volume 0"), QStringLiteral("volume 0.4"), QStringLiteral("quality "),
                              QStringLiteral("quality 1080P")}));
    }
    // The full-screen page: the window goes full screen, bullet comments fly, the keys reach the page, the
    // settings panel opens over it, and Esc closes the panel, then the page, handing the settings back.
    void theFullScreenPage()
    {
        QVERIFY(openVideo());
        // The bullet comments have to be loaded before the page goes full screen, or there would
        // be nothing to fly later.
        QVERIFY(app.waitFor([&] { return !player()->danmaku().isEmpty(); }));
        // Taken before the switch and used after it: the full-screen page plays on through the
        // same controller, so simulating on this one moves the overlay too.
        FakeVideoController *controller = app.platform().videoPlayer.last();
        QVERIFY(app.tap(QStringLiteral("playerFullscreen")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("FullscreenVideoOverlay"); }));
        // Without the stack's slide: the page stands whole at once.
        auto *page = qobject_cast<QQuickItem *>(Navigator::instance()->topPage());
        QVERIFY(page);
        // These checks come before waitForTransitions(), which would otherwise let a slide finish
        // and go unnoticed.
        QVERIFY(!page->parentItem()->property("busy").toBool());
        QCOMPARE(page->x(), 0.0);
        QCOMPARE(page->opacity(), 1.0);
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.waitFor([&] { return app.platform().windowManager.fullScreen; }));
        auto *overlay = Navigator::instance()->topPage()->findChild<QObject *>(
            QStringLiteral("fullscreenVideoOverlayState"));
        QVERIFY(overlay);
        controller->simulatePlaying(true);
        // Six steps, from 400 to 2400 ms, each followed by a drawn frame. A single jump to 2400
        // would not go through the positions between.
        for (int ms = 400; ms <= 2400; ms += 400) {
            // Each step is drawn before the next, as a playing clip's positions are: the bullet comments due
            // by then start flying in the polish of a frame.
            QSignalSpy frames(&app.window(), &QQuickWindow::frameSwapped);
            controller->simulatePosition(std::chrono::milliseconds(ms));
            app.window().update();
            // wait() reports only a signal that arrives while it runs, so the second condition
            // accepts a frame swapped just before it started. The spy is new in each step, which
            // keeps earlier frames from counting.
            QVERIFY2(frames.wait(KelvuTest::defaultTimeoutMs) || !frames.isEmpty(),
                     qPrintable(QStringLiteral("a frame drawn at %1 ms").arg(ms)));
        }
        auto *canvas = qobject_cast<DanmakuCanvas *>(app.item(QStringLiteral("fullscreenDanmaku")));
        QVERIFY(canvas);
        QVERIFY(app.screenshot(QStringLiteral("fullscreen_player_danmaku")));
        // The numbers in the message tell the failures apart: comments due but not running point
        // to the canvas, none due to the overlay's window, and a wrong position to the controller.
        QVERIFY2(app.waitFor([&] { return canvas->runningCount() >= 3; }),
                 qPrintable(QStringLiteral("%1 running, %2 due, position %3")
                                .arg(canvas->runningCount())
                                .arg(overlay->property("danmakuWindow").value<QList<DanmakuItem>>().size())
                                .arg(overlay->property("positionMs").toLongLong())));
        QVERIFY(app.isShown(app.item(QStringLiteral("fullscreenControls"))));
        QCOMPARE(app.item(QStringLiteral("fullscreenPartLine"))->property("text").toString(),
                 QStringLiteral("P1 · 1080p"));
        QVERIFY(app.screenshot(QStringLiteral("fullscreen_player_danmaku")));

        // Keys reach the page before any focused control.
        app.key(Qt::Key_M);
        QCOMPARE(overlay->property("volume").toDouble(), 0.0);
        app.key(Qt::Key_M);
        QCOMPARE(overlay->property("volume").toDouble(), 0.7);

        QVERIFY(app.tap(QStringLiteral("fullscreenSettingsButton")));
        QVERIFY(app.waitFor([&] { return app.isShown(app.item(QStringLiteral("player-more-panel"))); }));
        QVERIFY(app.waitForText(QStringLiteral("更多设置")));
        QVERIFY(app.screenshot(QStringLiteral("player_settings_fullscreen")));
        app.key(Qt::Key_Escape);
        // Esc closes the innermost layer only, so the full-screen page must still be on top
        // afterwards.
        QVERIFY(app.waitFor([&] { return !overlay->property("optionsOpen").toBool(); }));
        QCOMPARE(app.topPageName(), QStringLiteral("FullscreenVideoOverlay"));

        // The composer takes the typing; Esc closes it, a second Esc the page.
        QVERIFY(app.tap(QStringLiteral("fullscreenComposeButton")));
        QQuickItem *field = app.item(QStringLiteral("fullscreenComposerField"));
        QVERIFY(app.waitFor([&] { return field->hasActiveFocus(); }));
        // Both characters could also act as player keys. With the field focused they must end up
        // in the text, and the volume staying at 0.7 shows that "m" did not mute.
        app.type(QStringLiteral("m "));
        QCOMPARE(field->property("text").toString(), QStringLiteral("m "));
        QCOMPARE(overlay->property("volume").toDouble(), 0.7);
        // Switches the bullet comments off here so that the inline player can be checked for the
        // same setting at the end.
        QVERIFY(app.tap(QStringLiteral("fullscreenDanmakuToggle")));
        app.key(Qt::Key_Escape);
        // Waiting between the two presses ties each one to its own step: the composer is closed
        // before the second Esc is sent to the page.
        QVERIFY(app.waitFor([&] { return !overlay->property("composerOpen").toBool(); }));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("VideoDetailPage"); }));
        // And it goes at once.
        auto *under = qobject_cast<QQuickItem *>(Navigator::instance()->topPage());
        QVERIFY(!under->parentItem()->property("busy").toBool());
        QCOMPARE(under->x(), 0.0);
        QCOMPARE(under->opacity(), 1.0);
        QVERIFY(app.waitFor([&] { return !app.platform().windowManager.fullScreen; }));
        // The whole history is compared, so full screen must have been entered once and left once,
        // in that order, with no repeated request.
        QCOMPARE(app.platform().windowManager.fullScreenRequests, (QList<bool>{true, false}));
        // The settings are read only after the inline player has seen the full-screen page close,
        // since that is when they are handed back.
        QVERIFY(app.waitFor([&] { return !player()->fullscreenOpen(); }));
        QCOMPARE(player()->volume(), 0.7);
        QVERIFY(!player()->showDanmaku());
        // Both pages used this controller, so the count covers the handover in each direction:
        // nothing may call it once it has been disposed of.
        QCOMPARE(controller->usesAfterDispose(), 0);
    }
};

// As the class is defined in this source file, the moc output included below supplies its
// meta-object.
KELVU_GUI_TEST_MAIN(TestPlayerOverlaysView)
#include "tst_player_overlays_view.moc"
