/*
 * Drives the real root view by object name and checks which page ends on top, with which
 * arguments, and what notices, request counts and stored preferences result. One fixture is
 * started once and shared; each test opens the tab or sheet itself, and cleanup() puts the shared
 * look back before the next. Taps on the tab mostly go through press(), which finds a control or
 * an entry, scrolls it into view and waits for the transitions, so the page name can be read
 * directly after it. Replies queued for the fake service must be in place before the step that
 * sends the request.
 */
#include "app/shell/home_shell_state.h"
#include "app/shell/kelvu_app_state.h"
#include "core/common/app_paths.h"
#include "core/config/preference_store.h"
#include "core/navigation/navigator.h"
#include "core/theme/theme.h"
#include "core/theme/theme_settings.h"
#include "fake_service/fake_service.h"
#include "support/await_task.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QDir>
#include <QImage>

namespace {

const QString historyPath = QStringLiteral("/v1/history/get");
const QString foldersPath = QStringLiteral("/v1/favorite/get_favorite_list");
const QString submissionsPath = QStringLiteral("/v1/contribute/list");
// Replies queued for this path decide what a sign-in sees: a 401 refuses a saved account, and a
// user without an id gives a member whose pages cannot be addressed.
const QString userInfoPath = QStringLiteral("/v1/user/info");

// The history's and the submission counts' requests (two: articles and videos): only the tab asks for them.
// (The folders are also loaded by the sign-in itself.)
QList<int> statRequests()
{
    // The order matters to the comparisons: history first, then submissions. One load of the
    // statistics reads {1, 2}, and two loads read {2, 4}.
    return {KelvuTest::api().requestCount(historyPath), KelvuTest::api().requestCount(submissionsPath)};
}

} // namespace

// The profile tab and the theme sheet on the real root view and controller against the demo's routes: both
// forms of the tab, every entry's target, the statistics' loading, and the sheet's choices.
class TestProfileView : public QObject
{
    Q_OBJECT
    PageFixture app;

