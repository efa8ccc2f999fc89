/*
 * Drives the search page through a window with taps, typing and keys, then checks what the demo
 * service was asked and what the page and the controller show. A test opens the page from its
 * button, picks a type chip where it needs one and submits a keyword; chips, rows and footers are
 * found by object name, often with their text. Scripted replies and holds must be set before the
 * action that sends the request, or the service answers in its own way first. Request counts are
 * running totals within one test, so the numbers in a test depend on the order of its steps.
 */
#include "core/navigation/navigator.h"
#include "fake_service/fake_service.h"
#include "features/search/search_page_state.h"
#include "support/item_tree.h"
#include "support/page_fixture.h"
#include "support/wide_ids.h"
#include "support/test_main.h"

namespace {

// The two paths are also the keys under which replies are queued, held and counted, so content and
// user searches are scripted apart.
const QString resourcePath = QStringLiteral("/v1/search/resource");
const QString userPath = QStringLiteral("/v1/search/user");

// Users a search finds: the first with no name and no self-description.
FakeReply usersReply(int count, qint64 firstId, std::optional<int> total = std::nullopt)
{
    // Ids run on from firstId: usersReply(3, 1) holds 1, 2 and 3, and usersReply(20, 200) holds
    // 200 to 219.
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json user = Json::object();
        user["id"] = firstId + i;
        // The name is empty just for a list that starts at id 1. With firstId 100 the first user
        // is 喵友100.
        user["name"] = i == 0 && firstId == 1 ? "" : JsonText::toStd(QStringLiteral("喵友%1").arg(firstId + i));
        // The first user has no bio key at all, which is not the same as an empty bio.
        if (i > 0)
            user["bio"] = JsonText::toStd(QStringLiteral("第 %1 位喵友的简介").arg(firstId + i));
        list.push_back(user);
    }
    Json data = Json{{"list", list}};
    // Without a total the key is left out, so the reply tells no more than how many rows it holds.
    if (total)
        data["total"] = *total;
    return FakeReply::envelope(data);
}

} // namespace

// The search page on the real root view and controller, against the demo service: the field, the type chips,
// the filter panel and when each searches again, the content grid and the user list with its footer.
class TestSearchView : public QObject
{
    Q_OBJECT
    PageFixture app;

