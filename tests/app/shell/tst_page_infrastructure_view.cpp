/*
 * Drives the real root view the way a user would, by touch, keys, wheel and screen reader, and
 * checks what appears on it. Pages and sheets are pushed by name through the one Navigator,
 * notices go through the one NoticeHost, and dialogs and sheets hand back a result that the test
 * waits for while it acts on them. All tests share one PageFixture: initTestCase registers the
 * probe page and sheet and starts it, and cleanup restores the notice time and ends each test.
 * Much of what is checked is animated or arrives later, so the tests poll with waitFor before they
 * compare.
 */
#include "app/shell/dialogs.h"
#include "app/shell/home_shell_state.h"
#include "app/shell/notice_host.h"
#include "core/navigation/navigator.h"
#include "core/navigation/page_registry.h"
#include "core/platform/platform_registry.h"
#include "fake_service/fake_service.h"
#include "support/await_task.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <optional>

namespace {

// Asks the navigator each time instead of keeping a pointer, since each test opens a probe page of
// its own.
QObject *probePage()
{
    return Navigator::instance()->topPage();
}

// Where the item stacks among the window's top-level layers (pages, the sheets' layer, the notice).
qreal layerZ(QQuickItem *item)
{
    // Stacking is settled between the direct children of the window's content item, so the climb
    // stops at the ancestor just below it and that one's z counts. The item must already be in a
    // window.
    QQuickItem *content = item->window()->contentItem();
    while (item->parentItem() && item->parentItem() != content)
        item = item->parentItem();
    return item->z();
}

} // namespace

// The pieces every page shares, on the real root view: the notice, the confirmation dialog, the choice
// sheet, sheets pushed by name and the clipboard; and the harness's own ways of acting on a page.
class TestPageInfrastructureView : public QObject
{
    Q_OBJECT
    PageFixture app;