    KelvuAppState *appState() const
    {
        // Looked up on each call below the root view, so it needs the fixture started by
        // initTestCase().
        return app.rootView()->findChild<KelvuAppState *>(QStringLiteral("kelvuAppState"));
    }
    bool openTab()
    {
        // A failed tap returns false at once; otherwise the wait gives the page's item time to
        // appear.
        return app.tap(QStringLiteral("navItem3")) && app.waitForItem(QStringLiteral("profilePage"));
    }
    // The entries of the presentation shown, also those scrolled out of view.
    QList<QQuickItem *> shownEntries() const
    {
        QList<QQuickItem *> shown;
        for (QQuickItem *entry : app.items(QStringLiteral("profileEntry"))) {
            // List and cards use the same object name for their entries, so visibility and a
            // positive width pick out the presentation in use. Without this filter a test could
            // tap or count an item that nobody can see.
            if (entry->isVisible() && entry->width() > 0)
                shown.append(entry);
        }
        return shown;
    }
    QStringList shownKeys() const
    {
        // Keeps the order in which the fixture returns the items, because the tests compare whole
        // lists: a moved entry fails just like a lacking one.
        QStringList keys;
        for (QQuickItem *entry : shownEntries())
            keys.append(entry->property("entryKey").toString());
        return keys;
    }
    QQuickItem *entry(const QString &key) const
    {
        for (QQuickItem *entry : shownEntries()) {
            if (entry->property("entryKey").toString() == key)
                return entry;
        }
        // Printing the keys on show tells a misspelt key from the wrong form of the tab, for
        // example a visitor's "history-login" looked for after signing in.
        qWarning().noquote() << "No entry" << key << "among" << shownKeys();
        return nullptr;
    }
    // Scrolls the flickable until the item is in its view, as a user would before tapping it. Measured only
    // once the page is laid out: a row measured before its column placed it seems in view, then stands under
    // the bottom edge, where a tap lands on whatever covers it.
    void scrollTo(QQuickItem *target, QQuickItem *scroller)
    {
        // Callers hand over whatever their search returned, so a null item or scroller ends here
        // and the tap that follows reports the failure.
        if (!target || !scroller)
            return;
        // The check is repeated until it returns true. Each pass moves the content at most once
        // and then returns false, so that the next pass measures the item again after a fresh
        // layout.
        app.waitFor([&] {
            if (!app.waitForLayout())
                return false;
            // Mapped to the scroller itself and not to its content, so the current scroll offset
            // is already taken off: 0 is the upper edge of the view.
            const QPointF top = target->mapToItem(scroller, QPointF(0, 0));
            if (top.y() >= 0 && top.y() + target->height() <= scroller->height())
                return true;
            const qreal contentY = scroller->property("contentY").toReal();
            const qreal maxY = std::max<qreal>(0, scroller->property("contentHeight").toReal() - scroller->height());
            // Adding contentY turns the place in the view back into one in the content, and 20
            // leaves a little room above. At contentY 100 an item at 700 in the view gives 780; if
            // the content is 1000 and the view 600 high, this is clamped to 400, and the item then
            // stands at 400 in the view.
            const qreal wanted = std::clamp<qreal>(contentY + top.y() - 20, 0, maxY);
            // As far as the content goes, for an item taller than the view.
            if (qFuzzyCompare(wanted + 1, contentY + 1))
                return true;
            scroller->setProperty("contentY", wanted);
            return false;
        });
    }
    // An item of the sheet, scrolled into its view.
    QQuickItem *inSheet(const QString &name)
    {
        QQuickItem *target = nullptr;
        for (QQuickItem *candidate : app.items(name)) {
            // The last visible match wins, and the result stays null when none is visible.
            if (candidate->isVisible())
                target = candidate;
        }
        scrollTo(target, app.item(QStringLiteral("sheetContent")));
        return target;
    }
    // The entry's button, or any control by its object name.
    bool press(const QString &name)
    {
        // The name is tried as an object name first and as an entry key second: "headerTheme" is
        // found directly, "theme" through entry(). A control that exists but is hidden also falls
        // through to the entries, so a hidden item is not tapped by mistake.
        QQuickItem *target = app.item(name);
        if (!target || !app.isShown(target))
            target = entry(name);
        // Scrolls the tab's own flickable, so controls of the theme sheet need inSheet() instead.
        scrollTo(target, app.item(QStringLiteral("profileScroll")));
        // Waiting for the transitions makes the top page's name final by the time the caller reads
        // it.
        return app.tap(target) && app.waitForTransitions();
    }
    bool signInAndOpen()
    {
        // The session must exist before the tab opens for the member form to be shown, and the
        // history's request is finished before a test taps anything.
        return app.signIn() && openTab() && app.waitFor([&] { return !app.controller().historyLoading(); });
    }
    bool openSheet()
    {
        // Works for visitors and members alike, since both forms have an entry with the key
        // "theme". The name check catches a tap that landed on something else.
        return openTab() && press(QStringLiteral("theme")) && app.topPageName() == QStringLiteral("ThemeSheet");
    }
    QString backgroundsFolder() const
    {
        // The same folder in which the sheet's state keeps its copies of picked images.
        return QDir(AppPaths::supportDir()).filePath(QStringLiteral("theme_backgrounds"));
    }
    // A picture in the background folder, applied as the root view would after a pick. Each has a name of its
    // own, as the copies of picks have.
    QString applyPicture()
    {
        // QImage::save() does not create folders, and the background folder may not exist yet.
        QDir().mkpath(backgroundsFolder());
        // Static, so the number goes on rising across tests and no two calls return the same path.
        // QML's image cache works by URL, and a reused name could show an earlier picture.
        static int pictures = 0;
        const QString path =
            QDir(backgroundsFolder()).filePath(QStringLiteral("background_%1.png").arg(++pictures));
        QImage image(320, 200, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            // The sum reaches 319 + 199 = 518, and the remainder brings it back to 158, within the
            // 0 to 359 that fromHsv() accepts as a hue.
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y, QColor::fromHsv((x + y) % 360, 140, 230));
        }
        image.save(path);
        // Goes straight to the app state without a picker, so no notice or copying is involved.
        appState()->setBackgroundImage(path);
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    // Qt Test also runs this after a failed test, so a test that stops halfway does not hand its
    // changes to the next one.
    void cleanup()
    {
        // Awaited, so that the change has ended before finishTest() runs.
        if (app.controller().profileEntryLayout() != ProfileEntryLayout::List)
            KELVU_AWAIT(app.controller().setProfileEntryLayout(ProfileEntryLayout::List));
        appState()->setBackgroundImage(QString());
        // theOpacityRowAndTheImage() reads this value as "35%" from the sheet.
        appState()->setBackgroundOpacity(0.35);
        // The colour of swatch0, which the sheet's tests expect to find marked when they begin.
        appState()->setSeed(QColor::fromRgba(0xFF5094B2));
        app.finishTest();
    }

