/*
 * Runs the timeline tab with its whole-timeline, latest and following sub-tabs in the real app
 * window and checks requests, cards and notices. Two fake services stand behind it: the feeds come
 * from KelvuTest::api(), the latest list and its marks from KelvuTest::latest(). Replies are built
 * from Post records or plain JSON, put on the matching service, and fetched by switching the
 * sub-tab or refreshing the list. The app and its sub-tab are shared by the cases, so showTimeline
 * and showLatest first bring them to a known state. They also wait for loads to end, because a
 * running one could take the next queued reply.
 */
#include "app/shell/home_shell_state.h"
#include "features/timeline/timeline_text.h"
#include "features/timeline/timeline_page_state.h"
#include "core/navigation/navigator.h"
#include "fake_service/fake_service.h"
#include "fake_service/routes/latest_routes.h"
#include "support/await_task.h"
#include "support/page_fixture.h"
#include "support/test_main.h"
#include "support/wide_ids.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace {

const QString allPath = QStringLiteral("/v1/feeds/new_reply_list");
const QString followingPath = QStringLiteral("/v1/feeds/list");
// The feed and mark paths of the latest list belong to KelvuTest::latest(), the other three to
// KelvuTest::api(). Counting on the wrong service finds no request, so a path and its service have
// to be passed to refresh as a pair.
const QString latestPath = QString::fromLatin1(LatestRoutes::feedPath);
const QString markPath = QString::fromLatin1(LatestRoutes::markPath);
const QString profilePath = QStringLiteral("/v1/user/get_user");

// Six short lines with explicit breaks, each narrower than the 420 wide probe card, so the line
// count is 6 uncut and 4 when cut.
const QString longText = QStringLiteral(
    "第一行：周末去了趟海边，风很大。\n第二行：拍了很多照片。\n第三行：回来的路上堵车了。\n第四行：晚饭吃了烧烤。\n"
    "第五行：明天还要上班。\n第六行：先睡了，晚安。");

// The cases fill this by position, as in {30011, text, 10016, name, resource, true}, so a field
// added or moved ahead of autoSync changes the meaning of those lists. Fields left out keep the
// defaults, which give a plain post by member 10002.
struct Post
{
    qint64 id = 0;
    QString text;
    // std::nullopt makes a post without an author: postJson then leaves the id out of the user
    // object instead of writing a null.
    std::optional<qint64> authorId = 10002;
    QString authorName = QStringLiteral("山海经漫游者");
    Json resource; // null for none
    bool autoSync = false;
    QStringList images;
    QString createdAt = QStringLiteral("2024-05-06 14:20:00");
};

Json postJson(const Post &post)
{
    Json user = Json::object();
    if (post.authorId)
        user["id"] = *post.authorId;
    user["name"] = JsonText::toStd(post.authorName);
    Json item = Json::object();
    item["id"] = post.id;
    item["user"] = user;
    item["content"] = JsonText::toStd(post.text);
    item["created_at"] = JsonText::toStd(post.createdAt);
    item["like_status"] = Json{{"like", Json{{"count", 3}, {"is_active", false}}}};
    item["comment_count"] = 1;
    item["view_count"] = 40;
    if (!post.images.isEmpty()) {
        item["images"] = Json::array();
        for (const QString &image : post.images)
            item["images"].push_back(JsonText::toStd(image));
    }
    // An auto-synced post carries its resource in its own fields, while another post nests it
    // under extra. The first branch reads id, type and title straight from the resource, so a Post
    // with autoSync set must bring one.
    if (post.autoSync) {
        item["is_auto_sync"] = 1;
        item["resource_id"] = post.resource.at("id");
        item["resource_type"] = post.resource.at("type");
        item["title"] = post.resource.at("title");
    } else if (!post.resource.is_null()) {
        item["extra"] = Json{{"resource", post.resource}};
    }
    return item;
}

// An empty list still makes a successful reply, which is how cases empty a sub-tab. It serves the
// latest service as well, since both services wrap their items in list.
FakeReply postsReply(const QList<Post> &posts)
{
    Json list = Json::array();
    for (const Post &post : posts)
        list.push_back(postJson(post));
    return FakeReply::envelope(Json{{"list", list}});
}

// The type decides which page a tap opens: in the cases below 1 leads to the video page and 3 to
// another post.
Json resourceJson(qint64 id, int type, const QString &title)
{
    return Json{{"id", id}, {"type", type}, {"title", JsonText::toStd(title)}, {"view_count", 12}, {"like_count", 3}};
}

FakeReply markReply(qint64 count, bool blocked)
{
    return FakeReply::envelope(Json{{"mark_count", count}, {"blocked", blocked}});
}

} // namespace

// The timeline tab on the real root view and controller, against the demo service: which sub-tab loads when,
// the following prompt and the composer, the feed cards and their footers, the latest list's cards, folded
// rows and marks.
class TestTimelineView : public QObject
{
    Q_OBJECT
    PageFixture app;