    // Looks the state up anew on each call, so a page closed and opened again gives its own state.
    // It is null when no page is on top or when that page's pageState holds another type, so call
    // it once openSearch() has succeeded.
    SearchPageState *search() const
    {
        QQuickItem *page = qobject_cast<QQuickItem *>(Navigator::instance()->topPage());
        return page ? page->property("pageState").value<SearchPageState *>() : nullptr;
    }
    // Many chips share one object name, so the label picks the one meant. A chip that exists but
    // is not shown is passed over, and nullptr means that none matched.
    QQuickItem *chip(const QString &name, const QString &label) const
    {
        for (QQuickItem *item : app.items(name)) {
            if (item->property("text").toString() == label && app.isShown(item))
                return item;
        }
        return nullptr;
    }
    // The chain stops at the first step that fails. It waits for the field as well as for the
    // page, because callers type into the field right after. It needs a page with the search
    // button on top to start from.
    bool openSearch()
    {
        return app.tap(QStringLiteral("searchButton")) && app.waitFor([&] { return app.topPageName() == QStringLiteral("SearchPage"); })
               && app.waitForItem(QStringLiteral("searchField"));
    }
    // True means that the text went in and Return was sent, not that a search was made or
    // answered. Callers wait for the request count or the results themselves.
    bool typeAndSubmit(const QString &text)
    {
        if (!app.typeInto(app.item(QStringLiteral("searchField")), text))
            return false;
        app.key(Qt::Key_Return);
        return true;
    }
    // The tip every control shares, as it shows in the window's overlay.
    bool tipShows()
    {
        // A Qt Quick popup is not an item, so the walk looks for a visible item whose QObject
        // parent, not its parent item, is the tooltip. Matching by class name needs no private Qt
        // header.
        const QList<QQuickItem *> shown = KelvuTest::itemsBelow(app.window().contentItem());
        return std::any_of(shown.cbegin(), shown.cend(), [](const QQuickItem *item) {
            return item->isVisible() && item->parent() && item->parent()->inherits("QQuickToolTip");
        });
    }
    // Both paths are added up, so a search sent to the wrong one still shows in the total.
    int searches() const { return KelvuTest::api().requestCount(resourcePath) + KelvuTest::api().requestCount(userPath); }
    // Nothing more was asked after the moment the events settled.
    bool noFurtherSearch(int before)
    {
        // The order matters: a request still waiting in the event loop is sent while the events
        // settle, and the count read afterwards includes it. The argument is the total expected
        // for the whole test so far, not a difference.
        return app.settle() && searches() == before;
    }
    // Takes a picture without hover effects. A QVERIFY that fails in here returns from this
    // helper, not from the test slot that called it.
    void shoot(const QString &name)
    {
        // Parks the pointer near the lower right corner, 2 pixels from the right edge and 40 from
        // the bottom, so that the buttons named below lose their hover.
        QTest::mouseMove(&app.window(), QPoint(app.window().width() - 2, app.window().height() - 40));
        // Until no tooltip shows.
        QVERIFY(app.waitFor([&] {
            // This name is the button's and hides the parameter inside the loop; the screenshot
            // below uses the parameter again.
            for (const char *name : {"filterToggle", "searchSubmit", "backButton"}) {
                for (QQuickItem *button : app.items(QString::fromLatin1(name))) {
                    if (button->property("hovered").toBool())
                        return false;
                }
            }
            return true;
        }));
        // A page still sliding would give a different picture on each run.
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(name));
    }