    // Opens the probe page and waits until its list is there. The result must be checked before
    // items of the page are used.
    bool openProbe()
    {
        Navigator::instance()->push(QStringLiteral("HarnessProbePage"));
        return app.waitForItem(QStringLiteral("probeList"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Both files are test data, registered under names so that the tests can push them like
        // the application's own pages.
        PageRegistry &pages = PageRegistry::app();
        pages.registerPage(QStringLiteral("HarnessProbePage"),
                           QUrl::fromLocalFile(KELVU_FINDTESTDATA("probe/HarnessProbePage.qml")));
        pages.registerSheet(QStringLiteral("ProbeSheet"), QUrl::fromLocalFile(KELVU_FINDTESTDATA("probe/ProbeSheet.qml")));
        QVERIFY(app.start());
    }
    void cleanup()
    {
        // The host outlives a single test and several tests change its time. Qt Test runs cleanup
        // after a failed test too, so a shortened time does not leak into the next one.
        NoticeHost::instance()->setDurationMs(NoticeHost::defaultDurationMs);
        app.finishTest();
    }

    // ---- The harness ----

    void typedTextAndKeysReachTheField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("latin") << "kelvu 123";
        QTest::newRow("chinese, as an input method commits it") << "弹幕真好看";
        // The emoji takes two UTF-16 units, so this row also covers a character that is longer
        // than one QChar.
        QTest::newRow("mixed with an emoji") << "第1集😀";
    }
    void typedTextAndKeysReachTheField()
    {
        QFETCH(QString, text);
        QVERIFY(openProbe());
        QVERIFY(app.typeInto(app.item(QStringLiteral("probeField")), text));
        QCOMPARE(app.item(QStringLiteral("probeField"))->property("text").toString(), text);
        // The page's accepted text shows that Return arrived as a key press, which the field's
        // text alone would not.
        app.key(Qt::Key_Return);
        QCOMPARE(probePage()->property("accepted").toString(), text);
    }

    void aLongPressHoldsWithoutClicking()
    {
        QVERIFY(openProbe());
        QQuickItem *hold = app.item(QStringLiteral("probeHold"));
        QVERIFY(app.longPress(hold));
        QCOMPARE(probePage()->property("holds").toInt(), 1);
        QCOMPARE(probePage()->property("clicks").toInt(), 0);
        // The ordinary tap proves that the item does count clicks, so the zero above comes from
        // the long press and not from a dead click handler.
        QVERIFY(app.tap(hold));
        QCOMPARE(probePage()->property("clicks").toInt(), 1);
    }

    void aListScrollsToItsEndAndBack()
    {
        QVERIFY(openProbe());
        QQuickItem *list = app.item(QStringLiteral("probeList"));
        // The last row must be absent at first; otherwise finding it later would say nothing about
        // the scrolling.
        QVERIFY(!app.itemWithText(QStringLiteral("第 200 行")));
        QVERIFY(app.scrollToEnd(list));
        QVERIFY(list->property("atYEnd").toBool());
        QVERIFY(app.waitForText(QStringLiteral("第 200 行")));
        const qreal end = list->property("contentY").toReal();
        // A positive wheel delta turns back towards the start, so contentY must fall below the end
        // position. The list may glide on afterwards, hence the wait until it rests.
        QVERIFY(app.wheel(list, 120));
        QVERIFY(app.waitFor([&] { return !list->property("moving").toBool(); }));
        QVERIFY(list->property("contentY").toReal() < end);
        QVERIFY(app.drag(list, QPointF(0, 150)));
        QVERIFY(app.waitFor([&] { return !list->property("moving").toBool(); }));
        // The bound counts both moves: the wheel has already taken the list off its end, and
        // dragging down by 150 takes it further back.
        QVERIFY(list->property("contentY").toReal() < end - 150);
    }

    void anHiddenOrMissingItemIsNotActedOn()
    {
        QVERIFY(!app.item(QStringLiteral("noSuchItem")));
        // The expected warning has to be announced before the tap that causes it. Qt Test also
        // fails the test if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, "Cannot tap: no such item");
        QVERIFY(!app.tap(QStringLiteral("noSuchItem")));
        // The side rail is not built in portrait.
        QVERIFY(!app.isShown(app.item(QStringLiteral("sideRail"))));
    }

    // ---- The notice ----

    void aNoticeShowsAboveTheNavigationBarAndGoesAfterItsTime()
    {
        // Long enough that a loaded machine still finds it shown before it goes.
        NoticeHost::instance()->setDurationMs(1500);
        NoticeHost::instance()->show(QStringLiteral("已复制"));
        QVERIFY(app.waitForText(QStringLiteral("已复制")));
        QQuickItem *notice = app.item(QStringLiteral("notice"));
        QVERIFY(app.isShown(notice));
        QCOMPARE(app.accessibleName(notice), QStringLiteral("已复制"));
        const QRectF shown = notice->mapRectToScene(notice->boundingRect());
        QQuickItem *bar = app.item(QStringLiteral("bottomNavigation"));
        // Scene y grows downwards, so the notice is above the bar when its bottom edge is less
        // than the bar's top.
        QVERIFY(shown.bottom() < bar->mapToScene(QPointF(0, 0)).y());
        // The item is looked up anew on each poll, as the pointer taken above may not outlive the
        // notice.
        QVERIFY(app.waitFor([&] { return !app.isShown(app.item(QStringLiteral("notice"))); }));
        QVERIFY(!app.itemWithText(QStringLiteral("已复制")));
        QCOMPARE(app.notices(), QStringList{QStringLiteral("已复制")});
    }

    // It takes no input: a tap on it reaches what lies beneath.
    void aTapOnTheNoticeReachesThePageUnderIt()
    {
        QVERIFY(openProbe());
        NoticeHost::instance()->show(QStringLiteral("评论已发布"));
        QVERIFY(app.waitForText(QStringLiteral("评论已发布")));
        QVERIFY(app.tap(app.item(QStringLiteral("notice"))));
        // A row index of zero or more means that a list row got the tap. The notice still showing
        // means that the tap did not dismiss it either.
        QVERIFY(probePage()->property("rowTapped").toInt() >= 0);
        QVERIFY(NoticeHost::instance()->showing());
    }

    void aNewNoticeReplacesTheShownOne()
    {
        // Times counted from the first show. The notice's timer is coarse, 5 % early or late: each check falls
        // at least 450 ms clear of where it may fire, for a loaded machine's stalls.
        constexpr int duration = 3000;
        NoticeHost::instance()->setDurationMs(duration);
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        NoticeHost::instance()->show(QStringLiteral("第一条"));
        QVERIFY(app.waitForText(QStringLiteral("第一条")));
        // The second notice comes at 1,500 ms, well before the first can end at 2,850 ms at the
        // earliest.
        QVERIFY(app.waitFor([&] { return sinceFirst.elapsed() >= duration / 2; }));
        QVERIFY(NoticeHost::instance()->showing());
        NoticeHost::instance()->show(QStringLiteral("第二条"));
        QVERIFY(app.waitForText(QStringLiteral("第二条")));
        QVERIFY(!app.itemWithText(QStringLiteral("第一条")));
        // A single item shows that the second text took the first one's place and was not stacked
        // beside it.
        QCOMPARE(app.items(QStringLiteral("notice")).size(), 1);
        // The second keeps its own full time: it still shows once the first one's has run out.
        QVERIFY(app.waitFor([&] { return sinceFirst.elapsed() >= duration * 12 / 10; }));
        // This runs at 3,600 ms. The first timer would have fired by 3,150 ms, while the second,
        // started no earlier than 1,500 ms, cannot fire before 4,350 ms.
        QVERIFY(app.isShown(app.item(QStringLiteral("notice"))));
        QVERIFY(app.waitFor([&] { return !NoticeHost::instance()->showing(); }));
        QCOMPARE(app.notices(), (QStringList{QStringLiteral("第一条"), QStringLiteral("第二条")}));
    }

    void aNoticeFromQmlShowsAboveAnOpenSheet()
    {
        QVERIFY(openProbe());
        QVERIFY(app.tap(QStringLiteral("probeNotice")));
        QVERIFY(app.waitForText(QStringLiteral("来自页面的提示")));
        // The sheet is opened after the page's notice and a new notice is shown over it, so the
        // layers are compared while both are present.
        Navigator::instance()->push(QStringLiteral("LoginSheet"));
        QVERIFY(app.waitForText(QStringLiteral("登录 Kelvu")));
        NoticeHost::instance()->show(QStringLiteral("请输入账号"));
        QVERIFY(app.waitForText(QStringLiteral("请输入账号")));
        QVERIFY(layerZ(app.item(QStringLiteral("notice"))) > layerZ(app.item(QStringLiteral("sheetContent"))));
        QVERIFY(app.screenshot(QStringLiteral("notice_over_sheet")));
        QCOMPARE(app.notices(), (QStringList{QStringLiteral("来自页面的提示"), QStringLiteral("请输入账号")}));
    }

    // A notice about what was typed stands above the composer that holds it and leaves it in sight: a comment
    // posted, one that failed and a message that failed, in both themes.
    void aNoticeStandsClearOfTheInputItIsAbout_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("composer");
        QTest::addColumn<QString>("send");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("dark");
        // Three cases in two themes give six rows. In the failing ones the expected notice is a
        // prefix followed by the service's own message.
        for (const bool dark : {false, true}) {
            const char *theme = dark ? "dark" : "light";
            QTest::addRow("a comment posted, %s", theme) << "FeedDetailPage" << "feedComposer" << "comment-composer-send"
                                                          << "/v1/comment/create" << false << "评论已发布" << dark;
            QTest::addRow("a comment that failed, %s", theme)
                << "FeedDetailPage" << "feedComposer" << "comment-composer-send" << "/v1/comment/create" << true
                << "发布失败：服务暂不可用" << dark;
            QTest::addRow("a message that failed, %s", theme)
                << "MessageDetailPage" << "messageComposer" << "messageSend" << "/v1/message/send" << true
                << "发送失败：服务暂不可用" << dark;
        }
    }
    void aNoticeStandsClearOfTheInputItIsAbout()
    {
        QFETCH(QString, opened);
        QFETCH(QString, composer);
        QFETCH(QString, send);
        QFETCH(QString, path);
        QFETCH(bool, fails);
        QFETCH(QString, notice);
        QFETCH(bool, dark);
        app.setDarkTheme(dark);
        QVERIFY(app.signIn());
        // The refusal has to be in place before anything is sent. Its message turns up again
        // behind the prefix in the expected notice.
        if (fails)
            KelvuTest::api().setReply(path, FakeReply::failure(0, QStringLiteral("服务暂不可用")));
        QVERIFY(app.openDemo(opened));
        QQuickItem *bar = app.item(composer);
        QQuickItem *button = app.item(send);
        // On this page the first tap on the button opens the composer, and only the tap after
        // typing sends. Progress must reach 1.0 before the field is used; the message page needs
        // no such step.
        if (opened == u"FeedDetailPage") {
            QVERIFY(app.tap(button));
            QVERIFY(app.waitFor([&] { return bar->property("progress").toReal() == 1.0; }));
        }
        // Searched for inside the bar, so that it is this composer's own field and not one of the
        // same name elsewhere.
        QQuickItem *field = bar->findChild<QQuickItem *>(QStringLiteral("inlineEmojiField"));
        QVERIFY(app.typeInto(field, QStringLiteral("今晚的烟花真好看")));
        QVERIFY(app.tap(button));
        QVERIFY(app.waitForText(notice));
        QQuickItem *shown = app.item(QStringLiteral("notice"));
        // The notice may still be moving or fading in, so place and opacity are tested together
        // until both are final. The opacity is read from the notice's parent, the item that fades.
        QVERIFY(app.waitFor([&] {
            const QRectF box = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
            return box.bottom() < bar->mapToScene(QPointF(0, 0)).y() && shown->parentItem()->opacity() == 1;
        }));
        // A refused text stays in the field, so the user can send it again; a posted one is
        // cleared.
        QCOMPARE(field->property("text").toString(), fails ? QStringLiteral("今晚的烟花真好看") : QString());
        QVERIFY(app.screenshot(QStringLiteral("notice_over_%1_%2_%3")
                                   .arg(opened, fails ? QStringLiteral("failure") : QStringLiteral("success"),
                                        dark ? QStringLiteral("dark") : QStringLiteral("light"))));
    }