    void theVisitorSeesFiveEntries()
    {
        QVERIFY(openTab());
        QVERIFY(app.waitForText(QStringLiteral("登录 Kelvu")));
        QVERIFY(app.itemWithText(QStringLiteral("登录后查看你的动态与收藏")));
        // The two keys ending in "-login" lead to the login sheet; members reach their history and
        // folders through the statistics instead and have no such entries.
        QCOMPARE(shownKeys(), (QStringList{"history-login", "favorites-login", "downloads", "theme", "settings"}));
        QVERIFY(!app.isShown(app.item(QStringLiteral("levelCard"))));
        QVERIFY(!app.isShown(app.item(QStringLiteral("memberStats"))));
        QVERIFY(app.screenshot(QStringLiteral("profile_visitor")));
    }

    // With a saved account nobody is signed in with: the sixth entry opens the account page.
    void aSavedAccountAddsTheSwitchEntry()
    {
        QVERIFY(app.signIn());
        // The second sign-in leaves two saved accounts, so one remains after the logout.
        QVERIFY(app.signIn(QStringLiteral("chenhaoran"), QStringLiteral("haoran888")));
        // Queued after both sign-ins, because a sign-in asks for the user info too and would use
        // up the refusal. It is meant for the logout, which turns to the remaining account: the
        // 401 leaves that one saved, but nobody signed in.
        KelvuTest::api().enqueueReply(userInfoPath,
                                      FakeReply::failure(401, QStringLiteral("登录已失效，请重新登录"), 401));
        KELVU_AWAIT(app.controller().logoutCurrent());
        QVERIFY(!app.controller().signedIn());
        QCOMPARE(app.controller().savedAccounts().size(), 1);
        QVERIFY(openTab());
        QCOMPARE(shownKeys(),
                 (QStringList{"history-login", "favorites-login", "downloads", "theme", "settings", "switch-account"}));
        QVERIFY(press(QStringLiteral("switch-account")));
        QCOMPARE(app.topPageName(), QStringLiteral("AccountManagePage"));
        // Compares the object itself, so a page opened without a controller or with another one
        // fails.
        QCOMPARE(app.topPageArguments().value(QStringLiteral("controller")).value<QObject *>(),
                 static_cast<QObject *>(&app.controller()));
    }