private Q_SLOTS:
    // Runs once, so the tests share one started fixture, and cleanup() has to bring it back after
    // each of them.
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup() { app.finishTest(); }

    // The tip of the button that opens the search goes with the press and stays away over the sliding page, and
    // a pointer that leaves a button takes its tip along at once: a fading tip rode the button onto the page.
    void aPressPutsTheTipAway()
    {
        QQuickItem *button = app.item(QStringLiteral("searchButton"));
        // The mouse events go to the window, so the button's centre is turned from its own
        // coordinates into the scene's.
        const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mouseMove(&app.window(), centre);
        QVERIFY(app.waitFor([&] { return tipShows(); }));
        QTest::mouseMove(&app.window(), QPoint(app.window().width() - 2, app.window().height() - 40));
        // Waits for the hover to end, not for the tip to go. The check that follows has no wait,
        // so a tip that is still fading out fails it.
        QVERIFY(app.waitFor([&] { return !button->property("hovered").toBool(); }));
        QVERIFY(!tipShows());

        // Brings the tip back, so that the press below has one to put away.
        QTest::mouseMove(&app.window(), centre);
        QVERIFY(app.waitFor([&] { return tipShows(); }));
        // Press and release are sent apart to look at the tip between them: it has to be gone on
        // the press, before the release completes the click and opens the page.
        QTest::mousePress(&app.window(), Qt::LeftButton, {}, centre);
        QVERIFY(!tipShows());
        QTest::mouseRelease(&app.window(), Qt::LeftButton, {}, centre);
        // Once set it stays set, so a tip seen at one moment of the slide fails the test even if
        // it is gone by the end.
        bool tipDuringSlide = false;
        QVERIFY(app.waitFor([&] {
            tipDuringSlide = tipDuringSlide || tipShows();
            // The wait goes on until the button is hidden too, so the tip is watched past the
            // moment the new page is named as the top one.
            return app.topPageName() == QStringLiteral("SearchPage") && !button->isVisible();
        }));
        QVERIFY(!tipDuringSlide);
        QVERIFY(app.waitForTransitions());
        QVERIFY(!tipShows());
    }

    void theFieldTakesTheFocusAndSearches()
    {
        QVERIFY(openSearch());
        QQuickItem *field = app.item(QStringLiteral("searchField"));
        // Waited for, since the focus may arrive later than the field itself.
        QVERIFY(app.waitFor([&] { return field->hasActiveFocus(); }));
        QVERIFY(app.itemWithText(QStringLiteral("输入关键词，寻找同好")));
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("searchSubmit"))), QStringLiteral("搜索"));
        QVERIFY(typeAndSubmit(QStringLiteral("弹幕")));
        QVERIFY(KelvuTest::api().waitForRequests(resourcePath, 1));
        const FakeRequest request = KelvuTest::api().lastRequest(resourcePath);
        QCOMPARE(request.queryValue(QStringLiteral("text")), QStringLiteral("弹幕"));
        // With no filter touched the sort is still sent, as "all", while the field choice is left
        // out of the query altogether.
        QCOMPARE(request.queryValue(QStringLiteral("sort")), QStringLiteral("all"));
        QVERIFY(!request.hasQuery(QStringLiteral("fields")));
        // The first search has to be over before the second one below, so that the two do not
        // overlap.
        QVERIFY(app.waitFor([&] { return !app.controller().searchLoading(); }));
        QVERIFY(app.waitForItem(QStringLiteral("contentCard")));
        // The arrow searches with what the field holds.
        QVERIFY(app.tap(QStringLiteral("searchSubmit")));
        // The count goes from 1 to 2 although the keyword is the same: a repeated search is sent
        // again.
        QVERIFY(KelvuTest::api().waitForRequests(resourcePath, 2));
    }

    // A keyword the client trims to nothing (a byte-order mark alone) clears the results of a search before
    // and sends nothing, for content and for users.
    void aBlankKeywordClearsTheResults_data()
    {
        // Each row names the chip to tap, the keyword, the list and the row item its results
        // appear in, and the prompt shown when there are none. The prompt differs between content
        // and users.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("emptyText");
        // The test queues no reply, so both keywords have to be ones the demo service finds
        // something for by itself.
        QTest::newRow("content") << "综合" << "弹幕" << "searchGrid" << "contentCard" << "输入关键词，寻找同好";
        QTest::newRow("users") << "用户" << "林" << "userResults" << "userRow" << "输入用户名，寻找同好";
    }
    void aBlankKeywordClearsTheResults()
    {
        QFETCH(QString, type);
        QFETCH(QString, keyword);
        QFETCH(QString, list);
        QFETCH(QString, result);
        QFETCH(QString, emptyText);
        QVERIFY(openSearch());
        // The field is still empty here, so the tap sends nothing and the submit below makes the
        // first request.
        QVERIFY(app.tap(chip(QStringLiteral("searchType"), type)));
        QVERIFY(typeAndSubmit(keyword));
        QVERIFY(app.waitFor([&] { return searches() == 1; }));
        // An item of the same name outside the tested list does not count, so cards elsewhere in
        // the window cannot pass for results.
        QVERIFY(app.waitFor([&] {
            const QList<QQuickItem *> found = app.items(result);
            return std::any_of(found.cbegin(), found.cend(), [&](QQuickItem *item) {
                return app.item(list)->isAncestorOf(item) && app.isShown(item);
            });
        }));
        QVERIFY(!app.itemWithText(emptyText));
        // Emptied first, so that the byte-order mark is the whole keyword and not an addition to
        // the earlier one.
        app.item(QStringLiteral("searchField"))->setProperty("text", QString());
        QVERIFY(typeAndSubmit(QStringLiteral("\uFEFF")));
        QVERIFY(app.waitForText(emptyText));
        // The one search counted is the earlier one with a real keyword.
        QVERIFY(noFurtherSearch(1));
    }

    // The expected counts are totals: 0 while the field is empty, 1 after the submit, then 2 to 5
    // for a new sort, a new field, the same type tapped again and another type.
    void theSelectionSearchesAgainOnlyWithAKeyword()
    {
        auto &api = KelvuTest::api();
        QVERIFY(openSearch());
        // Without a keyword the choices only change the selection.
        QVERIFY(app.tap(chip(QStringLiteral("searchType"), QStringLiteral("视频"))));
        // 视频 is type 1, the number sent as "type" further down; 文章 is type 0.
        QCOMPARE(search()->type(), 1);
        // The accessible name tells what a press would do, so it changes between 展开筛选 and 收起筛选 as
        // the panel opens.
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("filterToggle"))), QStringLiteral("展开筛选"));
        QVERIFY(app.tap(QStringLiteral("filterToggle")));
        QVERIFY(app.waitForItem(QStringLiteral("searchFilters")));
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("filterToggle"))), QStringLiteral("收起筛选"));
        QVERIFY(app.tap(chip(QStringLiteral("filterOption"), QStringLiteral("最新发布"))));
        QVERIFY(app.tap(chip(QStringLiteral("filterOption"), QStringLiteral("仅标题"))));
        QVERIFY(noFurtherSearch(0));
        // The state keeps the choices made without a keyword, and the first submit carries them:
        // newest goes out as "time" and title as "title".
        QCOMPARE(search()->sort(), SearchSort::newest);
        QCOMPARE(search()->field(), SearchField::title);

        QVERIFY(typeAndSubmit(QStringLiteral("弹幕")));
        QVERIFY(api.waitForRequests(resourcePath, 1));
        FakeRequest request = api.lastRequest(resourcePath);
        QCOMPARE(request.queryValue(QStringLiteral("type")), QStringLiteral("1"));
        QCOMPARE(request.queryValue(QStringLiteral("sort")), QStringLiteral("time"));
        QCOMPARE(request.queryValue(QStringLiteral("fields")), QStringLiteral("title"));
        app.clock().set(QDateTime::currentMSecsSinceEpoch());
        // Lets the first search finish, so that the picture shows its results and the counts below
        // start from a page at rest.
        QVERIFY(app.waitFor([&] { return !app.controller().searchLoading(); }));
        shoot(QStringLiteral("search_panel_open"));

        // The same sort or field sends nothing; another one, and the selected type tapped again, search.
        QVERIFY(app.tap(chip(QStringLiteral("filterOption"), QStringLiteral("最新发布"))));
        QVERIFY(app.tap(chip(QStringLiteral("filterOption"), QStringLiteral("仅标题"))));
        QVERIFY(noFurtherSearch(1));
        // Changing the sort sends the search at once, with no new submit; the field choice below
        // does the same.
        QVERIFY(app.tap(chip(QStringLiteral("filterOption"), QStringLiteral("最多点赞"))));
        QVERIFY(api.waitForRequests(resourcePath, 2));
        QCOMPARE(api.lastRequest(resourcePath).queryValue(QStringLiteral("sort")), QStringLiteral("like"));
        QVERIFY(app.tap(chip(QStringLiteral("filterOption"), QStringLiteral("仅内容"))));
        QVERIFY(api.waitForRequests(resourcePath, 3));
        QCOMPARE(api.lastRequest(resourcePath).queryValue(QStringLiteral("fields")), QStringLiteral("content"));
        QVERIFY(app.tap(chip(QStringLiteral("searchType"), QStringLiteral("视频"))));
        QVERIFY(api.waitForRequests(resourcePath, 4));
        QVERIFY(app.tap(chip(QStringLiteral("searchType"), QStringLiteral("文章"))));
        QVERIFY(api.waitForRequests(resourcePath, 5));
        QCOMPARE(api.lastRequest(resourcePath).queryValue(QStringLiteral("type")), QStringLiteral("0"));
    }

    // 用户 hides the toggle and closes the panel; a content type shows the toggle again, the panel closed.
    void theUserTypeHasNoFilters()
    {
        QVERIFY(openSearch());
        QVERIFY(app.tap(QStringLiteral("filterToggle")));
        QVERIFY(app.waitForItem(QStringLiteral("searchFilters")));
        // Tapped with the panel open, so the test sees it being closed and not just staying shut.
        QVERIFY(app.tap(chip(QStringLiteral("searchType"), QStringLiteral("用户"))));
        QVERIFY(app.waitFor([&] { return !app.item(QStringLiteral("filterToggle"))->isVisible(); }));
        // No wait here: the panel has to be gone by the time the toggle is.
        QVERIFY(!app.item(QStringLiteral("searchFilters"))->isVisible());
        QVERIFY(app.itemWithText(QStringLiteral("输入用户名，寻找同好")));
        QVERIFY(app.tap(chip(QStringLiteral("searchType"), QStringLiteral("综合"))));
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("filterToggle"))->isVisible(); }));
        // The state is checked besides the item, because a panel that was merely hidden for 用户
        // would still be marked as expanded and come back with the content type.
        QVERIFY(!search()->panelExpanded());
        QVERIFY(!app.item(QStringLiteral("searchFilters"))->isVisible());
    }

    void usersShowTheirLetterAndSelfDescription()
    {
        auto &api = KelvuTest::api();
        QVERIFY(openSearch());
        QVERIFY(app.tap(chip(QStringLiteral("searchType"), QStringLiteral("用户"))));
        // Three users: 1 without name or bio, 2 and 3 with both. It has to be queued before the
        // submit, which takes it.
        api.enqueueReply(userPath, usersReply(3, 1));
        QVERIFY(typeAndSubmit(QStringLiteral("喵友")));
        QVERIFY(app.waitForItem(QStringLiteral("userRow")));
        // A user search sends the keyword as "user", where a content search sends it as "text".
        QCOMPARE(api.lastRequest(userPath).queryValue(QStringLiteral("user")), QStringLiteral("喵友"));
        QList<QQuickItem *> letters;
        // Letters that are not shown are skipped, so the check below proves that at least one
        // avatar on view has its letter.
        for (QQuickItem *letter : app.items(QStringLiteral("avatarLetter"))) {
            if (app.isShown(letter))
                letters.append(letter);
        }
        QVERIFY(!letters.isEmpty());
        // The user without a name gets the letter U, and the missing bio reads 暂无简介.
        QVERIFY(app.itemWithText(QStringLiteral("U")));
        QVERIFY(app.itemWithText(QStringLiteral("暂无简介")));
        QVERIFY(app.itemWithText(QStringLiteral("第 2 位喵友的简介")));
        // Three of twenty: the last page.
        QVERIFY(app.waitForText(QStringLiteral("已经到底了")));
        shoot(QStringLiteral("search_users"));

        QVERIFY(app.tap(app.itemWithText(QStringLiteral("喵友2"))));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("UserProfilePage"); }));
        // 喵友2 is the second row, so its id is firstId + 1 = 2.
        QCOMPARE(app.topPageArguments().value(QStringLiteral("userId")).toLongLong(), 2);
    }

    // A member whose id needs more than 32 bits, or more than a JS number holds: the row opens that member's
    // profile, which asks for that member.
    void aWideUserIdOpensTheirProfile_data() { KelvuTest::wideIdRows(); }
    // Follows one id from the JSON reply through the row and the page argument to the profile's
    // own request. As a JS number 9007199254740993 would turn into 9007199254740992, and the wrong
    // profile would open.
    void aWideUserIdOpensTheirProfile()
    {
        QFETCH(qint64, id);
        auto &api = KelvuTest::api();
        QVERIFY(openSearch());
        QVERIFY(app.tap(chip(QStringLiteral("searchType"), QStringLiteral("用户"))));
        // One user with the tested id. As the id is not 1, the name is 喵友 and the id, which is the
        // text tapped below.
        api.enqueueReply(userPath, usersReply(1, id, 1));
        QVERIFY(typeAndSubmit(QStringLiteral("喵友")));
        const QString name = QStringLiteral("喵友%1").arg(id);
        QVERIFY(app.waitForText(name));
        QVERIFY(app.tap(app.itemWithText(name)));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("UserProfilePage"); }));
        QCOMPARE(app.topPageArguments().value(QStringLiteral("userId")).toLongLong(), id);
        // The profile may send its request after the page is on top, so this is polled. Comparing
        // the id as text shows each digit as it was sent.
        QVERIFY(app.waitFor([&] {
            return api.lastRequest(QStringLiteral("/v1/user/get_user")).queryValue(QStringLiteral("id"))
                   == QString::number(id);
        }));
    }

    // The page closed while its search runs: the reply still lands in the controller, and the page opened
    // again starts from its first selection with those results.
    void resultsOutliveThePage()
    {
        auto &api = KelvuTest::api();
        QVERIFY(openSearch());
        QVERIFY(app.tap(chip(QStringLiteral("searchType"), QStringLiteral("视频"))));
        // Held before the submit, or the reply could arrive while the page is still open.
        api.holdReplies(resourcePath);
        QVERIFY(typeAndSubmit(QStringLiteral("弹幕")));
        QVERIFY(api.waitForRequests(resourcePath, 1));
        Navigator::instance()->pop();
        QVERIFY(app.waitForTransitions());
        // Runs the deletions posted with deleteLater() now, so that a page deleted that way is
        // gone before its reply is let through.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        api.releaseAllHeld(resourcePath);
        api.stopHolding(resourcePath);
        // Loading that has ended would also fit a reply that was dropped, so the items have to be
        // there as well.
        QVERIFY(app.waitFor([&] { return !app.controller().searchLoading() && !app.controller().searchItems().isEmpty(); }));
        QVERIFY(openSearch());
        // The type is back at -1 although 视频 was chosen before: the selection belongs to the page,
        // the results to the controller.
        QCOMPARE(search()->type(), -1);
        QVERIFY(!search()->panelExpanded());
        QCOMPARE(app.item(QStringLiteral("searchField"))->property("text").toString(), QString());
        // No keyword was entered on this page, so the cards come from what the controller kept.
        QVERIFY(app.waitForItem(QStringLiteral("contentCard")));
    }

    // A full page says more follow; a failed next page is a retry button with the error's text.
    // A first page that failed shows its error in place of the results with "重试", which searches again.
    void aFailedSearchOffersARetry_data()
    {
        // The last column is the query parameter that carries the keyword, "text" for content and
        // "user" for users.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("query");
        QTest::newRow("content") << "综合" << resourcePath << "searchGrid" << "contentCard" << "弹幕" << "text";
        QTest::newRow("users") << "用户" << userPath << "userResults" << "userRow" << "林" << "user";
    }
    void aFailedSearchOffersARetry()
    {
        QFETCH(QString, type);
        QFETCH(QString, path);
        QFETCH(QString, list);
        QFETCH(QString, result);
        QFETCH(QString, keyword);
        QFETCH(QString, query);
        auto &api = KelvuTest::api();
        QVERIFY(openSearch());
        QVERIFY(app.tap(chip(QStringLiteral("searchType"), type)));
        // One failure is queued, so the retry gets the demo service's own answer and can succeed.
        api.enqueueReply(path, FakeReply::failure(500, QStringLiteral("搜索服务繁忙")));
        QVERIFY(typeAndSubmit(keyword));
        QVERIFY(api.waitForRequests(path, 1));
        QVERIFY(app.waitForText(QStringLiteral("搜索服务繁忙")));
        QQuickItem *retry = nullptr;
        // A retry button may exist in more than one list, so it has to lie in the one tested and
        // be shown.
        QVERIFY(app.waitFor([&] {
            for (QQuickItem *candidate : app.items(QStringLiteral("messageRetry"))) {
                if (app.item(list)->isAncestorOf(candidate) && app.isShown(candidate))
                    retry = candidate;
            }
            return retry != nullptr;
        }));
        // The suffix gives each data row its own picture instead of one replacing the other.
        shoot(QStringLiteral("search_failed_") + (path == userPath ? QStringLiteral("users") : QStringLiteral("content")));
        QVERIFY(app.accessiblePress(retry));
        QVERIFY(api.waitForRequests(path, 2));
        // The keyword was not typed again: the retry repeats the search that failed.
        QCOMPARE(api.lastRequest(path).queryValue(query), keyword);
        QVERIFY(app.waitFor([&] {
            const QList<QQuickItem *> found = app.items(result);
            return std::any_of(found.cbegin(), found.cend(), [&](QQuickItem *item) {
                return app.item(list)->isAncestorOf(item) && app.isShown(item);
            });
        }));
    }

    void theUserFooterAsksForMoreAndRetries()
    {
        auto &api = KelvuTest::api();
        QVERIFY(openSearch());
        QVERIFY(app.tap(chip(QStringLiteral("searchType"), QStringLiteral("用户"))));
        // Twenty rows make a full page, so the footer offers more. Their ids are 100 to 119.
        api.enqueueReply(userPath, usersReply(20, 100));
        // Held so that the first request is counted before its rows can appear.
        api.holdReplies(userPath);
        QVERIFY(typeAndSubmit(QStringLiteral("喵友")));
        QVERIFY(api.waitForRequests(userPath, 1));
        api.releaseAllHeld(userPath);
        api.stopHolding(userPath);
        QVERIFY(app.waitForItem(QStringLiteral("userRow")));
        // Below the rows, out of view until scrolled to.
        QQuickItem *more = nullptr;
        // isVisible() stays true for an item scrolled out of view, which is why it is used here
        // and not isShown().
        for (QQuickItem *candidate : app.items(QStringLiteral("footerMoreText"))) {
            if (candidate->isVisible())
                more = candidate;
        }
        QVERIFY(more);
        QCOMPARE(more->property("text").toString(), QStringLiteral("继续下滑加载"));
        // Queued before the scroll, because reaching the end is what sends the request for page 2.
        api.enqueueReply(userPath, FakeReply::failure(500, QStringLiteral("用户服务繁忙")));
        QQuickItem *list = nullptr;
        for (QQuickItem *candidate : app.items(QStringLiteral("pagedList"))) {
            if (app.isShown(candidate))
                list = candidate;
        }
        QVERIFY(list);
        QVERIFY(app.scrollToEnd(list));
        QVERIFY(api.waitForRequests(userPath, 2));
        QCOMPARE(api.lastRequest(userPath).queryValue(QStringLiteral("page")), QStringLiteral("2"));
        QVERIFY(app.waitForText(QStringLiteral("用户服务繁忙，点击重试")));
        // Scrolling with the error standing asks nothing.
        QVERIFY(app.drag(list, QPointF(0, -200)));
        // A list still moving could ask for more after the count was read, so the motion has to
        // end first.
        QVERIFY(app.waitFor([&] { return !list->property("moving").toBool(); }));
        QCOMPARE(api.requestCount(userPath), 2);
        // Ids 200 to 219 share none with the first page, so no row could be taken for a duplicate.
        api.enqueueReply(userPath, usersReply(20, 200));
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("用户服务繁忙，点击重试"))));
        QVERIFY(api.waitForRequests(userPath, 3));
        // 20 + 20 = 40: the failed request added no rows and the first page was kept.
        QVERIFY(app.waitFor([&] { return app.controller().userSearchItems().size() == 40; }));
    }
};

// A class with Q_OBJECT in a .cpp file has its meta-object code in the .moc file included below;
// without that include the program does not link.
KELVU_GUI_TEST_MAIN(TestSearchView)
#include "tst_search_view.moc"