    // And above the focused field it would cover: a bullet comment the service refused, sent with Enter.
    void aNoticeStandsAboveTheFocusedField()
    {
        QVERIFY(app.signIn());
        KelvuTest::api().setReply(QStringLiteral("/v1/danmaku/send_normal"),
                                  FakeReply::failure(0, QStringLiteral("弹幕发送太频繁")));
        QVERIFY(app.openDemo(QStringLiteral("VideoDetailPage")));
        QVERIFY(app.waitFor([&] { return app.isShown(app.item(QStringLiteral("composeDanmakuButton"))); }));
        QVERIFY(app.tap(QStringLiteral("composeDanmakuButton")));
        // The field can exist while its panel is still moving, so typing waits for the transitions
        // as well.
        QVERIFY(app.waitForItem(QStringLiteral("danmakuComposeField")) && app.waitForTransitions());
        QQuickItem *field = app.item(QStringLiteral("danmakuComposeField"));
        QVERIFY(app.typeInto(field, QStringLiteral("好看")));
        app.key(Qt::Key_Return);
        QVERIFY(app.waitForText(QStringLiteral("发送失败：弹幕发送太频繁")));
        // Focus must have survived the refusal, because this case is about a notice keeping clear
        // of a field that is still focused.
        QVERIFY(field->hasActiveFocus());
        QQuickItem *shown = app.item(QStringLiteral("notice"));
        QVERIFY(app.waitFor([&] {
            const QRectF box = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
            return box.bottom() < field->mapToScene(QPointF(0, 0)).y() && shown->parentItem()->opacity() == 1;
        }));
        QVERIFY(app.screenshot(QStringLiteral("notice_over_focused_field")));
    }