    TimelinePageState *timeline() const { return qobject_cast<TimelinePageState *>(app.shell()->timelineState()); }
    QQuickItem *segment(const QString &label) const
    {
        for (QQuickItem *tab : app.items(QStringLiteral("timelineTab"))) {
            if (tab->property("text").toString() == label && app.isShown(tab))
                return tab;
        }
        return nullptr;
    }
    // The shown items of that name, top to bottom.
    QList<QQuickItem *> shown(const QString &name) const
    {
        QList<QQuickItem *> found;
        for (QQuickItem *item : app.items(name)) {
            if (app.isShown(item))
                found.append(item);
        }
        // The items are sorted by their top edge in the scene, so the result does not depend on
        // the order app.items returns. That makes at(0) and at(1) the first and second card from
        // the top.
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF(0, 0)).y() < b->mapToScene(QPointF(0, 0)).y();
        });
        return found;
    }
    QQuickItem *shownIn(QQuickItem *owner, const QString &name) const
    {
        // An item counts only if it descends from the owner and is on screen; the owner must not
        // be null. This is how the error or retry of one list is told from an item of the same
        // name elsewhere in the window.
        for (QQuickItem *item : app.items(name)) {
            if (owner->isAncestorOf(item) && app.isShown(item))
                return item;
        }
        return nullptr;
    }
    // The timeline tab on its first sub-tab, which an earlier test may have left elsewhere.
    // A visible item of that name inside the owner, in the window or not.
    QQuickItem *visibleIn(QQuickItem *owner, const QString &name) const
    {
        // Unlike shownIn, this also takes an item that is scrolled out of the window, as isVisible
        // says nothing about the viewport. A null owner gives nullptr, so the result of a failed
        // lookup can be passed on.
        for (QQuickItem *item : app.items(name)) {
            if (owner && owner->isAncestorOf(item) && item->isVisible())
                return item;
        }
        return nullptr;
    }
    bool showTimeline()
    {
        // Opens the tab, goes back to the whole timeline if another sub-tab was left active, and
        // then waits for the load to end. Without that last wait a running load could take the
        // reply that the case queues next.
        if (!app.tap(QStringLiteral("navItem1")) || !app.waitForItem(QStringLiteral("timelineTabs")))
            return false;
        if (timeline()->activeKind() != TimelinePageState::All && !showKind(QStringLiteral("时间线"), TimelinePageState::All))
            return false;
        return app.waitFor([&] { return !app.controller().feedsLoading(); });
    }
    // A tap on the segment, then until the swipe rests there.
    bool showKind(const QString &label, int kind)
    {
        // A tap only starts the swipe. The sub-tab has arrived when the active kind has changed,
        // the view has stopped moving and the position matches the kind's own within 0.001, a
        // tolerance for the fractional value.
        return app.tap(segment(label)) && app.waitFor([&] {
            return timeline()->activeKind() == kind && !app.item(QStringLiteral("timelineSwipe"))->property("moving").toBool()
                   && std::abs(timeline()->position() - TimelinePageState::positionOf(kind)) < 0.001;
        }) && app.waitForTransitions();
    }
    // The list pulled to refresh, until the reload has ended.
    bool refresh(const QString &pull, FakeService &service, const QString &path)
    {
        // The count is read before the refresh, so an earlier request cannot satisfy the wait.
        // Waiting for refreshing to drop as well matters to callers that refresh twice in a row:
        // the second call must find the first one finished.
        const int asked = service.requestCount(path);
        QMetaObject::invokeMethod(app.item(pull), "refresh");
        return service.waitForRequests(path, asked + 1)
               && app.waitFor([&] { return !app.item(pull)->property("refreshing").toBool(); });
    }
    bool refreshAll() { return refresh(QStringLiteral("allPull"), KelvuTest::api(), allPath); }
    // The latest sub-tab loaded, its list at the top (a kept list stays where an earlier test left it).
    bool showLatest()
    {
        // The conditions stop at the first failure. A latest list that stays empty counts as a
        // failure too, since first() below needs an item.
        if (!showTimeline() || !showKind(QStringLiteral("最新"), TimelinePageState::Latest)
            || !app.waitFor([&] { return !app.controller().latestLoading() && !app.controller().latestItems().isEmpty(); }))
            return false;
        QQuickItem *list = shownIn(app.item(QStringLiteral("latestList")), QStringLiteral("pagedList"));
        if (!list)
            return false;
        // A ListView may place its first row at a contentY other than 0, so the top is originY.
        // The wait that follows gives the list time to create the top card again.
        list->setProperty("contentY", list->property("originY"));
        const QString first = TimelineText::latestHeadline(app.controller().latestItems().first());
        return app.waitFor([&] { return latestCardWith(first) != nullptr; }) && app.waitForTransitions();
    }
    QQuickItem *latestCardWith(const QString &headline) const
    {
        // A latest item is drawn either as a card or as a folded row, and folding renames the
        // object, so both names are searched. The headline property identifies the item in both
        // forms.
        for (QQuickItem *card : app.items(QStringLiteral("latestItemCard")) + app.items(QStringLiteral("latestFoldedRow"))) {
            if (app.isShown(card) && card->property("headline").toString() == headline)
                return card;
        }
        return nullptr;
    }
    // The latest list positioned with the item's card at its top.
    QQuickItem *scrollToLatest(const QString &headline)
    {
        QQuickItem *list = shownIn(app.item(QStringLiteral("latestList")), QStringLiteral("pagedList"));
        const QList<LatestKelvuItem> &items = app.controller().latestItems();
        // The loop ends at the first match, because index is then no longer below 0: with the
        // headline at position 3, index goes -1, -1, -1, 3. No match leaves -1 and gives nullptr.
        int index = -1;
        for (int i = 0; i < items.size() && index < 0; ++i)
            index = TimelineText::latestHeadline(items.at(i)) == headline ? i : -1;
        if (!list || index < 0)
            return nullptr;
        // A ListView creates only the rows near its viewport, so an item further down has no card
        // until the view is moved there. Mode 0 is ListView.Beginning, which puts the row at the
        // top.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0));
        app.waitFor([&] { return latestCardWith(headline) != nullptr; });
        return app.waitForTransitions() ? latestCardWith(headline) : nullptr;
    }
    // The mark menu's entry, chosen, up to the dialog it opens (or the login sheet).
    bool chooseMarkEntry(QQuickItem *card, const QString &entry)
    {
        // The entry's text is checked before the tap because markEntry is found by its object
        // name, which does not say whether it offers to mark or to withdraw. What the tap opens is
        // left for the caller to wait for.
        return app.longPress(card) && app.waitFor([&] { return app.topPageName() == QStringLiteral("LatestMarkSheet"); })
               && app.waitForText(entry) && app.tap(QStringLiteral("markEntry"));
    }
    bool tapText(const QString &text) { return app.waitForText(text) && app.tap(app.itemWithText(text)); }
    void shoot(const QString &name)
    {
        // The pointer goes to the right edge first, so that the place of the last tap is not drawn
        // as hovered. A failed check in here leaves only shoot: the case goes on, though it is
        // recorded as failed.
        QTest::mouseMove(&app.window(), QPoint(app.window().width() - 2, app.window().height() / 2));
        QVERIFY(app.waitForTransitions());
        // The images in view have loaded or failed.
        QVERIFY(app.waitFor([&] {
            for (const char *image : {"avatarImage", "feedThumbnailImage", "resourceCover", "latestCover"}) {
                for (QQuickItem *item : app.items(QString::fromLatin1(image))) {
                    // Status 2 is Image.Loading. Ready, failed and empty images have other values
                    // and do not hold up the picture.
                    if (app.isShown(item) && item->property("status").toInt() == 2)
                        return false;
                }
            }
            return true;
        }));
        QVERIFY(app.screenshot(name));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    // Qt Test runs this before each case. The latest service gets its routes installed anew,
    // because cases put replies of their own on it.
    void init() { installLatestRoutes(KelvuTest::latest()); }
    void cleanup() { app.finishTest(); }

    // Before anything else: the start loaded the whole timeline and nothing of the other two sub-tabs.
    void theFirstStartLoadsOnlyTheWholeTimeline()
    {
        // Qt Test runs the slots in the order of their declaration, and this one has to stay
        // first: its zero counts hold only while no case has opened another sub-tab.
        QVERIFY(KelvuTest::api().waitForRequests(allPath, 1));
        QCOMPARE(KelvuTest::api().requestCount(followingPath), 0);
        QCOMPARE(KelvuTest::latest().requestCount(latestPath), 0);
        QCOMPARE(timeline()->activeKind(), int(TimelinePageState::All));
        QVERIFY(showTimeline());
        QVERIFY(app.waitFor([&] { return !shown(QStringLiteral("timelineFeedCard")).isEmpty(); }));
        QCOMPARE(KelvuTest::api().requestCount(allPath), 1);

        // For the screenshot: posts of the last days, one with a resource and one with images.
        const QString base = KelvuTest::api().baseUrl().toString();
        Post video{30101, QStringLiteral("这条视频拍得太好了，推荐给大家！"), 10012, QStringLiteral("追风少年"),
                   resourceJson(29001, 1, QStringLiteral("外滩夜景延时摄影"))};
        video.createdAt = QStringLiteral("2024-05-06 14:48:00");
        Post photos{30102, QStringLiteral("冬天第一场雪，楼下的小朋友已经在堆雪人了。"), 10019, QStringLiteral("纸飞机"), Json()};
        photos.images = {base + QStringLiteral("/static/feed/20011-1.jpg"), base + QStringLiteral("/static/feed/20009-2.jpg")};
        photos.createdAt = QStringLiteral("2024-05-06 09:12:00");
        Post plain{30103, QStringLiteral("今天的风很温柔。"), 10020, QStringLiteral("听风者"), Json()};
        plain.createdAt = QStringLiteral("2024-05-03 17:45:00");
        KelvuTest::api().enqueueReply(allPath, postsReply({video, photos, plain}));
        QVERIFY(refreshAll());
        // The expected ages go with a clock at 15:00 on 2024-05-06: 14:48 is 12 minutes back,
        // 09:12 is 5 hours 48 minutes and reads as 5 hours, 17:45 on the 3rd is 2 days 21 hours 15
        // minutes and reads as 2 days.
        QVERIFY(app.waitForText(QStringLiteral("12 分钟前")));
        QVERIFY(app.itemWithText(QStringLiteral("5 小时前")));
        QVERIFY(app.itemWithText(QStringLiteral("2 天前")));
        shoot(QStringLiteral("timeline_all"));
    }

    // 时间线 → 最新 → 时间线 reloads each once; the active segment tapped again, nothing; a swipe counts too.
    void aSettledChangeReloadsThatSubTab()
    {
        auto &api = KelvuTest::api();
        QVERIFY(showTimeline());
        QVERIFY(showKind(QStringLiteral("最新"), TimelinePageState::Latest));
        QVERIFY(KelvuTest::latest().waitForRequests(latestPath, 1));
        QCOMPARE(api.requestCount(allPath), 0);
        QVERIFY(showKind(QStringLiteral("时间线"), TimelinePageState::All));
        QVERIFY(api.waitForRequests(allPath, 1));
        QVERIFY(app.tap(segment(QStringLiteral("时间线"))));
        QVERIFY(app.settle());
        // Checked after settle, so that a request caused by tapping the active segment would have
        // been counted. Leaving a sub-tab loads nothing either; the one arrived at asks.
        QCOMPARE(api.requestCount(allPath), 1);
        QCOMPARE(KelvuTest::latest().requestCount(latestPath), 1);
        QCOMPARE(api.requestCount(followingPath), 0);

        // A swipe to the left lands on 最新, which loads once more.
        QVERIFY(app.drag(app.item(QStringLiteral("timelineSwipe")), QPointF(-500, 0), 8));
        QVERIFY(app.waitFor([&] { return timeline()->activeKind() == TimelinePageState::Latest; }));
        QVERIFY(KelvuTest::latest().waitForRequests(latestPath, 2));
        QCOMPARE(api.requestCount(allPath), 1);
    }

    void theFollowingSubTabAsksToSignIn()
    {
        auto &api = KelvuTest::api();
        QVERIFY(showTimeline());
        QVERIFY(showKind(QStringLiteral("关注"), TimelinePageState::Following));
        QVERIFY(app.waitForText(QStringLiteral("登录后查看关注动态")));
        QVERIFY(app.itemWithText(QStringLiteral("先去时间线发现感兴趣的创作者吧。")));
        QVERIFY(app.controller().followingFeeds().isEmpty());
        QVERIFY(!app.controller().followingHasMore());
        shoot(QStringLiteral("timeline_following_signed_out"));

        // Closed without signing in: nothing loads.
        QVERIFY(app.tap(QStringLiteral("promptButton")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("LoginSheet"); }));
        QCOMPARE(app.topPageArguments().value(QStringLiteral("controller")).value<QObject *>(), &app.controller());
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName().isEmpty(); }));
        QVERIFY(app.settle());
        QCOMPARE(api.requestCount(followingPath), 0);

        // Signed in while the sheet shows: the list loads when it closes.
        QVERIFY(app.tap(QStringLiteral("promptButton")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("LoginSheet"); }));
        QVERIFY(app.signIn());
        // The sign-in alone sends nothing for this list; the request follows the closing of the
        // sheet. That is why the case signs in while the sheet is still open.
        QCOMPARE(api.requestCount(followingPath), 0);
        app.key(Qt::Key_Escape);
        QVERIFY(api.waitForRequests(followingPath, 1));
        QVERIFY(app.waitFor([&] { return !shown(QStringLiteral("timelineFeedCard")).isEmpty(); }));
        QVERIFY(!app.item(QStringLiteral("followingPrompt"))->isVisible());
    }

    void composingNeedsAMemberAndAPublishedPostRefreshes()
    {
        auto &api = KelvuTest::api();
        QVERIFY(showTimeline());
        QVERIFY(app.tap(QStringLiteral("composeButton")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("LoginSheet"); }));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName().isEmpty(); }));
        QCOMPARE(Navigator::instance()->depth(), 1);

        QVERIFY(app.signIn());
        // Read just before composing, so the checks below compare against it: unchanged after a
        // pop without a result, one more after pop(true). The value handed to pop is what tells
        // the tab that something was published.
        const int asked = api.requestCount(allPath);
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("composeButton"))), QStringLiteral("发布动态"));
        QVERIFY(app.accessiblePress(QStringLiteral("composeButton")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("FeedComposePage"); }));
        // Closed with nothing: no refresh.
        Navigator::instance()->pop();
        QVERIFY(app.settle());
        QCOMPARE(api.requestCount(allPath), asked);
        // Published: the active list loads again.
        QVERIFY(app.tap(QStringLiteral("composeButton")));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("FeedComposePage"); }));
        Navigator::instance()->pop(true);
        QVERIFY(api.waitForRequests(allPath, asked + 1));
    }

    // With posts held a failure stands in the footer; without any, it is the whole content.
    void aFailureIsTheFooterOrTheWholeList()
    {
        auto &api = KelvuTest::api();
        QVERIFY(showTimeline());
        // One queued failure meets the refresh while the posts loaded by showTimeline are still
        // held, so the cards stay and the error goes to the footer.
        api.enqueueReply(allPath, FakeReply::failure(500, QStringLiteral("动态服务繁忙")));
        QVERIFY(refreshAll());
        QVERIFY(!shown(QStringLiteral("timelineFeedCard")).isEmpty());
        // At the end of the list; scrolling there would ask for the next page at once.
        QQuickItem *retry = nullptr;
        for (QQuickItem *item : app.items(QStringLiteral("footerRetry"))) {
            if (app.item(QStringLiteral("allFeedList"))->isAncestorOf(item))
                retry = item;
        }
        QVERIFY(retry && retry->isVisible());
        QCOMPARE(retry->property("text").toString(), QStringLiteral("加载更多失败：动态服务繁忙，点击重试"));

        // An empty success drops the posts first; only then does the next failure find nothing
        // held and take the place of the list.
        api.enqueueReply(allPath, postsReply({}));
        QVERIFY(refreshAll());
        QVERIFY(app.waitForText(QStringLiteral("时间线暂时没有可展示的动态")));
        api.enqueueReply(allPath, FakeReply::failure(500, QStringLiteral("动态服务繁忙")));
        QVERIFY(refreshAll());
        QVERIFY(app.waitForText(QStringLiteral("动态服务繁忙")));
        QVERIFY(!app.itemWithText(QStringLiteral("加载更多失败：动态服务繁忙，点击重试")));
    }

    // A first page that fails with nothing held shows its error in the list's place with 重试, which asks for
    // that page again.
    void aFailedFirstPageOffersRetry_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("pull");
        const auto row = [](const char *label, int kind, const char *list, const char *pull) {
            QTest::newRow(label) << kind << QString::fromLatin1(list) << QString::fromLatin1(pull);
        };
        // The label is more than a row name: the case reads it back with currentDataTag and taps
        // the segment with that text, so it must match the tab's label exactly.
        row("时间线", TimelinePageState::All, "allFeedList", "allPull");
        row("最新", TimelinePageState::Latest, "latestList", "latestPull");
        row("关注", TimelinePageState::Following, "followingFeedList", "followingPull");
    }
    void aFailedFirstPageOffersRetry()
    {
        QFETCH(int, kind);
        QFETCH(QString, list);
        QFETCH(QString, pull);
        const bool latest = kind == TimelinePageState::Latest;
        FakeService &service = latest ? KelvuTest::latest() : KelvuTest::api();
        const QString path = kind == TimelinePageState::All ? allPath : latest ? latestPath : followingPath;
        if (kind == TimelinePageState::Following)
            QVERIFY(app.signIn());
        QVERIFY(showTimeline());
        if (kind != TimelinePageState::All) {
            QVERIFY(showKind(QString::fromUtf8(QTest::currentDataTag()), kind));
            // Switching the sub-tab started a load of its own. It has to end before the two
            // replies are queued, or it would take the empty one and the refreshes would be out of
            // step.
            QVERIFY(app.waitFor([&] { return !app.controller().latestLoading() && !app.controller().followingLoading(); }));
        }
        // Emptied, then failed.
        service.enqueueReply(path, postsReply({}));
        service.enqueueReply(path, FakeReply::failure(500, QStringLiteral("动态服务繁忙")));
        QVERIFY(refresh(pull, service, path));
        QVERIFY(refresh(pull, service, path));

        QQuickItem *owner = app.item(list);
        QQuickItem *error = shownIn(owner, QStringLiteral("listError"));
        QVERIFY(error);
        QCOMPARE(error->property("text").toString(), QStringLiteral("动态服务繁忙"));
        QQuickItem *retry = shownIn(owner, QStringLiteral("messageRetry"));
        QVERIFY(retry);
        QCOMPARE(app.accessibleName(retry), QStringLiteral("重试"));
        const int asked = service.requestCount(path);
        QVERIFY(app.accessiblePress(retry));
        // Both queued replies are used up by now, so the retry gets the service's ordinary answer
        // and the error disappears.
        QVERIFY(service.waitForRequests(path, asked + 1));
        QVERIFY(app.waitFor([&] { return !shownIn(owner, QStringLiteral("listError")); }));
    }

    // A body without runs is cut at 4 lines only beside a resource. No reply gives such a post and a text
    // both, so the cards are built from records.
    void aLongPostIsCutOnlyWithAResource()
    {
        // The probe is built in the app's own engine, so the Kelvu import resolves as it does in
        // the app. The URL only names the inline source.
        QQmlComponent component(app.window().engine());
        component.setData("import Kelvu\nTimelineFeedCard { width: 420 }", QUrl(QStringLiteral("qrc:/card_probe.qml")));
        TimelineFeed::Fields fields;
        fields.id = 30001;
        fields.authorName = QStringLiteral("甲");
        fields.text = longText;
        ContentPreview::Fields resource;
        resource.id = 29001;
        resource.type = 1;
        resource.title = QStringLiteral("外滩夜景");
        // Builds a fresh card per call and returns its line count after layout, or -1 when the
        // card or its text is missing, which neither comparison below accepts. fields is captured
        // by reference, so the resource set here stays after the call.
        const auto lines = [&](bool withResource) {
            fields.resource = withResource ? std::optional(ContentPreview(resource)) : std::nullopt;
            std::unique_ptr<QObject> card(component.create());
            if (!card)
                return -1;
            // setParentItem places the card in the scene so that it is laid out, but does not pass
            // ownership; the unique_ptr deletes it when the lambda returns.
            qobject_cast<QQuickItem *>(card.get())->setParentItem(app.rootView());
            card->setProperty("feed", QVariant::fromValue(TimelineFeed(fields)));
            QQuickItem *text = card->findChild<QQuickItem *>(QStringLiteral("feedText"));
            if (!text)
                return -1;
            // Laid out at the card's width before counting.
            app.waitFor([&] { return text->width() > 0 && text->property("lineCount").toInt() > 1; });
            return text->property("lineCount").toInt();
        };
        QCOMPARE(lines(true), 4);
        QCOMPARE(lines(false), 6);

        // A post with runs draws them, with the mention and the address as the runs make them, never cut.
        fields.spans = {CommentSpan::mention(QStringLiteral("7"), QStringLiteral("乙")),
                        CommentSpan::plain(QStringLiteral(" 看 https://example.com/a <b>x</b>"))};
        // The last call of lines left the resource out. It is put back so that the card meets the
        // condition for cutting, and the runs still have to be drawn in place of the plain text.
        fields.resource = std::optional(ContentPreview(resource));
        std::unique_ptr<QObject> card(component.create());
        QVERIFY(card);
        qobject_cast<QQuickItem *>(card.get())->setParentItem(app.rootView());
        card->setProperty("feed", QVariant::fromValue(TimelineFeed(fields)));
        QQuickItem *spans = card->findChild<QQuickItem *>(QStringLiteral("feedSpans"));
        QVERIFY(spans && spans->isVisible());
        QVERIFY(!card->findChild<QQuickItem *>(QStringLiteral("feedText"))->isVisible());
        // The first link is numbered #0. The b tag typed into the plain run has to come out
        // escaped, so that it is shown as text and does not act as formatting.
        const QString styled = spans->property("text").toString();
        QVERIFY2(styled.contains(QStringLiteral("@乙")) && styled.contains(QStringLiteral("<a href=\"#0\">"))
                     && styled.contains(QStringLiteral("https://example.com/a"))
                     && styled.contains(QStringLiteral("&lt;b&gt;")),
                 qPrintable(styled));
    }

    void cardTapsOpenThePostOrWhatItStandsFor()
    {
        auto &api = KelvuTest::api();
        QVERIFY(showTimeline());
        // Two posts that differ in what a tap means: the first is auto-synced and stands for its
        // video 29003, the second is a forward without author id or name, used again below for the
        // fallbacks of avatar and name.
        api.enqueueReply(allPath,
                         postsReply({{30011, QStringLiteral("自动同步的视频"), 10016, QStringLiteral("番茄炒蛋"),
                                      resourceJson(29003, 1, QStringLiteral("十分钟学会番茄炒蛋")), true},
                                     {30012, QStringLiteral("转发一条动态"), std::nullopt, QString(),
                                      resourceJson(20001, 3, QStringLiteral("晚霞"))}}));
        QVERIFY(refreshAll());
        QVERIFY(app.waitFor([&] { return shown(QStringLiteral("timelineFeedCard")).size() == 2; }));
        QList<QQuickItem *> cards = shown(QStringLiteral("timelineFeedCard"));

        QVERIFY(app.tap(cards.at(0)));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("VideoDetailPage"); }));
        const ContentPreview opened = app.topPageArguments().value(QStringLiteral("preview")).value<ContentPreview>();
        QCOMPARE(opened.id(), 29003);
        QCOMPARE(opened.type(), 1);
        Navigator::instance()->pop();
        QVERIFY(app.waitForTransitions());

        // Not auto-synced: the card opens the post, its resource of type 3 the post it forwards.
        cards = shown(QStringLiteral("timelineFeedCard"));
        // The author line belongs to the post, so it opens 30012, while the nested resource card
        // opens the forwarded post 20001. The cards are collected again after the return because
        // the list may have rebuilt them.
        QVERIFY(app.tap(shownIn(cards.at(1), QStringLiteral("feedAuthor"))));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("FeedDetailPage"); }));
        QCOMPARE(app.topPageArguments().value(QStringLiteral("feedId")).toLongLong(), 30012);
        Navigator::instance()->pop();
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.tap(shownIn(shown(QStringLiteral("timelineFeedCard")).at(1), QStringLiteral("timelineResourceCard"))));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("FeedDetailPage"); }));
        QCOMPARE(app.topPageArguments().value(QStringLiteral("feedId")).toLongLong(), 20001);
        Navigator::instance()->pop();
        QVERIFY(app.waitForTransitions());

        // An avatar without an author opens no profile; "K" and "Kelvu 用户" stand for the name.
        QQuickItem *anonymous = shown(QStringLiteral("timelineFeedCard")).at(1);
        QQuickItem *avatar = shownIn(anonymous, QStringLiteral("feedAvatar"));
        QVERIFY(!avatar->isEnabled());
        // A click on it reaches the card beneath: the post opens, no profile.
        QTest::mouseClick(&app.window(), Qt::LeftButton, {}, avatar->mapToScene(QPointF(20, 20)).toPoint());
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("FeedDetailPage"); }));
        Navigator::instance()->pop();
        QVERIFY(app.waitForTransitions());
        QCOMPARE(shownIn(anonymous, QStringLiteral("avatarLetter"))->property("text").toString(), QStringLiteral("K"));
        QCOMPARE(shownIn(anonymous, QStringLiteral("feedAuthor"))->property("text").toString(), QStringLiteral("Kelvu 用户"));
        QVERIFY(app.tap(shownIn(shown(QStringLiteral("timelineFeedCard")).at(0), QStringLiteral("feedAvatar"))));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("UserProfilePage"); }));
        QCOMPARE(app.topPageArguments().value(QStringLiteral("userId")).toLongLong(), 10016);
    }

    // An author whose id needs more than 32 bits: the avatar of a feed card and of a latest card opens that
    // member's profile, and the profile asks for that member.
    void wideAuthorIdsOpenTheirProfiles_data() { KelvuTest::wideIdRows(); }
    void wideAuthorIdsOpenTheirProfiles()
    {
        QFETCH(qint64, id);
        // Follows the id through three stations: the page's argument, the uid of the page's state
        // and the id in the profile request. A conversion to 32 bits at one of them would show
        // there, as 4294967297 would turn into 1. The request may come after the page has opened,
        // so it is waited for.
        const auto openedProfileOf = [&](qint64 member) {
            if (!app.waitFor([&] { return app.topPageName() == QStringLiteral("UserProfilePage"); }))
                return false;
            QObject *page = Navigator::instance()->topPage();
            QObject *profile = page ? page->findChild<QObject *>(QStringLiteral("userProfileState")) : nullptr;
            return app.topPageArguments().value(QStringLiteral("userId")).toLongLong() == member && profile
                   && profile->property("uid").toLongLong() == member
                   && app.waitFor([&] {
                          return KelvuTest::api().lastRequest(profilePath).queryValue(QStringLiteral("id"))
                                 == QString::number(member);
                      });
        };

        QVERIFY(showTimeline());
        KelvuTest::api().enqueueReply(allPath, postsReply({{30021, QStringLiteral("远方来信"), id, QStringLiteral("远方的朋友")}}));
        QVERIFY(refreshAll());
        QVERIFY(app.waitFor([&] { return shown(QStringLiteral("timelineFeedCard")).size() == 1; }));
        QVERIFY(app.tap(shownIn(shown(QStringLiteral("timelineFeedCard")).at(0), QStringLiteral("feedAvatar"))));
        QVERIFY(openedProfileOf(id));
        Navigator::instance()->pop();
        QVERIFY(app.waitForTransitions());

        Json item{{"id", 4901}, {"type", "video"}, {"title", "远方的视频"}, {"created_at", "2024-05-06 14:20:00"},
                  {"user", {{"id", id}, {"name", "远方的朋友"}}}};
        // Set as a standing reply, not a queued one, so it also holds if reaching the sub-tab
        // loads the list more than once.
        KelvuTest::latest().setReply(latestPath, FakeReply::envelope(Json{{"list", Json::array({item})}}));
        QVERIFY(showLatest());
        QVERIFY(app.tap(shownIn(latestCardWith(QStringLiteral("远方的视频")), QStringLiteral("latestAvatar"))));
        QVERIFY(openedProfileOf(id));
    }

    // A thumbnail opens the viewer over the post's sound addresses; a refused one does nothing.
    void thumbnailsOpenTheViewer()
    {
        auto &api = KelvuTest::api();
        QVERIFY(showTimeline());
        const QString first = api.baseUrl().toString() + QStringLiteral("/static/feed/20009-1.jpg");
        const QString second = api.baseUrl().toString() + QStringLiteral("/static/feed/20009-2.jpg");
        Post post{30021, QStringLiteral("三张图"), 10002, QStringLiteral("甲"), Json()};
        // With the refused address in the middle the indexes drift apart: the last thumbnail is 2
        // in the post, which the heroTag keeps, but 1 in the viewer's list of two.
        post.images = {first, QStringLiteral("javascript:alert(1)"), second};
        api.enqueueReply(allPath, postsReply({post}));
        QVERIFY(refreshAll());
        QVERIFY(app.waitFor([&] { return shown(QStringLiteral("feedThumbnail")).size() == 3; }));
        QList<QQuickItem *> thumbnails = shown(QStringLiteral("feedThumbnail"));
        // The thumbnails share a row, so the order by top edge from shown does not separate them.
        // Left to right is the post's order.
        std::sort(thumbnails.begin(), thumbnails.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF(0, 0)).x() < b->mapToScene(QPointF(0, 0)).x();
        });
        QVERIFY(!thumbnails.at(1)->isEnabled());
        QVERIFY(app.waitFor([&] { return app.isShown(shownIn(thumbnails.at(1), QStringLiteral("brokenImage"))); }));
        QVERIFY(app.tap(thumbnails.at(2)));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("ImagePreviewPage"); }));
        const QVariantMap arguments = app.topPageArguments();
        QCOMPARE(arguments.value(QStringLiteral("uri")).toString(), second);
        QCOMPARE(arguments.value(QStringLiteral("title")).toString(), QStringLiteral("动态图片"));
        QCOMPARE(arguments.value(QStringLiteral("heroTag")).toString(), QStringLiteral("feed-image-30021-2-") + second);
        QCOMPARE(arguments.value(QStringLiteral("uris")).toStringList(), (QStringList{first, second}));
        QCOMPARE(arguments.value(QStringLiteral("initialIndex")).toInt(), 1);
    }

    void theSegmentedControlShowsDotsAndTheSelection()
    {
        QQmlComponent component(app.window().engine());
        component.setData("import Kelvu\nTimelineTabs { width: 300; labels: [\"赞\", \"评论\", \"提及\"]; dotted: [1] }",
                          QUrl(QStringLiteral("qrc:/tabs_probe.qml")));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *tabs = qobject_cast<QQuickItem *>(object.get());
        tabs->setParentItem(app.rootView());
        QVERIFY(app.waitForTransitions());
        // The app's own timeline tab uses the same object names, so the search is narrowed to the
        // probe.
        const auto within = [&](const QString &name) {
            QList<QQuickItem *> found;
            for (QQuickItem *item : app.items(name)) {
                if (tabs->isAncestorOf(item))
                    found.append(item);
            }
            return found;
        };
        const QList<QQuickItem *> dots = within(QStringLiteral("timelineTabDot"));
        QCOMPARE(dots.size(), 3);
        QVERIFY(!dots.at(0)->isVisible());
        QVERIFY(dots.at(1)->isVisible());
        QVERIFY(!dots.at(2)->isVisible());
        const QList<QQuickItem *> pills = within(QStringLiteral("timelineTabPill"));
        QCOMPARE(pills.at(0)->opacity(), 1.0);
        QCOMPARE(pills.at(1)->opacity(), 0.0);

        QSignalSpy tapped(tabs, SIGNAL(segmentSelected(int)));
        QVERIFY(app.tap(within(QStringLiteral("timelineTab")).at(2)));
        QCOMPARE(tapped.size(), 1);
        QCOMPARE(tapped.at(0).at(0).toInt(), 2);

        // A value that is none of the segments' highlights none.
        tabs->setProperty("values", QVariantList{5, 6, 7});
        tabs->setProperty("selected", 9);
        for (QQuickItem *pill : within(QStringLiteral("timelineTabPill")))
            QCOMPARE(pill->opacity(), 0.0);
        tabs->setProperty("selected", 6);
        QCOMPARE(within(QStringLiteral("timelineTabPill")).at(1)->opacity(), 1.0);
    }

    // ---- The latest list ----

    void marksFoldTheMembersItems()
    {
        QVERIFY(app.signIn());
        QVERIFY(showLatest());
        app.clock().set(QDateTime::currentMSecsSinceEpoch());
        QQuickItem *flagged = scrollToLatest(QStringLiteral("关于本站弹幕礼仪的一点建议"));
        QVERIFY(flagged);
        QVERIFY(visibleIn(flagged, QStringLiteral("latestFlag")));
        QCOMPARE(visibleIn(flagged, QStringLiteral("latestFlag"))->property("text").toString(),
                 QStringLiteral("已有 1/5 位喵友标记此帖子"));
        shoot(QStringLiteral("timeline_latest_flag_row"));
        QQuickItem *folded = scrollToLatest(QStringLiteral("我的年度动画十佳（长文预警）"));
        QVERIFY(folded);
        QCOMPARE(folded->objectName(), QStringLiteral("latestFoldedRow"));
        QVERIFY(visibleIn(folded, QStringLiteral("latestFoldedText")));
        QCOMPARE(visibleIn(folded, QStringLiteral("latestFoldedText"))->property("text").toString(),
                 QStringLiteral("该帖子已被你折叠（不友好标记，2/5 位喵友已标记）"));
        shoot(QStringLiteral("timeline_latest_folded"));

        // Unfolded by a tap; a long press offers to withdraw the mark.
        QVERIFY(app.tap(folded));
        // The pointer from scrollToLatest stays good: unfolding turns the same item from a row
        // into a card and changes its objectName. The mark itself remains, so the count is still
        // 2.
        QVERIFY(app.waitFor([&] { return visibleIn(folded, QStringLiteral("latestFlag")) != nullptr; }));
        QCOMPARE(folded->objectName(), QStringLiteral("latestItemCard"));
        QCOMPARE(visibleIn(folded, QStringLiteral("latestFlag"))->property("text").toString(),
                 QStringLiteral("我已标记 · 已有 2/5 位喵友标记此帖子"));
        QCOMPARE(app.topPageName(), QString());
        // The list lays its rows out again on a later frame: until then the next card still overlaps the
        // grown one, and a press on the flag would reach that card.
        QVERIFY(app.waitFor([&] {
            const QRectF grown = folded->mapRectToScene(QRectF(0, 0, folded->width(), folded->height()));
            for (QQuickItem *card : app.items(QStringLiteral("latestItemCard")) + app.items(QStringLiteral("latestFoldedRow"))) {
                if (card != folded && app.isShown(card)
                    && card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).intersects(grown))
                    return false;
            }
            return true;
        }));
        // Away from the tap's point: a press there right after the tap would count as its second click.
        QVERIFY(app.longPress(visibleIn(folded, QStringLiteral("latestFlag"))));
        QVERIFY(app.waitForText(QStringLiteral("取消不友好标记")));
        QVERIFY(app.itemWithText(QStringLiteral("取消后该帖子的标记数会减少")));
        shoot(QStringLiteral("timeline_latest_mark_menu"));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName().isEmpty(); }));
        QCOMPARE(KelvuTest::latest().requestCount(markPath), 0);
    }

    void markingSignedOutOnlyOpensTheLoginSheet()
    {
        QVERIFY(showLatest());
        QQuickItem *card = scrollToLatest(QStringLiteral("十分钟看懂本季新番：哪些值得追？"));
        QVERIFY(chooseMarkEntry(card, QStringLiteral("不友好标记")));
        // The entry leads to the login sheet instead of the confirmation. Signing in there does
        // not resume the choice: after the sheet closes no mark is sent and no notice appears.
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("LoginSheet"); }));
        QVERIFY(app.signIn());
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName().isEmpty(); }));
        QVERIFY(app.settle());
        QCOMPARE(KelvuTest::latest().requestCount(markPath), 0);
        QVERIFY(app.notices().isEmpty());
    }

    void markingAsksFirstAndSaysHowItWent()
    {
        auto &latest = KelvuTest::latest();
        QVERIFY(app.signIn());
        QVERIFY(showLatest());
        // The order of the steps matters, as they share this item: cancelling and failing must
        // leave it an unfolded card offering the mark, which the next long press needs, and only
        // the successful mark folds it.
        const QString title = QStringLiteral("十分钟看懂本季新番：哪些值得追？");

        // "取消" sends nothing.
        QVERIFY(chooseMarkEntry(scrollToLatest(title), QStringLiteral("不友好标记")));
        QVERIFY(app.waitForText(QStringLiteral("标记该帖子为不友好内容后，其他喵友也可标记；达到 5 人标记后，该帖子将被屏蔽处理。确定标记吗？")));
        QVERIFY(tapText(QStringLiteral("取消")));
        QVERIFY(app.waitFor([&] { return app.topPageName().isEmpty(); }));
        QVERIFY(app.settle());
        QCOMPARE(latest.requestCount(markPath), 0);

        // A failure says so and changes nothing.
        latest.enqueueReply(markPath, FakeReply::failure(0, QStringLiteral("标记服务维护中")));
        QVERIFY(chooseMarkEntry(latestCardWith(title), QStringLiteral("不友好标记")));
        QVERIFY(tapText(QStringLiteral("标记")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("操作失败：标记服务维护中")); }));
        QCOMPARE(latestCardWith(title)->objectName(), QStringLiteral("latestItemCard"));

        // Three marks: the notice, and the card folds.
        latest.enqueueReply(markPath, markReply(3, false));
        QVERIFY(chooseMarkEntry(latestCardWith(title), QStringLiteral("不友好标记")));
        QVERIFY(tapText(QStringLiteral("标记")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("标记成功，已有 3/5 位喵友标记此帖子")); }));
        QVERIFY(app.waitFor([&] { return latestCardWith(title)->objectName() == QStringLiteral("latestFoldedRow"); }));
        QVERIFY(app.waitForText(QStringLiteral("该帖子已被你折叠（不友好标记，3/5 位喵友已标记）")));

        // The fifth mark blocks the item: it leaves the list.
        const QString blocked = QStringLiteral("转发抽一位喵友送周边手办！截止到周日晚上八点。");
        // No reply is queued for this mark, so the installed routes answer it and must report the
        // item as blocked. Afterwards latestCardWith finds neither a card nor a folded row for it.
        QVERIFY(scrollToLatest(blocked));
        QVERIFY(chooseMarkEntry(latestCardWith(blocked), QStringLiteral("不友好标记")));
        QVERIFY(tapText(QStringLiteral("标记")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("该帖子已被 5 位喵友标记，已屏蔽处理")); }));
        QVERIFY(app.waitFor([&] { return latestCardWith(blocked) == nullptr; }));
    }

    void theLatestServicesStatusFailureIsANotice()
    {
        // A plain text body with status 502 in place of an envelope. It is reported by a notice
        // and latestError stays empty, unlike the failure reply in aFailedFirstPageOffersRetry,
        // whose message takes the place of the list.
        KelvuTest::latest().setReply(latestPath, FakeReply::raw("upstream down", 502));
        QVERIFY(showTimeline());
        QVERIFY(showKind(QStringLiteral("最新"), TimelinePageState::Latest));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("最新内容服务不可用")); }));
        QVERIFY(app.controller().latestError() == std::nullopt);
    }

    void latestItemsOpenTheirPages()
    {
        QVERIFY(showLatest());
        // Both items are tapped without scrolling, so they have to lie within the window when the
        // list stands at its top. The video page gets a preview with id and type, the post page a
        // feedId.
        QVERIFY(app.tap(latestCardWith(QStringLiteral("【手书】夏日祭的最后一支烟花"))));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("VideoDetailPage"); }));
        const ContentPreview video = app.topPageArguments().value(QStringLiteral("preview")).value<ContentPreview>();
        QCOMPARE(video.id(), 4101);
        QCOMPARE(video.type(), 1);
        Navigator::instance()->pop();
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.tap(latestCardWith(QStringLiteral("今天终于把拖了半年的模型涂装完了，晒一下～"))));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("FeedDetailPage"); }));
        QCOMPARE(app.topPageArguments().value(QStringLiteral("feedId")).toLongLong(), 5101);
    }
};

KELVU_GUI_TEST_MAIN(TestTimelineView)
#include "tst_timeline_view.moc"
