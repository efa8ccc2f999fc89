/*
 * Drives the settings feature through its real pages: tests push SettingsPage, tap or type into
 * items found by object name, then compare what is shown with UserPreferences, the controller or
 * the requests the fake service recorded. One PageFixture serves the whole class, so the window,
 * the stored preferences and the fake outlive a single test. Cleanup therefore resets what they
 * share, and several tests put back the values they changed before they end. Page changes, notices
 * and replies arrive asynchronously, so most steps wait for a visible result before the next input
 * is sent.
 */
#include "core/config/user_preferences.h"
#include "core/emoji/emoji_pack_store.h"
#include "core/navigation/navigation_route.h"
#include "core/navigation/navigator.h"
#include "core/network/service_config.h"
#include "core/theme/theme.h"
#include "fake_service/fake_service.h"
#include "features/settings/network_diagnostics_page_state.h"
#include "features/settings/star_map_items.h"
#include "support/await_task.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QImage>
#include <QQuickItem>
#include <algorithm>
#include <cstdlib>
#include <QTest>

namespace {

// Where the manifest request arrives when the fake itself is the accelerator.
QString manifestPath()
{
    // The accelerator base is put in front of a complete URL, so the fake sees a path made of a
    // slash and the whole manifest address, scheme included.
    return u'/' + ServiceConfig::current().updateManifestUrl;
}

QByteArray manifestWith(const QByteArray &latest)
{
    // Wraps the given object as the value of "latest", so a caller passes just the release's own
    // JSON object, braces included.
    return QByteArrayLiteral("{\"latest\": ") + latest + '}';
}

} // namespace

// The settings home and every page and dialog it opens, on the real root view against the demo service.
class TestSettingsView : public QObject
{
    Q_OBJECT
    PageFixture app{QSize(800, 900)};

    // The pointer is stored as QObject *, the type the page's property receives; the fixture keeps
    // ownership of the controller.
    QVariantMap controllerArgument() { return {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())}}; }
    // Pushes the page and reports whether it is ready for input. The checks run in order and stop
    // at the first failure: the page must be on top right after the push, the transition must end,
    // and a heading of the list must be visible. Tapping earlier could hit a row that is still
    // moving.
    bool openSettings()
    {
        Navigator::instance()->push(QStringLiteral("SettingsPage"), controllerArgument());
        return app.topPageName() == QStringLiteral("SettingsPage") && app.waitForTransitions()
            && app.waitForText(QStringLiteral("账号与界面"));
    }
    // Looks the state object up in the page on top, so it has to be called while the settings page
    // is there; with no page, or no such child, the result is null.
    QObject *settingsState() const
    {
        QObject *page = Navigator::instance()->topPage();
        return page ? page->findChild<QObject *>(QStringLiteral("settingsState")) : nullptr;
    }
    // A missing tile or a tile without a subtitle gives an empty string, so a comparison in a test
    // fails with both texts printed instead of crashing on a null item.
    QString subtitleOf(const QString &tile) const
    {
        QQuickItem *row = app.item(tile);
        if (!row)
            return {};
        // The label's object name is shared between tiles, so the search starts at the one row and
        // not at the window.
        const auto labels = row->findChildren<QQuickItem *>(QStringLiteral("tileSubtitle"));
        return labels.isEmpty() ? QString() : labels.first()->property("text").toString();
    }
    // Scrolls the settings list until the item is inside the window.
    bool reveal(const QString &objectName)
    {
        return app.reveal(app.item(QStringLiteral("settingsList")), app.item(objectName));
    }
    // Read afresh on each call, which lets waitFor poll it while the name is still on its way.
    QString loginLine() const
    {
        QQuickItem *line = app.item(QStringLiteral("loginLine"));
        return line ? line->property("text").toString() : QString();
    }