    // ---- The confirmation dialog ----

    void theDialogAnswersByHowItCloses_data()
    {
        // Only the confirming button, pressed by pointer or through accessibility, answers true.
        // Each other way of closing counts as a refusal.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        QTest::newRow("the verb") << "confirm" << true;
        QTest::newRow("the verb through a screen reader") << "accessible confirm" << true;
        QTest::newRow("取消") << "cancel" << false;
        QTest::newRow("Esc") << "escape" << false;
        QTest::newRow("a tap outside") << "outside" << false;
    }
    void theDialogAnswersByHowItCloses()
    {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        ConfirmRequest request;
        request.title = QStringLiteral("退出当前账号");
        request.message = QStringLiteral("将从本机删除「<b>林晓雨</b>」的登录凭证。");
        request.confirmText = QStringLiteral("退出");
        request.destructive = true;
        // Starts the question without blocking, so the test can act on the open dialog. The value
        // is read only once done() is true.
        KelvuTest::Running<bool> asking(Dialogs::confirm(request));
        QVERIFY(app.waitForItem(QStringLiteral("confirmButton")));
        QCOMPARE(app.topPageName(), QStringLiteral("ConfirmDialog"));
        // The message is shown as written, markup and all.
        QVERIFY(app.itemWithText(request.message));
        QVERIFY(app.itemWithText(QStringLiteral("退出当前账号")));
        QVERIFY(app.itemWithText(QStringLiteral("取消")));
        // Whatever is not named here falls through to a click at (10, 10), close to the window's
        // corner and so outside the dialog.
        if (how == u"confirm")
            QVERIFY(app.tap(QStringLiteral("confirmButton")));
        else if (how == u"accessible confirm")
            QVERIFY(app.accessiblePress(QStringLiteral("confirmButton")));
        else if (how == u"cancel")
            QVERIFY(app.tap(QStringLiteral("cancelButton")));
        else if (how == u"escape")
            app.key(Qt::Key_Escape);
        else
            QTest::mouseClick(&app.window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QVERIFY(app.waitFor([&] { return asking.done(); }));
        QCOMPARE(asking.value(), answer);
        // The answer can arrive while the dialog is still closing, so its button is waited for
        // separately. An empty top page name then means that nothing lies over the root.
        QVERIFY(app.waitFor([&] { return !app.item(QStringLiteral("confirmButton")); }));
        QCOMPARE(app.topPageName(), QString());
    }

    void theDialogShowsInBothThemes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("destructive");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark, destructive") << true << true;
    }
    void theDialogShowsInBothThemes()
    {
        QFETCH(bool, dark);
        QFETCH(bool, destructive);
        app.setDarkTheme(dark);
        ConfirmRequest request;
        request.title = destructive ? QStringLiteral("删除该账号") : QStringLiteral("使用移动网络下载？");
        request.message = QStringLiteral("当前连接的是移动网络，且已开启“仅 Wi-Fi 下载”。继续下载将消耗手机流量，是否继续？");
        request.confirmText = destructive ? QStringLiteral("删除") : QStringLiteral("仍然下载");
        request.destructive = destructive;
        KelvuTest::Running<bool> asking(Dialogs::confirm(request));
        QVERIFY(app.waitForItem(QStringLiteral("confirmButton")));
        // The button exists before it has faded in, and a picture taken earlier would catch it
        // half transparent.
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("confirmButton"))->opacity() == 1; }));
        QVERIFY(app.screenshot(dark ? QStringLiteral("confirm_dialog_dark") : QStringLiteral("confirm_dialog_light")));
        // Nobody answers here: going back to the root closes the dialog, and the pending question
        // must still finish, with false.
        Navigator::instance()->popToRoot();
        QVERIFY(app.waitFor([&] { return asking.done(); }));
        QCOMPARE(asking.value(), false);
    }

    void theDialogFromQmlAnswersThePage()
    {
        QVERIFY(openProbe());
        QVERIFY(app.tap(QStringLiteral("probeConfirm")));
        QVERIFY(app.waitForText(QStringLiteral("删除后无法恢复。")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        // The property holds no valid value until the page has its answer, so validity serves as
        // the signal to go on.
        QVERIFY(app.waitFor([] { return probePage()->property("answer").isValid(); }));
        QCOMPARE(probePage()->property("answer"), QVariant(true));
    }

    // ---- The choice sheet ----

    void aChoiceComesBackExactlyAsGiven()
    {
        // The values are a string, a 64-bit integer and a double, to show that a choice's value
        // may be of different types. The label with tags must appear literally.
        const QList<Choice> choices = {{QStringLiteral("1080P"), QStringLiteral("1080")},
                                       {QStringLiteral("720P"), QVariant(qint64(720))},
                                       {QStringLiteral("<i>480P</i>"), QVariant(3.5)}};
        KelvuTest::Running<std::optional<QVariant>> choosing(Dialogs::choose(QStringLiteral("清晰度"), choices));
        QVERIFY(app.waitForText(QStringLiteral("清晰度")));
        QCOMPARE(app.topPageName(), QStringLiteral("ChoiceSheet"));
        QVERIFY(app.itemWithText(QStringLiteral("<i>480P</i>")));
        QVERIFY(app.screenshot(QStringLiteral("choice_sheet")));
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("720P"))));
        QVERIFY(app.waitFor([&] { return choosing.done(); }));
        // Must come before the dereferences below, as an empty optional has nothing to read.
        QVERIFY(choosing.value().has_value());
        // A number that passed through JavaScript could come back as an int or a double. Checking
        // the type as well as the 720 shows that the caller's own QVariant is returned.
        QCOMPARE(choosing.value()->typeId(), QMetaType::LongLong);
        QCOMPARE(choosing.value()->toLongLong(), 720);
    }

    void aDismissedChoiceSheetGivesNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << true;
        QTest::newRow("a tap above it") << false;
    }
    void aDismissedChoiceSheetGivesNothing()
    {
        QFETCH(bool, escape);
        // The title is left empty here, so this also covers a sheet without a heading.
        KelvuTest::Running<std::optional<QVariant>> choosing(
            Dialogs::choose(QString(), {{QStringLiteral("复制链接"), 1}, {QStringLiteral("刷新"), 2}}));
        // Choice items are numbered from zero, so choice1 is the second and last entry.
        QVERIFY(app.waitForItem(QStringLiteral("choice1")));
        if (escape)
            app.key(Qt::Key_Escape);
        else
            QTest::mouseClick(&app.window(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 20));
        QVERIFY(app.waitFor([&] { return choosing.done(); }));
        // Dismissal gives an empty optional, which a caller can tell apart from a choice whose
        // value is itself an invalid QVariant.
        QVERIFY(!choosing.value().has_value());
    }

    void aLongChoiceListScrollsAndIsPressedByAScreenReader()
    {
        QList<Choice> folders;
        // Labels and values run from 1 to 40 but item names from 0, so choice39 reads "收藏夹 40" and
        // answers 40.
        for (int i = 1; i <= 40; ++i)
            folders.append({QStringLiteral("收藏夹 %1").arg(i), i});
        KelvuTest::Running<std::optional<QVariant>> choosing(Dialogs::choose(QStringLiteral("加入收藏夹"), folders));
        QVERIFY(app.waitForItem(QStringLiteral("choice0")));
        // The last entry has to be scrolled into sight first, since the test requires it to be
        // shown before the screen reader's press.
        QVERIFY(app.scrollToEnd(app.item(QStringLiteral("sheetContent"))));
        QQuickItem *last = app.item(QStringLiteral("choice39"));
        QVERIFY(app.isShown(last));
        QCOMPARE(app.accessibleName(last), QStringLiteral("收藏夹 40"));
        QVERIFY(app.accessiblePress(last));
        QVERIFY(app.waitFor([&] { return choosing.done(); }));
        QCOMPARE(choosing.value(), std::optional<QVariant>(40));
    }

    void theChoiceSheetFromQmlAnswersThePage()
    {
        QVERIFY(openProbe());
        QVERIFY(app.tap(QStringLiteral("probeChoose")));
        QVERIFY(app.waitForText(QStringLiteral("最热")));
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("最热"))));
        QVERIFY(app.waitFor([] { return probePage()->property("chosen").isValid(); }));
        QCOMPARE(probePage()->property("chosen").toString(), QStringLiteral("hot"));
    }

    // ---- Sheets by name ----

    void aSheetOpensOverThePageAndItsPushCompletesWithItsResult()
    {
        QVERIFY(openProbe());
        // Kept for comparison: a sheet must leave the navigator's top page the very same object,
        // not merely one of the same name.
        QObject *page = Navigator::instance()->topPage();
        KelvuTest::Running<QVariant> pushed(Navigator::instance()->pushForResult(QStringLiteral("ProbeSheet"),
                                                                      {{QStringLiteral("value"), 21}}));
        QVERIFY(app.waitForItem(QStringLiteral("probeSheetAnswer")));
        QCOMPARE(app.topPageName(), QStringLiteral("ProbeSheet"));
        QCOMPARE(app.topPageArguments().value(QStringLiteral("value")).toInt(), 21);
        // The page stays where it was, under the sheet.
        QCOMPARE(Navigator::instance()->depth(), 2);
        // Sheets do not count in the depth: 2 is the root and the probe page. The fixture's
        // topPageName does report the sheet, so the two answers differ while one is open.
        QCOMPARE(Navigator::instance()->topPage(), page);
        QVERIFY(app.tap(QStringLiteral("probeSheetAnswer")));
        QVERIFY(app.waitFor([&] { return pushed.done(); }));
        // The sheet doubles the value it was given, so 42 proves that the argument 21 went in and
        // the result came back out.
        QCOMPARE(pushed.value().toMap().value(QStringLiteral("doubled")).toInt(), 42);
        QCOMPARE(app.topPageName(), QStringLiteral("HarnessProbePage"));
        QVERIFY(app.waitFor([&] { return !app.item(QStringLiteral("probeSheetAnswer")); }));
    }

    void theLoginSheetClosesWithNothingOnEsc()
    {
        // The controller is wrapped as a plain QObject pointer, and the same map is compared below
        // to show that the arguments reach the sheet unchanged.
        const QVariantMap arguments = {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())}};
        KelvuTest::Running<QVariant> pushed(Navigator::instance()->pushForResult(QStringLiteral("LoginSheet"), arguments));
        QVERIFY(app.waitForText(QStringLiteral("登录 Kelvu")));
        QCOMPARE(app.topPageName(), QStringLiteral("LoginSheet"));
        QCOMPARE(app.topPageArguments(), arguments);
        QCOMPARE(Navigator::instance()->depth(), 1);
        QVERIFY(app.screenshot(QStringLiteral("login_sheet_opened")));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return pushed.done(); }));
        // Closing without a result completes the push with an invalid QVariant, so a waiting
        // caller is not left hanging.
        QVERIFY(!pushed.value().isValid());
        QCOMPARE(app.topPageName(), QString());
    }

    void goingBackToTheRootClosesTheSheetsToo()
    {
        QVERIFY(openProbe());
        KelvuTest::Running<QVariant> pushed(Navigator::instance()->pushForResult(QStringLiteral("LoginSheet"), {}));
        QVERIFY(app.waitForText(QStringLiteral("登录 Kelvu")));
        Navigator::instance()->popToRoot();
        // Both the page and the sheet above it go, and the sheet's pending push completes too,
        // although nobody closed the sheet itself.
        QVERIFY(app.waitFor([&] { return pushed.done(); }));
        QVERIFY(app.waitFor([&] { return !app.itemWithText(QStringLiteral("登录 Kelvu")); }));
        QCOMPARE(Navigator::instance()->depth(), 1);
        QCOMPARE(app.topPageName(), QString());
    }

    // ---- The clipboard ----

    void theClipboardIsTheRecordingOneAndStartsEmptyInEveryTest_data()
    {
        // Two rows make the same check run twice. The first leaves a text behind, so the second
        // fails if the recording is not emptied between tests.
        QTest::addColumn<QString>("text");
        QTest::newRow("first test") << "https://m.kelvu.test/video/42";
        QTest::newRow("second test") << "评论内容";
    }
    void theClipboardIsTheRecordingOneAndStartsEmptyInEveryTest()
    {
        QFETCH(QString, text);
        auto *clipboard = PlatformRegistry::service<Clipboard>(Clipboard::serviceName());
        // The registered service must be the fixture's recorder; otherwise tests would write to
        // the clipboard of the machine they run on.
        QCOMPARE(clipboard, &app.platform().clipboard);
        QVERIFY(app.platform().clipboard.texts.isEmpty());
        // Setting the text is asynchronous, so it is awaited before the recorded texts are read.
        KELVU_AWAIT(clipboard->setText(text));
        QCOMPARE(app.platform().clipboard.texts, QStringList{text});
    }
};

KELVU_GUI_TEST_MAIN(TestPageInfrastructureView)
#include "tst_page_infrastructure_view.moc"