    void theVisitorsEntriesOpenTheirTargets_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("withController");
        // The visitor's locked entries say why the login sheet opens, while the login button opens
        // the same sheet without a notice.
        QTest::addColumn<QString>("notice");
        QTest::newRow("login button") << "profileLoginButton" << "LoginSheet" << true << "";
        QTest::newRow("history") << "history-login" << "LoginSheet" << true << "登录后即可查看该内容";
        QTest::newRow("favourites") << "favorites-login" << "LoginSheet" << true << "登录后即可查看该内容";
        QTest::newRow("downloads") << "downloads" << "DownloadPage" << false << "";
        QTest::newRow("theme") << "theme" << "ThemeSheet" << false << "";
        QTest::newRow("settings") << "settings" << "SettingsPage" << true << "";
    }
    void theVisitorsEntriesOpenTheirTargets()
    {
        QFETCH(QString, control);
        QFETCH(QString, page);
        QFETCH(bool, withController);
        QFETCH(QString, notice);
        QVERIFY(openTab());
        QVERIFY(press(control));
        QCOMPARE(app.topPageName(), page);
        const QVariantMap arguments = app.topPageArguments();
        // A key that is absent from the map converts to a null pointer, so this one comparison
        // also proves that pages without a controller are given none.
        QCOMPARE(arguments.value(QStringLiteral("controller")).value<QObject *>(),
                 withController ? static_cast<QObject *>(&app.controller()) : nullptr);
        if (page == QLatin1String("DownloadPage"))
            QVERIFY(arguments.isEmpty());
        // The whole list is compared, so an unexpected or doubled notice fails as well.
        QCOMPARE(app.notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
    }

    void theMembersEntriesOpenTheirTargets_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("page");
        // False for the downloads and the theme sheet, which work without an account.
        QTest::addColumn<bool>("withController");
        QTest::newRow("avatar") << "profileAvatar" << "UserProfilePage" << true;
        QTest::newRow("header switch") << "headerSwitchAccount" << "AccountManagePage" << true;
        QTest::newRow("header theme") << "headerTheme" << "ThemeSheet" << false;
        QTest::newRow("history statistic") << "statHistory" << "HistoryPage" << true;
        QTest::newRow("folders statistic") << "statFolders" << "FavoriteFoldersPage" << true;
        QTest::newRow("submissions statistic") << "statSubmissions" << "SubmissionsPage" << true;
        QTest::newRow("submissions") << "submissions" << "SubmissionsPage" << true;
        QTest::newRow("sign-in") << "sign" << "SignPage" << true;
        QTest::newRow("assets") << "assets" << "AssetsPage" << true;
        QTest::newRow("downloads") << "downloads" << "DownloadPage" << false;
        QTest::newRow("theme") << "theme" << "ThemeSheet" << false;
        QTest::newRow("settings") << "settings" << "SettingsPage" << true;
        QTest::newRow("accounts") << "accounts" << "AccountManagePage" << true;
    }
    void theMembersEntriesOpenTheirTargets()
    {
        QFETCH(QString, control);
        QFETCH(QString, page);
        QFETCH(bool, withController);
        QVERIFY(signInAndOpen());
        QVERIFY(press(control));
        QCOMPARE(app.topPageName(), page);
        const QVariantMap arguments = app.topPageArguments();
        QCOMPARE(arguments.value(QStringLiteral("controller")).value<QObject *>(),
                 withController ? static_cast<QObject *>(&app.controller()) : nullptr);
        // The page shows the user it is told to, so the member's own id has to travel with the
        // controller.
        if (page == QLatin1String("UserProfilePage"))
            QCOMPARE(arguments.value(QStringLiteral("userId")).toLongLong(), qlonglong(10001));
        // The sheet takes the colour to start from and the state to change as arguments, in place
        // of a controller.
        if (page == QLatin1String("ThemeSheet")) {
            QCOMPARE(arguments.value(QStringLiteral("seed")).value<QColor>(), appState()->seed());
            QCOMPARE(arguments.value(QStringLiteral("appState")).value<QObject *>(), static_cast<QObject *>(appState()));
        }
        QVERIFY(app.notices().isEmpty());
    }

    void theMemberForm()
    {
        QVERIFY(signInAndOpen());
        QVERIFY(app.waitForText(QStringLiteral("林晓雨")));
        QVERIFY(app.itemWithText(QStringLiteral("UID 10001")));
        // Level 4 of the demo's six sections (1500 and 4500 around it) with 2380 experience.
        QVERIFY(app.waitForText(QStringLiteral("等级 C+")));
        QVERIFY(app.itemWithText(QStringLiteral("经验 2380")));
        // What is lacking to the next level: 4500 - 2380 = 2120.
        QVERIFY(app.itemWithText(QStringLiteral("距 B 还差 2120 经验")));
        QVERIFY(app.itemWithText(QStringLiteral("Lv.4")));
        // The folders load on their own, apart from the history that signInAndOpen() waits for;
        // the screenshot below should show the finished page.
        QVERIFY(app.waitFor([&] { return !app.controller().favoritesLoading(); }));
        QCOMPARE(shownKeys(),
                 (QStringList{"submissions", "sign", "assets", "downloads", "theme", "settings", "accounts"}));
        QVERIFY(app.screenshot(QStringLiteral("profile_member_list")));

        KELVU_AWAIT(app.controller().setProfileEntryLayout(ProfileEntryLayout::Card));
        // Waits for both halves of the switch, since shownEntries() would count the entries of two
        // presentations while both are visible.
        QVERIFY(app.waitFor([&] { return app.isShown(app.item(QStringLiteral("profileActionGrid")))
                                         && !app.isShown(app.item(QStringLiteral("profileActionList"))); }));
        QCOMPARE(shownEntries().size(), 7);
        // 800 wide, less the body's margins: three columns.
        QQuickItem *card = shownEntries().first();
        // Three columns leave two gaps, together 20: a grid 740 wide gives cards of (740 - 20) / 3
        // = 240.
        QCOMPARE(card->width(), (app.item(QStringLiteral("profileActionGrid"))->width() - 20) / 3);
        QVERIFY(card->height() >= 104);
        QVERIFY(app.screenshot(QStringLiteral("profile_member_cards")));
    }

    void anEmptyNameAndNoUserId()
    {
        // The user has an empty name and no id at all, and the reply must be queued before the
        // sign-in that reads it.
        Json user = Json::object();
        user["name"] = "";
        Json data = Json::object();
        data["login"] = true;
        data["user"] = user;
        KelvuTest::api().enqueueReply(userInfoPath, FakeReply::envelope(data));
        QVERIFY(app.signIn());
        QVERIFY(!app.controller().session()->userId);
        QVERIFY(openTab());
        QQuickItem *avatar = app.item(QStringLiteral("profileAvatar"));
        QVERIFY(avatar);
        // There is no first letter to take from an empty name, so the avatar falls back to a
        // question mark.
        QCOMPARE(avatar->findChild<QQuickItem *>(QStringLiteral("avatarLetter"))->property("text").toString(),
                 QStringLiteral("?"));
        QVERIFY(app.itemWithText(QStringLiteral("欢迎回来")));
        QVERIFY(!app.isShown(app.item(QStringLiteral("levelCard"))));
        // Without an id there is no profile page to open, so the avatar must not take taps.
        QVERIFY(!avatar->isEnabled());
        QVERIFY(app.waitForTransitions());
        // An empty page name means that nothing lies over the tabs.
        QCOMPARE(app.topPageName(), QString());
        // Neither the history nor the submissions are asked for when the member has no id.
        QCOMPARE(statRequests(), (QList<int>{0, 0}));
    }

    // Once per member, also while another tab is shown; again after signing out and in with the same account.
    void theStatisticsLoadOncePerSignIn()
    {
        QVERIFY(app.signIn());
        // The result of the wait is dropped on purpose: the comparison after it fails with the
        // actual counts, which tells more than a timeout. The tab has not been opened yet, so the
        // sign-in alone starts the load.
        app.waitFor([&] { return statRequests() == QList<int>{1, 2}; });
        QCOMPARE(statRequests(), (QList<int>{1, 2}));
        QVERIFY(app.waitFor([&] { return !app.controller().historyLoading(); }));
        QVERIFY(openTab());
        QVERIFY(app.tap(QStringLiteral("navItem0")));
        // Gives a wrongly repeated request time to show up before the counts are compared again.
        QVERIFY(app.settle());
        QCOMPARE(statRequests(), (QList<int>{1, 2}));
        QVERIFY(app.signOut());
        QVERIFY(app.signIn());
        app.waitFor([&] { return statRequests() == QList<int>{2, 4}; });
        // The counts run on through the sign-out, so the second load adds 1 and 2 to the first.
        QCOMPARE(statRequests(), (QList<int>{2, 4}));
    }

    // ---- The theme sheet ----

    void aSwatchSavesItsSeedAnimatesAndCloses()
    {
        // With a duration of 0 there would be no animation to catch, so this test needs one that
        // lasts beyond the tap.
        Theme::instance()->setAnimationDuration(200);
        QVERIFY(openSheet());
        QVERIFY(inSheet(QStringLiteral("swatch3")));
        QVERIFY(app.waitForText(QStringLiteral("主题颜色")));
        QVERIFY(app.item(QStringLiteral("swatch0"))->property("marked").toBool());
        // Both results are stored first and checked later. A failing QVERIFY leaves the function
        // at once, and the duration of 200 would then stay in the shared theme for the tests that
        // follow.
        const bool tapped = app.tap(QStringLiteral("swatch3"));
        const bool animating = Theme::instance()->animating();
        Theme::instance()->setAnimationDuration(0);
        QVERIFY(tapped);
        QVERIFY(animating);
        // A colour with full alpha does not fit a signed 32-bit number: 0xFF00BCD4 may come back
        // as 4278238420 or as -16728876. The mask turns both into the same value.
        QCOMPARE(qint64(PreferenceStore::shared().readInt(QStringLiteral("app_theme_seed")).value_or(0) & 0xFFFFFFFF),
                 qint64(0xFF00BCD4));
        QVERIFY(app.waitForTransitions());
        QCOMPARE(app.topPageName(), QString());
        QCOMPARE(Theme::instance()->seed().rgba(), 0xFF00BCD4u);
    }

    void theMarkedSwatchAppliesAgain()
    {
        QVERIFY(openSheet());
        // Tapping the colour already in use must still save it and close the sheet, as for any
        // other swatch.
        QVERIFY(inSheet(QStringLiteral("swatch0"))->property("marked").toBool());
        QVERIFY(app.tap(QStringLiteral("swatch0")));
        QVERIFY(app.waitForTransitions());
        QCOMPARE(app.topPageName(), QString());
        QCOMPARE(appState()->seed().rgba(), 0xFF5094B2u);
        QCOMPARE(ThemeSettings::load().rgba(), 0xFF5094B2u);
    }

    void aCustomSeedMarksItsSwatchNextTime()
    {
        QVERIFY(openSheet());
        QQuickItem *field = inSheet(QStringLiteral("hexField"));
        QVERIFY(field);
        // Emptied first, because the field opens with the current colour's hex in it.
        field->setProperty("text", QString());
        QVERIFY(app.typeInto(field, QStringLiteral("#FFF")));
        // Return applies the text just as the button does; three digits are refused, and the sheet
        // stays open for another try.
        app.key(Qt::Key_Return);
        QCOMPARE(app.notices(), QStringList{QStringLiteral("色号格式不正确，请输入 #RRGGBB 或 RRGGBB")});
        QCOMPARE(app.topPageName(), QStringLiteral("ThemeSheet"));

        field->setProperty("text", QString());
        QVERIFY(app.typeInto(field, QStringLiteral("e91e63")));
        QVERIFY(app.tap(inSheet(QStringLiteral("applyHexButton"))));
        QVERIFY(app.waitForTransitions());
        QCOMPARE(app.topPageName(), QString());
        // Six digits carry no alpha, so the colour becomes opaque: "e91e63" is read as 0xFFE91E63.
        QCOMPARE(appState()->seed().rgba(), 0xFFE91E63u);

        // The tab is still shown after the sheet has closed, so press() is enough here.
        QVERIFY(press(QStringLiteral("theme")));
        QVERIFY(app.waitForTransitions());
        QVERIFY(inSheet(QStringLiteral("swatch9"))->property("marked").toBool());
        QVERIFY(!inSheet(QStringLiteral("swatch0"))->property("marked").toBool());
        // The field shows the colour in its standard form, with # and in upper case, not as it was
        // typed.
        QCOMPARE(inSheet(QStringLiteral("hexField"))->property("text").toString(), QStringLiteral("#E91E63"));
    }

    void aModeChangeKeepsTheSheetOpen()
    {
        QVERIFY(openSheet());
        // The starting mode is read, not assumed. It must differ from Dark, or the tap would
        // change nothing and the last check would contradict the one before it.
        const int opened = int(appState()->mode());
        QVERIFY(opened != int(AppThemeMode::Dark));
        QVERIFY(app.item(QStringLiteral("modeSegment%1").arg(opened))->property("selected").toBool());
        // The segments' names end in the mode's number, and 2 is Dark.
        QVERIFY(app.tap(QStringLiteral("modeSegment2")));
        QVERIFY(app.waitForTransitions());
        QCOMPARE(appState()->mode(), AppThemeMode::Dark);
        QCOMPARE(app.topPageName(), QStringLiteral("ThemeSheet"));
        QVERIFY(app.item(QStringLiteral("modeSegment2"))->property("selected").toBool());
        QVERIFY(!app.item(QStringLiteral("modeSegment%1").arg(opened))->property("selected").toBool());
    }

    void theOpacityRowAndTheImage()
    {
        applyPicture();
        QVERIFY(openSheet());
        QVERIFY(app.waitForText(QStringLiteral("更换图片")));
        QVERIFY(app.isShown(app.item(QStringLiteral("opacityRow"))));
        QVERIFY(app.isShown(app.item(QStringLiteral("clearBackgroundButton"))));
        QVERIFY(app.itemWithText(QStringLiteral("35%")));
        QVERIFY(app.itemWithText(QStringLiteral("自适应填充预览")));
        // Waited for, not just checked, as the preview may appear later than the controls around
        // it.
        QVERIFY(app.waitFor([&] { return app.isShown(app.item(QStringLiteral("previewImage"))); }));
        QVERIFY(app.screenshot(QStringLiteral("theme_sheet_image_light")));
        app.setDarkTheme(true);
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("theme_sheet_image_dark")));

        QQuickItem *slider = inSheet(QStringLiteral("opacitySlider"));
        // Half the width less one pixel, 149 for a slider 300 wide, keeps the pointer's travel
        // inside the item while reaching the top of the range.
        QVERIFY(app.drag(slider, QPointF(slider->width() / 2 - 1, 0)));
        QVERIFY(app.waitForText(QStringLiteral("100%")));
        QCOMPARE(appState()->backgroundOpacity(), 1.0);
    }

    void anImageDeletedOutsideShowsTheChoice()
    {
        const QString picture = applyPicture();
        QVERIFY(app.waitForTransitions());
        // The pages' backgrounds that still show it find it gone as well.
        app.expectQmlWarning(QRegularExpression(QStringLiteral("Cannot open: .*theme_backgrounds/background_")));
        // The app state still holds the path after this. The sheet must therefore look for the
        // file itself and not merely ask whether a path is set.
        QVERIFY(QFile::remove(picture));
        QVERIFY(openSheet());
        QVERIFY(app.waitForText(QStringLiteral("选择图片")));
        QVERIFY(!app.isShown(app.item(QStringLiteral("opacityRow"))));
        QVERIFY(!app.isShown(app.item(QStringLiteral("clearBackgroundButton"))));
        QVERIFY(app.itemWithText(QStringLiteral("默认网格")));
    }

    void aPickFromTheSheet()
    {
        QVERIFY(openSheet());
        QVERIFY(QDir().mkpath(backgroundsFolder()));
        const QString picked = QDir(backgroundsFolder()).filePath(QStringLiteral("picked.png"));
        // The pixels are left unset, as the test needs a readable image and not a certain picture.
        QVERIFY(QImage(40, 30, QImage::Format_RGB32).save(picked));
        // The outer list holds one answer per pick, and each answer lists its files as path and
        // name.
        app.platform().fileSelector.answers = {{{picked, QStringLiteral("picked.png")}}};
        QVERIFY(app.tap(QStringLiteral("pickBackgroundButton")));
        QVERIFY(app.waitForText(QStringLiteral("应用背景已更新")));
        QVERIFY(appState()->backgroundImage() != QString());
        QVERIFY(app.waitForText(QStringLiteral("更换图片")));
        // Unlike a choice of colour, a pick leaves the sheet open, so that the opacity can be set
        // next.
        QCOMPARE(app.topPageName(), QStringLiteral("ThemeSheet"));
    }

    void escClosesTheSheet()
    {
        QVERIFY(openSheet());
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitForTransitions());
        QCOMPARE(app.topPageName(), QString());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated .moc has to be included at
// the end.
KELVU_GUI_TEST_MAIN(TestProfileView)
#include "tst_profile_view.moc"