private Q_SLOTS:
    // Runs once before the tests. Pointing the accelerator at the fake sends the update check to
    // the loopback service; the trailing slash matters because a full URL follows it directly.
    void initTestCase()
    {
        QVERIFY(app.start());
        UserPreferences::saveAcceleratorBase(KelvuTest::api().baseUrl().toString() + u'/');
    }
    void cleanup()
    {
        KelvuTest::api().clearReply(manifestPath());
        app.finishTest();
        UserPreferences::saveAcceleratorBase(KelvuTest::api().baseUrl().toString() + u'/');
    }

    // The switches and the layout follow the controller; a logout elsewhere shows at once.
    void theHomeFollowsTheController()
    {
        QVERIFY(app.signIn());
        QVERIFY(openSettings());
        QVERIFY(app.waitFor([&] { return loginLine() == QStringLiteral("登录状态：林晓雨"); }));
        QVERIFY(app.screenshot(QStringLiteral("settings_home")));

        // The value before the tap is kept and the test waits for its opposite, so it holds
        // whichever way the switch starts.
        const bool autoSign = app.controller().autoSignIn();
        QVERIFY(app.tap(QStringLiteral("autoSignInTile")));
        QVERIFY(app.waitFor([&] { return app.controller().autoSignIn() != autoSign; }));
        const bool background = app.controller().backgroundNotifications();
        // This switch is pressed through its accessibility action and not with the pointer, which
        // covers the second way a tile can be operated.
        QVERIFY(app.accessiblePress(QStringLiteral("backgroundNotificationsTile")));
        QVERIFY(app.waitFor([&] { return app.controller().backgroundNotifications() != background; }));

        // Card comes first and List second, so the wait for List cannot be satisfied by a layout
        // that was already List before the taps began.
        QVERIFY(app.tap(QStringLiteral("layoutCardSegment")));
        QVERIFY(app.waitFor([&] { return app.controller().profileEntryLayout() == ProfileEntryLayout::Card; }));
        QVERIFY(app.tap(QStringLiteral("layoutListSegment")));
        QVERIFY(app.waitFor([&] { return app.controller().profileEntryLayout() == ProfileEntryLayout::List; }));

        app.setDarkTheme(true);
        QVERIFY(app.screenshot(QStringLiteral("settings_home_dark")));
        app.setDarkTheme(false);

        // The page stays open during the logout; the line has to change through the controller's
        // signal and not because the page was built again.
        QVERIFY(app.signOut());
        QVERIFY(app.waitFor([&] { return loginLine() == QStringLiteral("登录状态：未登录"); }));
    }

    void theAcceleratorIsNormalisedAndKept()
    {
        QVERIFY(openSettings());
        QVERIFY(reveal(QStringLiteral("acceleratorTile")));
        QVERIFY(app.tap(QStringLiteral("acceleratorTile")));
        QVERIFY(app.waitForText(QStringLiteral("GitHub 加速地址")));
        // The item is looked up after the dialog's text has appeared, since it exists just while
        // the dialog does, and checked before it is dereferenced below.
        QQuickItem *field = app.item(QStringLiteral("acceleratorField"));
        QVERIFY(field);
        // Emptied directly so the typed host becomes the entire text, whatever address the field
        // opened with.
        field->setProperty("text", QString());
        QVERIFY(app.typeInto(field, QStringLiteral("mirror.example")));
        app.key(Qt::Key_Return);
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("加速地址已更新，检查更新将使用新的地址")); }));
        // The bare host "mirror.example" gains the https scheme and a closing slash. The store and
        // the page's state are compared separately, because a normalised value could reach one and
        // not the other.
        QCOMPARE(UserPreferences::loadAcceleratorBase(), QStringLiteral("https://mirror.example/"));
        QCOMPARE(settingsState()->property("acceleratorBase").toString(), QStringLiteral("https://mirror.example/"));

        // Cancelled, nothing changes.
        QVERIFY(app.tap(QStringLiteral("acceleratorTile")));
        QVERIFY(app.waitForText(QStringLiteral("GitHub 加速地址")));
        // Something is typed before cancelling, so there is a pending edit to discard; with an
        // untouched field, accepting and cancelling would leave the same address.
        QVERIFY(app.typeInto(app.item(QStringLiteral("acceleratorField")), QStringLiteral("x")));
        QVERIFY(app.tap(QStringLiteral("acceleratorCancel")));
        QVERIFY(app.waitForTransitions());
        QCOMPARE(UserPreferences::loadAcceleratorBase(), QStringLiteral("https://mirror.example/"));
    }

    // "清除" forgets the emoji packs, so their next use asks the service again.
    void clearingTheCacheForgetsTheEmojiPacks()
    {
        // The packs are loaded first and their status checked; otherwise the idle status at the
        // end could simply mean that nothing had ever been loaded.
        KELVU_AWAIT(EmojiPackStore::instance().load());
        QCOMPARE(EmojiPackStore::instance().status(), EmojiPackStore::Status::loaded);
        QVERIFY(openSettings());
        QVERIFY(reveal(QStringLiteral("clearCacheTile")));
        QVERIFY(app.tap(QStringLiteral("clearCacheTile")));
        QVERIFY(app.waitForText(QStringLiteral("将清除表情包等本地缓存数据，不影响账号与收藏。")));
        // The first round declines the confirmation and expects the packs to be untouched. The
        // dialog's transition must finish before the tile is tapped again, as the closing dialog
        // could still take the tap.
        QVERIFY(app.tap(QStringLiteral("cancelButton")));
        QVERIFY(app.waitForTransitions());
        QCOMPARE(EmojiPackStore::instance().status(), EmojiPackStore::Status::loaded);

        QVERIFY(app.tap(QStringLiteral("clearCacheTile")));
        QVERIFY(app.waitForText(QStringLiteral("将清除表情包等本地缓存数据，不影响账号与收藏。")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("缓存已清除")); }));
        // Idle is the status in which a store holds no packs and has no load behind it, which is
        // what sends the next use back to the service.
        QCOMPARE(EmojiPackStore::instance().status(), EmojiPackStore::Status::idle);
    }

    void feedbackOpensTheFeedbackArticle()
    {
        QVERIFY(openSettings());
        QVERIFY(reveal(QStringLiteral("feedbackTile")));
        QVERIFY(app.tap(QStringLiteral("feedbackTile")));
        // Matched by its ending, so the test accepts whichever detail page type the article opens
        // in.
        QVERIFY(app.waitFor([&] { return app.topPageName().endsWith(QStringLiteral("DetailPage")); }));
        // The demo holds the feedback article.
        QVERIFY(app.waitForText(QStringLiteral("【意见反馈】Kelvu Client 问题与建议收集帖")));
        QVERIFY(app.screenshot(QStringLiteral("settings_feedback_article")));
    }

    // The quality sheet shows the stored choice, stores a tap and ignores a dismissal; the side slider
    // stores its ratio.
    void playerSettings()
    {
        // Both values are written before the page opens, so the test does not depend on what an
        // earlier one stored.
        UserPreferences::saveDefaultQuality(QString());
        UserPreferences::saveLandscapeSideRatio(0.4);
        QVERIFY(openSettings());
        QVERIFY(app.tap(QStringLiteral("playerSettingsTile")));
        QVERIFY(app.waitForText(QStringLiteral("播放视频时优先使用：自动")));
        // The stored 0.4 is shown as 1/3, the nearer choice: it lies about 0.067 from 1/3 and 0.1
        // from 1/2.
        QVERIFY(app.itemWithText(QStringLiteral("1/3")));
        QVERIFY(app.screenshot(QStringLiteral("settings_player")));

        QVERIFY(app.tap(QStringLiteral("defaultQualityTile")));
        // Waiting for the 720p row shows that the sheet's rows exist, so the lookup of the
        // automatic row right after it finds an item.
        QVERIFY(app.waitForItem(QStringLiteral("quality_720p")));
        QQuickItem *autoRow = app.item(QStringLiteral("quality_auto"));
        QVERIFY(autoRow->findChild<QQuickItem *>(QStringLiteral("qualityCheck"))->isVisible());
        QVERIFY(app.screenshot(QStringLiteral("settings_quality_sheet")));
        app.key(Qt::Key_Escape);
        // The sheet counts as a page of its own on the stack, so the player page being on top
        // again is the sign that it has gone.
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("PlayerSettingsPage"); }));
        QCOMPARE(UserPreferences::loadDefaultQuality(), QString());

        QVERIFY(app.tap(QStringLiteral("defaultQualityTile")));
        QVERIFY(app.waitForItem(QStringLiteral("quality_720p")));
        QVERIFY(app.tap(QStringLiteral("quality_720p")));
        QVERIFY(app.waitForText(QStringLiteral("播放视频时优先使用：720p")));
        QCOMPARE(UserPreferences::loadDefaultQuality(), QStringLiteral("720p"));
        // Showing 0.4 as 1/3 must not write the rounded figure back; until the slider is moved,
        // the store keeps what it had.
        QCOMPARE(UserPreferences::loadLandscapeSideRatio(), 0.4);

        QQuickItem *slider = app.item(QStringLiteral("sideRatioSlider"));
        // An offset of half the width less two pixels takes the handle to the right end, where the
        // ratio is 0.5. The exact comparison on the next line works because 0.5 has an exact
        // binary form.
        QVERIFY(app.drag(slider, QPointF(slider->width() / 2 - 2, 0)));
        QVERIFY(app.waitFor([&] { return UserPreferences::loadLandscapeSideRatio() == 0.5; }));
        QVERIFY(app.itemWithText(QStringLiteral("1/2")));

        // The wait expects the tap to turn autoplay off, so the switch has to start on; it is
        // saved as on again for the tests that follow.
        QVERIFY(app.tap(QStringLiteral("autoPlayTile")));
        QVERIFY(app.waitFor([] { return !UserPreferences::loadAutoPlay(); }));
        UserPreferences::saveAutoPlay(true);
    }

    // The danmaku page starts from the home's values, stores each change and hands it back to the summary.
    void danmakuSettingsReachTheSummary()
    {
        // Stored before the page is opened, since the summary line is built from these values: 1.0
        // reads as 100% and 20 as the font size.
        UserPreferences::saveDanmakuOpacity(1.0);
        UserPreferences::saveDanmakuSize(20);
        QVERIFY(openSettings());
        QCOMPARE(subtitleOf(QStringLiteral("danmakuSettingsTile")), QStringLiteral("开启 · 透明度 100% · 字号 20"));
        QVERIFY(app.tap(QStringLiteral("danmakuSettingsTile")));
        QVERIFY(app.waitForText(QStringLiteral("弹幕透明度 100%")));

        QQuickItem *opacity = app.item(QStringLiteral("opacitySlider"));
        // The mirror image of the ratio drag: nearly half the width to the left reaches the lower
        // end. That end is 20% and not zero, so comments cannot be made wholly invisible here.
        QVERIFY(app.drag(opacity, QPointF(-opacity->width() / 2 + 2, 0)));
        QVERIFY(app.waitForText(QStringLiteral("弹幕透明度 20%")));
        // QCOMPARE compares doubles with a relative tolerance, so a value computed from the
        // slider's position may differ from 0.2 in its last bits.
        QCOMPARE(UserPreferences::loadDanmakuOpacity(), 0.2);
        QQuickItem *size = app.item(QStringLiteral("sizeSlider"));
        // The distance is aimed at no particular size. The test asks that the size grew and, by
        // comparing it with its own rounding, that a whole number was stored.
        QVERIFY(app.drag(size, QPointF(size->width() * 0.23, 0)));
        QVERIFY(app.waitFor([] { return UserPreferences::loadDanmakuSize() > 20; }));
        const double stored = UserPreferences::loadDanmakuSize();
        QCOMPARE(stored, std::round(stored));
        QVERIFY(app.tap(QStringLiteral("danmakuOnTile")));
        QVERIFY(app.waitFor([] { return !UserPreferences::loadDanmakuOn(); }));
        QVERIFY(app.screenshot(QStringLiteral("settings_danmaku")));

        // The store changes behind the page; the summary shows what the page handed back, not a new read.
        UserPreferences::saveDanmakuSize(27);
        QVERIFY(app.tap(QStringLiteral("backButton")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("SettingsPage"); }));
        // The expected text uses the size read before 27 was written, along with the 20% and the
        // off state set on the page. If the home read the store again on return, it would show 27.
        QCOMPARE(subtitleOf(QStringLiteral("danmakuSettingsTile")),
                 QStringLiteral("关闭 · 透明度 20% · 字号 %1").arg(int(stored)));
        // The summary at the start of this test begins with "开启", so the switch has to be on again
        // for whatever runs next.
        UserPreferences::saveDanmakuOn(true);
    }

    void readerSettings()
    {
        QVERIFY(openSettings());
        QVERIFY(app.tap(QStringLiteral("readerSettingsTile")));
        QVERIFY(app.waitForText(QStringLiteral("显示完整评论输入框")));
        // Both waits expect true, so the two switches must start off; they are saved as off at the
        // end to keep that so.
        QVERIFY(app.tap(QStringLiteral("showDislikeTile")));
        QVERIFY(app.waitFor([] { return UserPreferences::loadShowDislike(); }));
        QVERIFY(app.accessiblePress(QStringLiteral("scrollbarTile")));
        QVERIFY(app.waitFor([] { return UserPreferences::loadArticleScrollbar(); }));
        QVERIFY(app.screenshot(QStringLiteral("settings_reader")));
        UserPreferences::saveShowDislike(false);
        UserPreferences::saveArticleScrollbar(false);
    }

    // The three dialogs of an update check, over the demo's manifest and scripted ones.
    void theUpdateDialogs()
    {
        QVERIFY(openSettings());
        QVERIFY(reveal(QStringLiteral("checkUpdateTile")));
        QVERIFY(app.tap(QStringLiteral("checkUpdateTile")));
        // The demo's manifest offers 1.7.0 while the running version is 1.6.1, as the up-to-date
        // text further down shows, so this check ends in the update dialog.
        QVERIFY(app.waitForText(QStringLiteral("发现新版本 v1.7.0")));
        QVERIFY(app.isShown(app.item(QStringLiteral("updateDownload"))));
        QVERIFY(app.screenshot(QStringLiteral("update_available")));
        QVERIFY(app.tap(QStringLiteral("updateDownload")));
        QVERIFY(app.waitFor([&] { return app.platform().urlLauncher.launched.size() == 1; }));
        // The download goes through the accelerator: the base, a slash, then the installer's
        // complete GitHub address, not just its path.
        QCOMPARE(app.platform().urlLauncher.launched.at(0).toString(),
                 KelvuTest::api().baseUrl().toString()
                     + QStringLiteral("/https://github.com/orvane/kelvu_client/releases/download/v1.7.0/kelvu_client_1.7.0_60_setup.exe"));
        QVERIFY(app.tap(QStringLiteral("updateCancel")));
        QVERIFY(app.waitForTransitions());
        QVERIFY(!app.isShown(app.item(QStringLiteral("updateDialog"))));

        // The scripted release 1.6.0 is older than the running 1.6.1 and must be reported as up to
        // date, not offered. Its name and date supply the second line of the message.
        KelvuTest::api().setReply(manifestPath(), FakeReply::raw(manifestWith("{\"version\": \"1.6.0\", \"name\": \"猎户座\", \"date\": \"2026-10-01\"}"), 200, "application/json"));
        QVERIFY(app.tap(QStringLiteral("checkUpdateTile")));
        QVERIFY(app.waitForText(QStringLiteral("已是最新版本")));
        QVERIFY(app.itemWithText(QStringLiteral("当前已是最新版本 v1.6.1。\n最新发布：猎户座（2026-10-01）")));
        QVERIFY(app.screenshot(QStringLiteral("update_up_to_date")));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitForTransitions());

        // A 304 without a body brings no manifest to compare, so the dialog has to show it as a
        // failure with the status code in the text.
        KelvuTest::api().setReply(manifestPath(), FakeReply::raw(QByteArray(), 304));
        QVERIFY(app.tap(QStringLiteral("checkUpdateTile")));
        QVERIFY(app.waitForText(QStringLiteral("检查更新失败：更新服务器返回 304")));
        QVERIFY(app.screenshot(QStringLiteral("update_error")));
        // The scripted reply is removed while the error is still shown, so that the retry reaches
        // the demo's manifest and finds 1.7.0.
        KelvuTest::api().clearReply(manifestPath());
        QVERIFY(app.tap(QStringLiteral("updateRetry")));
        QVERIFY(app.waitForText(QStringLiteral("发现新版本 v1.7.0")));
        // Four requests in all: the first check, the older release, the 304 and the retry. A retry
        // that reused an earlier answer would leave the count at three.
        QCOMPARE(KelvuTest::api().requestCount(manifestPath()), 4);
        QVERIFY(app.tap(QStringLiteral("updateReleasePage")));
        QVERIFY(app.waitFor([&] { return app.platform().urlLauncher.launched.size() == 2; }));
        // Unlike the installer, the release page is opened at its own address, without the
        // accelerator in front.
        QCOMPARE(app.platform().urlLauncher.launched.at(1).toString(),
                 QStringLiteral("https://github.com/orvane/kelvu_client/releases/tag/v1.7.0"));
        QVERIFY(app.tap(QStringLiteral("updateCancel")));
    }

    // A run of the real probes pointed as the demo points them: every host at the loopback services, the video
    // host too. The connect row names the service's own address, and every host of the last row answers.
    void diagnosticsRun()
    {
        // One copy is edited and the other kept for putting back, because the configuration is
        // shared by the whole process.
        ServiceConfig config = ServiceConfig::current();
        const ServiceConfig kept = config;
        // With the video host equal to the API host, its probe stays on the loopback service and
        // does not go out to the network.
        config.videoBase = config.apiBase;
        ServiceConfig::setCurrent(config);
        QVERIFY(openSettings());
        QVERIFY(reveal(QStringLiteral("diagnosticsTile")));
        QVERIFY(app.tap(QStringLiteral("diagnosticsTile")));
        QVERIFY(app.waitForText(QStringLiteral("共 7 项检测")));
        // The port is taken from the running fake, so the expected row text is put together here
        // instead of being written out.
        const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(KelvuTest::api().port());
        QVERIFY(app.itemWithText(QStringLiteral("判断业务服务器（%1）是否真正可达").arg(endpoint)));
        QVERIFY(app.itemWithText(QStringLiteral("开始检测")));
        QVERIFY(app.tap(QStringLiteral("diagnosticsRun")));
        // The button's text turns to "重新检测" once the run is over. The probes do real network work,
        // hence the limit of 60000 ms for this one wait.
        QVERIFY(app.waitFor([&] { return app.itemWithText(QStringLiteral("重新检测")) != nullptr; }, 60000));
        QQuickItem *summary = app.item(QStringLiteral("diagnosticsSummary"));
        const QString text = summary->property("text").toString();
        // Two wordings are accepted, one ending in the 7/7 count and the plain all-passed line; on
        // failure the actual text is printed.
        QVERIFY2(text.endsWith(QStringLiteral("（7/7）")) || text == QStringLiteral("全部通过（7 项）"), qPrintable(text));

        QObject *state = Navigator::instance()->topPage()->findChild<QObject *>(QStringLiteral("diagnosticsState"));
        QVERIFY(state);
        const QVariantList entries = state->property("entries").toList();
        QCOMPARE(entries.size(), 7);
        // Index 2 is the connect row. Its detail must name the address of the fake itself, which
        // shows that the probe reached this service and no other.
        QVERIFY(entries.at(2).toMap().value(QStringLiteral("detail")).toString().startsWith(QStringLiteral("已连通 ") + endpoint));
        const QStringList lines = entries.at(6).toMap().value(QStringLiteral("detail")).toString().split(u'\n');
        QCOMPARE(lines.size(), 4);
        const QString api = KelvuTest::api().baseUrl().toString() + u'/';
        const QString latest = KelvuTest::latest().baseUrl().toString() + u'/';
        // One root for each line of the last row, in the order shown. The API root appears twice
        // because the video host was pointed at it above; each line must begin with the tick and
        // its root.
        const QStringList roots{api, latest, QUrl(config.cdnBase).toString() + u'/', api};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(lines.at(i).startsWith(QStringLiteral("✓ ") + roots.at(i)), qPrintable(lines.at(i)));
        // Put back once the results have been read; the screenshots that follow need just the
        // finished page.
        ServiceConfig::setCurrent(kept);
        QVERIFY(app.screenshot(QStringLiteral("diagnostics_after_run")));
        // The last row, with the hosts it asked.
        QVERIFY(app.scrollToEnd(app.item(QStringLiteral("diagnosticsList"))));
        QVERIFY(app.settle());
        QVERIFY(app.screenshot(QStringLiteral("diagnostics_after_run_hosts")));
    }

    // Only the gender changes: it alone is sent, then the page closes.
    void profileEdit()
    {
        QVERIFY(app.signIn());
        QVERIFY(openSettings());
        QVERIFY(app.tap(QStringLiteral("editProfileTile")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("ProfileEditPage"); }));
        // The form's fields are filled after the page opens, so the nickname is read once a gender
        // choice exists.
        QVERIFY(app.waitForItem(QStringLiteral("gender2")));
        QCOMPARE(app.item(QStringLiteral("nicknameField"))->property("text").toString(), QStringLiteral("林晓雨"));
        QVERIFY(app.screenshot(QStringLiteral("profile_edit")));

        // Saving an untouched form gives a notice and leaves the page open, which the following
        // steps rely on.
        QVERIFY(app.tap(QStringLiteral("profileSave")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("没有需要保存的修改")); }));

        // Picks a choice that is not the current one: 2 if the third is checked, otherwise 3.
        // Tapping the checked one would leave nothing to save.
        const int gender = app.item(QStringLiteral("gender3"))->property("checked").toBool() ? 2 : 3;
        QVERIFY(app.tap(QStringLiteral("gender%1").arg(gender)));
        // Cleared right before saving, so the counts below cover this save alone: one request for
        // the gender, none for the name or the bio.
        KelvuTest::api().clearRequests();
        QVERIFY(app.tap(QStringLiteral("profileSave")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("资料已更新")); }));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("SettingsPage"); }));
        QCOMPARE(KelvuTest::api().requestCount(QStringLiteral("/v1/user/set_gender")), 1);
        QCOMPARE(KelvuTest::api().requestCount(QStringLiteral("/v1/user/set_name")), 0);
        QCOMPARE(KelvuTest::api().requestCount(QStringLiteral("/v1/user/set_bio")), 0);
    }

    // The about dialog's logo stands out from the dialog's card in either theme: most of its square is
    // drawn in colours far from the card's.
    void theAboutLogoShowsInBothThemes_data()
    {
        // Each row gets its own run, with cleanup in between, so the dialog is opened afresh in
        // each theme.
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theAboutLogoShowsInBothThemes()
    {
        QFETCH(bool, dark);
        app.setDarkTheme(dark);
        QVERIFY(openSettings());
        QVERIFY(reveal(QStringLiteral("aboutTile")));
        QVERIFY(app.tap(QStringLiteral("aboutTile")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("AboutDialog"); }));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(dark ? QStringLiteral("about_dialog_dark") : QStringLiteral("about_dialog_light")));

        // The grabbed image is measured in device pixels and the item's rectangle in logical ones,
        // so the loop bounds are multiplied by the ratio.
        const QImage window = app.window().grabWindow();
        const qreal dpr = window.devicePixelRatio();
        const QQuickItem *logo = app.item(QStringLiteral("aboutLogo"));
        // The aligned rectangle is the smallest whole-pixel one around the logo, so a logo at a
        // fractional position is still covered in full.
        const QRect box = logo->mapRectToScene(QRectF(0, 0, logo->width(), logo->height())).toAlignedRect();
        QCOMPARE(logo->size(), QSizeF(42, 42));
        // Taken from the current theme, so a single test body judges the logo against the light
        // card and the dark one.
        const QColor card = Theme::instance()->palette().card();
        int apart = 0;
        int all = 0;
        // QRect::bottom() is the last row inside, so one is added before scaling. With top 100,
        // height 42 and a ratio of 2, bottom is 141 and y runs from 200 to 283, which makes 84
        // rows.
        for (int y = int(box.top() * dpr); y < int((box.bottom() + 1) * dpr); ++y) {
            for (int x = int(box.left() * dpr); x < int((box.right() + 1) * dpr); ++x) {
                const QColor colour = window.pixelColor(x, y);
                ++all;
                // The three channel differences are added up. A pixel off by 30 in each channel
                // reaches exactly 90 and does not count; one off by 31 reaches 93 and does.
                const int distance = std::abs(colour.red() - card.red()) + std::abs(colour.green() - card.green())
                                     + std::abs(colour.blue() - card.blue());
                apart += distance > 90 ? 1 : 0;
            }
        }
        // Doubling the count asks for more than half without a division: of 42 × 42 = 1764 pixels,
        // 882 are not enough and 883 are. An empty area fails as well, since 0 > 0 is false.
        QVERIFY2(apart * 2 > all, qPrintable(QStringLiteral("%1 of %2 pixels stand out").arg(apart).arg(all)));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("SettingsPage"); }));
    }

    // Seven quick taps on the logo open the star map once; closing it leaves the about dialog; a new
    // about dialog counts anew.
    void aboutAndTheStarMap()
    {
        // Set before the star map is opened, so that its timeline takes the fixture's clock and
        // moves when the test says so.
        StarMapTimeline::setDefaultClock(&app.clock());
        QVERIFY(openSettings());
        QVERIFY(reveal(QStringLiteral("aboutTile")));
        QVERIFY(app.tap(QStringLiteral("aboutTile")));
        QVERIFY(app.waitForText(QStringLiteral("Kelvu Client，由社区支持的Material Design风格的Kelvu客户端。")));
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("aboutLogo"))), QStringLiteral("Kelvu Client Logo"));
        QVERIFY(app.screenshot(QStringLiteral("about_dialog")));

        QVERIFY(app.tap(QStringLiteral("repositoryLink")));
        QVERIFY(app.waitFor([&] { return app.platform().urlLauncher.launched.size() == 1; }));
        QCOMPARE(app.platform().urlLauncher.launched.at(0).toString(), ServiceConfig::current().repositoryPage);

        // The same button opens the licences and is tapped again to fold them, before the taps on
        // the logo start.
        QVERIFY(app.tap(QStringLiteral("aboutLicences")));
        QVERIFY(app.waitForText(QStringLiteral("开源许可")));
        QVERIFY(app.screenshot(QStringLiteral("about_licences")));
        QVERIFY(app.tap(QStringLiteral("aboutLicences")));

        for (int i = 0; i < 7; ++i)
            QVERIFY(app.tap(QStringLiteral("aboutLogo")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("VersionConstellationDialog"); }));
        QVERIFY(app.waitForTransitions());
        // A guarded pointer, because closing the dialog may destroy the timeline; it then turns
        // null and the check after closing stays valid.
        QPointer<StarMapTimeline> timeline = qobject_cast<StarMapTimeline *>(
            Navigator::instance()->topRoute()->page()->property("timeline").value<QObject *>());
        QVERIFY(timeline);
        QVERIFY(timeline->running());
        for (const double at : {0.3, 0.6, 1.0}) {
            // The clock moves by the distance from the present progress to the wanted one, so each
            // step lands on 0.3, 0.6 and 1.0 of the main run and the steps do not add up. The
            // explicit advance() then makes the timeline take up the new time.
            app.clock().advance(qint64(at * StarMapTimeline::mainMs) - qint64(timeline->progress() * StarMapTimeline::mainMs));
            timeline->advance();
            QVERIFY(app.settle());
            QVERIFY(app.screenshot(QStringLiteral("star_map_%1").arg(int(at * 10))));
        }
        QVERIFY(app.itemWithText(QStringLiteral("天鹅座")));
        QVERIFY(app.tap(QStringLiteral("closeStarMap")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("AboutDialog"); }));
        QVERIFY(!timeline || !timeline->running());

        // More taps on the same dialog do nothing.
        QVERIFY(app.tap(QStringLiteral("aboutLogo")));
        // Settling first gives a star map opened by mistake the time to appear; checking straight
        // after the tap could miss it.
        QVERIFY(app.settle());
        QCOMPARE(app.topPageName(), QStringLiteral("AboutDialog"));

        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("SettingsPage"); }));
        QVERIFY(app.tap(QStringLiteral("aboutTile")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("AboutDialog"); }));
        QVERIFY(app.waitForTransitions());
        for (int i = 0; i < 7; ++i)
            QVERIFY(app.tap(QStringLiteral("aboutLogo")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("VersionConstellationDialog"); }));
        // Here the star map is closed by Escape, after the close button was used the first time.
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("AboutDialog"); }));
        // The default clock is static, so it is reset here; later timelines would otherwise go on
        // using the fixture's clock.
        StarMapTimeline::setDefaultClock(nullptr);
    }
};

KELVU_GUI_TEST_MAIN(TestSettingsView)
#include "tst_settings_view.moc"
