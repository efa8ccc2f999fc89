/*
 * Tests the state objects behind the notification lists, the page and its cards without any
 * window, against a fake service whose replies each test sets or queues. init() gives every test
 * clean services, an empty sender cache and a signed-in member, and cleanup() drops the fixture.
 * List tests go through openList(), which hands over a list whose first load is over, and then
 * call loadMore() or loadFirst(). Card tests set a controller and an item, call an action, and
 * compare the pages pushed, the requests made and the notices shown.
 */
#include "features/message/notifications_page_state.h"
#include "features/message/notify_card_state.h"
#include "features/message/notify_list_state.h"
#include "message_fixture.h"
#include "support/await_task.h"

#include <QtTest>

using namespace ControllerTest;
using namespace MessageTest;

namespace {

const QString videoPath = QStringLiteral("/v1/video/get");
const QString articlePath = QStringLiteral("/v1/article/get");
const QString feedPath = QStringLiteral("/v1/feeds/get");
const QString commentResourcePath = QStringLiteral("/v1/comment/get_resource");
const QString commentPath = QStringLiteral("/v1/comment/get");
const QString areaPath = QStringLiteral("/v1/comment/area_info");
const QString profilePath = QStringLiteral("/v1/user/get_user");

// A like from sender about comment id at the given minute of the test day.
Json notice(qint64 sender, qint64 commentId, int minute = 0)
{
    // Leaves out any resource, so two notices with the same sender, comment and minute have the
    // same key and count as the same notification.
    Json params = Json::object();
    params["comment_id"] = commentId;
    params["content"] = "赞了你的评论";
    Json item = Json::object();
    item["sender_user_id"] = sender;
    item["created_at"] = JsonText::toStd(at(10, minute).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    item["notify_params"] = params;
    return item;
}

// A page of count notices with comment ids counting up from firstComment. Sender and time are the
// same for all, so the comment id alone tells them apart: notices(20) covers 1 to 20, and
// notices(1, 90) is new beside it.
FakeReply notices(int count, qint64 firstComment = 1)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(notice(7, firstComment + i));
    return FakeReply::envelope(Json{{"list", list}});
}

QList<qint64> shownComments(NotifyListState &state)
{
    QList<qint64> ids;
    // A notice without a comment id appears as -1, which keeps the list as long as the model.
    for (const NotifyItem &item : state.items()->items())
        ids.append(item.commentId().value_or(-1));
    return ids;
}

// The answer of the lookups that lead from a comment or an area to the content it belongs to.
FakeReply resource(qint64 id, int type)
{
    return FakeReply::envelope(Json{{"resource_id", id}, {"resource_type", type}});
}

// What a card's content probes asked, in order, by kind.
QStringList probes(const FakeService &api)
{
    // Only the three content paths count. Lookups through a comment or an area are left out, so an
    // expected list names just the kinds of content that were tried.
    QStringList asked;
    for (const FakeRequest &request : api.requests()) {
        if (request.path == videoPath)
            asked.append(QStringLiteral("video"));
        else if (request.path == articlePath)
            asked.append(QStringLiteral("article"));
        else if (request.path == feedPath)
            asked.append(QStringLiteral("feed"));
    }
    return asked;
}

} // namespace

// The notification lists, the page's sub-tab requests and summary, and the cards: the sender's profile and
// the opening of what a notification concerns.
class TestNotificationsState : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;

    // Gives a list whose first load has ended, well or badly, or null when it does not end in
    // time; callers check for null before using it. Controller and kind are set before start(),
    // which begins the load and needs both.
    std::unique_ptr<NotifyListState> openList(int kind = 1)
    {
        auto list = std::make_unique<NotifyListState>();
        list->setController(f->controller.get());
        list->setKind(kind);
        list->start();
        if (!KelvuTest::waitUntil([&] { return !list->firstLoading(); }))
            return nullptr;
        return list;
    }

private Q_SLOTS:
    void init()
    {
        resetServices();
        installTokenCheck(KelvuTest::api());
        NoticeHost::instance()->clearHistory();
        // The cache is shared by all cards for the whole run, so a name fetched in one test would
        // otherwise spare the next test its request.
        NotificationsPageState::senderCache().clear();
        // Must come before signIn(), because signing in starts a read of the counts.
        KelvuTest::api().setReply(countsPath, counts(0));
        f = std::make_unique<Fixture>();
        f->signIn(QStringLiteral("A"), 10001);
    }
    void cleanup() { f.reset(); }

    // A first page short of 20 ends the list; a full one lets it page, and later pages drop what is shown.
    void paging_data()
    {
        // The two rows sit on either side of the limit: 19 notices are less than a full page of 20
        // and end the list, 20 leave it open.
        QTest::addColumn<int>("firstCount");
        QTest::addColumn<bool>("asksForPage2");
        QTest::addColumn<bool>("hasMoreAfter");
        QTest::newRow("19") << 19 << false << false;
        QTest::newRow("20") << 20 << true << true;
    }
    void paging()
    {
        QFETCH(int, firstCount);
        QFETCH(bool, asksForPage2);
        QFETCH(bool, hasMoreAfter);
        auto &api = KelvuTest::api();
        // Queued replies are used up in order, one for each request. In the row with 19 the second
        // is never asked for.
        api.enqueueReply(noticesPath, notices(firstCount));
        // Page 2: two already shown, one new twice.
        Json list = Json::array({notice(7, 1), notice(7, 2), notice(7, 50), notice(7, 50)});
        api.enqueueReply(noticesPath, FakeReply::envelope(Json{{"list", list}}));
        auto state = openList();
        QVERIFY(state);
        QCOMPARE(api.lastRequest(noticesPath).queryValue(QStringLiteral("type")), QStringLiteral("1"));
        KELVU_AWAIT(state->loadMore());
        QCOMPARE(api.requestCount(noticesPath), asksForPage2 ? 2 : 1);
        // Of the four notices on page 2, comments 1 and 2 are already shown and 50 comes twice but
        // goes in once, so 20 becomes 21.
        QCOMPARE(state->items()->rowCount(), asksForPage2 ? firstCount + 1 : firstCount);
        if (asksForPage2)
            QCOMPARE(shownComments(*state).constLast(), 50);
        // Page 2 holds only 4 notices, yet the list stays open: a short page ends it only when it
        // is the first one, while a later page that brought something new does not.
        QCOMPARE(state->hasMore(), hasMoreAfter);
    }

    // Identical notices on a first page both show; a later page of known ones ends paging, the page advances.
    void knownNoticesEndPaging()
    {
        auto &api = KelvuTest::api();
        Json first = Json::array();
        // Twenty notices with one and the same key. All stay, because a first page is taken as it
        // is and only later pages are compared with what is shown.
        for (int i = 0; i < 20; ++i)
            first.push_back(notice(7, 1));
        api.enqueueReply(noticesPath, FakeReply::envelope(Json{{"list", first}}));
        api.enqueueReply(noticesPath, notices(1));
        auto state = openList();
        QVERIFY(state);
        QCOMPARE(state->items()->rowCount(), 20);
        KELVU_AWAIT(state->loadMore());
        QCOMPARE(state->items()->rowCount(), 20);
        // The page number moves on even though nothing was added, while hasMore turns false
        // because the page held only known notices.
        QCOMPARE(state->page(), 2);
        QVERIFY(!state->hasMore());
    }

    // Pulling empties the list at once and shows the first load until page 1 is back; a failed first page
    // keeps its error until the next one.
    void pullingEmptiesTheList()
    {
        auto &api = KelvuTest::api();
        api.setReply(siteNoticesPath, notices(3));
        auto state = openList(NotifyListState::siteKind);
        QVERIFY(state);
        // The site kind reads its own path and leaves the ordinary one alone.
        QCOMPARE(api.requestCount(noticesPath), 0);
        QCOMPARE(state->items()->rowCount(), 3);
        QCOMPARE(state->emptyText(), QStringLiteral("暂无系统通知"));
        api.setReply(siteNoticesPath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        // The load runs up to its request before returning, so the two checks below see the
        // emptied list before any reply has been handled. Awaiting first would hide that moment.
        auto pulling = state->loadFirst();
        QCOMPARE(state->items()->rowCount(), 0);
        QVERIFY(state->firstLoading());
        KELVU_AWAIT(std::move(pulling));
        // The old notices do not come back after a failure; the error stands in their place.
        QCOMPARE(state->error(), QStringLiteral("服务繁忙"));
        QVERIFY(!state->firstLoading());
    }

    // A next page held while the first is read again and answered first is dropped when it comes, though
    // it frees paging for the next scroll.
    void aNextPageOfAnOlderLoadIsDropped()
    {
        auto &api = KelvuTest::api();
        api.setReply(noticesPath, notices(20));
        auto state = openList();
        QVERIFY(state);
        api.holdReplies(noticesPath);
        // The reply for page 2, comment 90, is one that page 1 does not hold, so it would be
        // noticed if it were added later.
        api.setReply(noticesPath, notices(1, 90));
        auto more = state->loadMore();
        // The page 2 request must have reached the service before the reply is changed for page 1;
        // otherwise both could get the same answer.
        QVERIFY(api.waitForRequests(noticesPath, 2));
        api.setReply(noticesPath, notices(20));
        auto first = state->loadFirst();
        QVERIFY(api.waitForRequests(noticesPath, 3));
        // Held replies are numbered in the order of their requests: 0 is the old page 2, 1 is the
        // new page 1. Releasing 1 first makes the older load finish last.
        api.releaseHeld(noticesPath, 1);
        KELVU_AWAIT(std::move(first));
        api.releaseHeld(noticesPath, 0);
        KELVU_AWAIT(std::move(more));
        api.stopHolding(noticesPath);
        // Dropping the late page must still clear the loading mark, or no later scroll could ask
        // again. The rows stay at 20 and the page at 1.
        QVERIFY(!state->loadingMore());
        QCOMPARE(state->items()->rowCount(), 20);
        QCOMPARE(state->page(), 1);
        api.setReply(noticesPath, notices(1, 91));
        // Asks for page 2 afresh, and its comment 91 goes in at the end, which shows that paging
        // works again.
        KELVU_AWAIT(state->loadMore());
        QCOMPARE(shownComments(*state).constLast(), 91);
    }

    // The summary reads the counts; reload re-reads them and touches no list.
    void reloadReadsTheCountsAlone()
    {
        auto &api = KelvuTest::api();
        NotificationsPageState page;
        page.setController(f->controller.get());
        QCOMPARE(page.summary(), QStringLiteral("赞 0 · 评论 0 · 提及 0 · 系统 0"));
        // The five numbers differ, so a swapped pair would show in the summary. The 9 for messages
        // has no place there and must not appear.
        api.setReply(countsPath, FakeReply::envelope(Json{{"like", 3}, {"comment", 2}, {"mention", 1}, {"system", 4}, {"message", 9}}));
        // The read that signing in starts is over first.
        QVERIFY(api.waitForRequests(countsPath, 1));
        KELVU_AWAIT(f->controller->refreshUnreadCounts());
        // Counted after the refresh has ended, so the one further read belongs to reload().
        const int reads = api.requestCount(countsPath);
        KELVU_AWAIT(page.reload());
        QCOMPARE(api.requestCount(countsPath), reads + 1);
        QCOMPARE(api.requestCount(noticesPath) + api.requestCount(siteNoticesPath), 0);
        QCOMPARE(page.summary(), QStringLiteral("赞 3 · 评论 2 · 提及 1 · 系统 4"));
    }

    // A sub-tab asked for before the page exists applies after its first frame; one asked for the tab that
    // is selected changes nothing.
    void subTabRequests()
    {
        // Asked for while no page exists, so the controller has to keep the request until a page
        // takes it.
        f->controller->openMessagesTab(1, 2);
        NotificationsPageState page;
        QSignalSpy moves(&page, &NotificationsPageState::tabRequested);
        page.setController(f->controller.get());
        page.start();
        // start() alone leaves the first tab selected; the waiting request is applied only by
        // firstFrameShown().
        QCOMPARE(page.currentTab(), 0);
        page.firstFrameShown();
        QCOMPARE(page.currentTab(), 2);
        QCOMPARE(moves.size(), 1);
        f->controller->openMessagesTab(1, 2);
        QCOMPARE(moves.size(), 1);
        // With the first frame shown, a request takes effect at once. The check after it finds
        // nothing left to consume, so a page opened later would not jump to an old sub-tab.
        f->controller->openMessagesTab(1, 3);
        QCOMPARE(page.currentTab(), 3);
        QVERIFY(!f->controller->consumeNotifySubTab());
    }

    // One profile fetch per sender for the whole run; a failed one is asked again by the next card.
    void senderProfiles()
    {
        auto &api = KelvuTest::api();
        api.setReply(QStringLiteral("/v1/follow/count"), FakeReply::envelope(Json{{"follow", 0}, {"fans", 0}}));
        // Queued, so it fails the first fetch only; the reply set further down answers the next.
        api.enqueueReply(profilePath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        NotifyItem::Fields fields;
        fields.senderId = 8;
        const NotifyItem item(fields);

        NotifyCardState failed;
        failed.setController(f->controller.get());
        failed.setItem(item);
        KELVU_AWAIT(failed.loadSender());
        // Without a profile the name is made from the id, and the letter comes from the id as
        // well, not from the word before it.
        QCOMPARE(failed.senderName(), QStringLiteral("用户 8"));
        QCOMPARE(failed.senderLetter(), QStringLiteral("8"));

        api.setReply(profilePath, FakeReply::envelope(Json{{"id", 8}, {"name", "晨跑的猫"}}));
        // The first round fetches and fills the cache, the second is served from it. With the
        // failed fetch before them that makes 2 requests in all.
        for (int card = 0; card < 2; ++card) {
            NotifyCardState state;
            state.setController(f->controller.get());
            state.setItem(item);
            KELVU_AWAIT(state.loadSender());
            QCOMPARE(state.senderName(), QStringLiteral("晨跑的猫"));
            QCOMPARE(state.senderLetter(), QStringLiteral("晨"));
        }
        QCOMPARE(api.requestCount(profilePath), 2);

        // A sender id that was never set counts as 0: a placeholder name and letter, no way to
        // open a profile, and no request, so the total stays at 2.
        NotifyCardState nobody;
        nobody.setController(f->controller.get());
        nobody.setItem(NotifyItem(NotifyItem::Fields{}));
        KELVU_AWAIT(nobody.loadSender());
        QCOMPARE(nobody.senderName(), QStringLiteral("用户 0"));
        QCOMPARE(nobody.senderLetter(), QStringLiteral("U"));
        QVERIFY(!nobody.canOpenSender());
        QCOMPARE(api.requestCount(profilePath), 2);
    }

    // A tap on the sender opens the profile and probes no content.
    void theSenderOpensTheProfile()
    {
        Navigation nav;
        NotifyItem::Fields fields;
        fields.senderId = 8;
        fields.senderName = QStringLiteral("晨跑的猫");
        // A reference that could be opened as a video, so a tap that also followed it would leave
        // a probe behind.
        fields.resourceId = 5;
        fields.resourceType = 1;
        NotifyCardState state;
        state.setController(f->controller.get());
        state.setItem(NotifyItem(fields));
        state.openSender();
        QCOMPARE(nav.pushed(), QStringList{QStringLiteral("UserProfilePage")});
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(20);
        QCOMPARE(probes(KelvuTest::api()), QStringList());
    }

    void openingTheReference_data()
    {
        QTest::addColumn<QVariantMap>("item");      // resourceId, resourceType, commentId, areaId
        QTest::addColumn<QVariantMap>("replies");   // path → [id, type] of a resource, or true when present
        QTest::addColumn<QStringList>("probes");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("notice");
        // Every kind of content answers, so trying a wrong kind would succeed and show up as a
        // wrong page or an extra probe.
        const QVariantMap present{{videoPath, true}, {articlePath, true}, {feedPath, true}};
        QTest::newRow("a video that is there")
            << QVariantMap{{"resourceId", 9}, {"resourceType", 1}} << QVariantMap{{videoPath, true}}
            << QStringList{"video"} << "VideoDetailPage" << QString();
        QTest::newRow("a video that is gone, an article of the same id is never tried")
            << QVariantMap{{"resourceId", 9}, {"resourceType", 1}} << QVariantMap{{articlePath, true}}
            << QStringList{"video"} << QString() << "资源不存在或已删除";
        QTest::newRow("a feed, though an article has its id")
            << QVariantMap{{"resourceId", 9}, {"resourceType", 3}} << present << QStringList{"feed"}
            << "FeedDetailPage" << QString();
        QTest::newRow("an article")
            << QVariantMap{{"resourceId", 9}, {"resourceType", 0}} << present << QStringList{"article"}
            << "ArticleDetailPage" << QString();
        // Only the video answers, so the whole order is seen: article, feed, then video. The rows
        // above show the known types: 0 is an article, 1 a video, 3 a feed.
        QTest::newRow("a type not known tries every kind")
            << QVariantMap{{"resourceId", 9}, {"resourceType", 7}} << QVariantMap{{videoPath, true}}
            << QStringList{"article", "feed", "video"} << "VideoDetailPage" << QString();
        QTest::newRow("a comment, through its resource")
            << QVariantMap{{"resourceId", 30}, {"resourceType", 4}}
            << QVariantMap{{commentResourcePath, QVariantList{9, 3}}, {feedPath, true}} << QStringList{"feed"}
            << "FeedDetailPage" << QString();
        // The longest way: the resource of comment 30 fails, the comment itself names area 77, and
        // the area names item 9 of type 0, an article.
        QTest::newRow("a comment whose resource fails, through its area")
            << QVariantMap{{"resourceId", 30}, {"resourceType", 4}}
            << QVariantMap{{commentPath, 77}, {areaPath, QVariantList{9, 0}}, {articlePath, true}}
            << QStringList{"article"} << "ArticleDetailPage" << QString();
        QTest::newRow("a resource without a type, through the comment id")
            << QVariantMap{{"resourceId", 30}, {"commentId", 31}}
            << QVariantMap{{commentResourcePath, QVariantList{9, 1}}, {videoPath, true}} << QStringList{"video"}
            << "VideoDetailPage" << QString();
        QTest::newRow("an area id alone")
            << QVariantMap{{"areaId", 77}} << QVariantMap{{areaPath, QVariantList{9, 1}}, {videoPath, true}}
            << QStringList{"video"} << "VideoDetailPage" << QString();
        // All content is there, but the lookups for the comment and for area 77 fail, so there is
        // no id to try and nothing is probed.
        QTest::newRow("nothing resolvable")
            << QVariantMap{{"resourceId", 30}, {"resourceType", 4}, {"areaId", 77}} << present << QStringList{}
            << QString() << "无法定位原内容";
        // Ids that name nothing open nothing and ask nothing about 0 or below.
        QTest::newRow("a resource id of 0")
            << QVariantMap{{"resourceId", 0}, {"resourceType", 1}} << present << QStringList{} << QString()
            << "资源不存在或已删除";
        QTest::newRow("a negative resource id of a type not known")
            << QVariantMap{{"resourceId", -9}, {"resourceType", 7}} << present << QStringList{} << QString()
            << "资源不存在或已删除";
        // The lookups would answer if they were asked, so an empty probe list shows that ids of 0
        // are stopped before any request.
        QTest::newRow("comment ids of 0")
            << QVariantMap{{"resourceId", 0}, {"resourceType", 4}, {"commentId", 0}}
            << QVariantMap{{commentResourcePath, QVariantList{9, 1}}, {commentPath, 77}, {videoPath, true}}
            << QStringList{} << QString() << "无法定位原内容";
        QTest::newRow("an area id of 0")
            << QVariantMap{{"areaId", 0}} << QVariantMap{{areaPath, QVariantList{9, 1}}, {videoPath, true}}
            << QStringList{} << QString() << "无法定位原内容";
        // The area is found but points to id 0. The target is therefore known and missing, which
        // gives another notice than a target that could not be found.
        QTest::newRow("an area that names item 0")
            << QVariantMap{{"areaId", 77}} << QVariantMap{{areaPath, QVariantList{0, 1}}, {videoPath, true}}
            << QStringList{} << QString() << "资源不存在或已删除";
    }
    void openingTheReference()
    {
        QFETCH(QVariantMap, item);
        QFETCH(QVariantMap, replies);
        QFETCH(QStringList, probes);
        QFETCH(QString, page);
        QFETCH(QString, notice);
        auto &api = KelvuTest::api();
        // Every path fails to begin with, and the row's replies then replace some of them, so
        // whatever a row leaves out counts as gone.
        for (const QString &path : {videoPath, articlePath, feedPath, commentResourcePath, commentPath, areaPath})
            api.setReply(path, FakeReply::failure(404, QStringLiteral("不存在"), 404));
        for (auto it = replies.cbegin(); it != replies.cend(); ++it) {
            const QVariant value = it.value();
            // The type of the value picks the shape of the reply: true is content that exists, a
            // list is an id with its type, and a number is a comment lying in that area.
            if (value.typeId() == QMetaType::Bool)
                api.setReply(it.key(), FakeReply::envelope(Json{{"id", 9}, {"title", "内容"}}));
            else if (value.typeId() == QMetaType::QVariantList)
                api.setReply(it.key(), resource(value.toList().at(0).toLongLong(), value.toList().at(1).toInt()));
            else
                api.setReply(it.key(), FakeReply::envelope(Json{{"comment", Json{{"comment_area_id", value.toLongLong()}}}}));
        }
        NotifyItem::Fields fields;
        fields.senderId = 8;
        fields.senderName = QStringLiteral("晨跑的猫");
        // contains() keeps an id of 0 apart from one that is absent, since the rows expect
        // different notices for the two.
        if (item.contains("resourceId"))
            fields.resourceId = item.value("resourceId").toLongLong();
        if (item.contains("resourceType"))
            fields.resourceType = item.value("resourceType").toInt();
        if (item.contains("commentId"))
            fields.commentId = item.value("commentId").toLongLong();
        if (item.contains("areaId"))
            fields.areaId = item.value("areaId").toLongLong();

        Navigation nav;
        NotifyCardState state;
        state.setController(f->controller.get());
        state.setItem(NotifyItem(fields));
        QVERIFY(state.canOpenReference());
        // Cleared just before the opening, so that the probes below come from this one alone.
        api.clearRequests();
        // Not awaited yet: when a page opens, the task ends only after that page has been left.
        auto opening = state.openReference();
        if (!page.isEmpty()) {
            QVERIFY(KelvuTest::waitUntil([&] { return !nav.stack.pushes.isEmpty(); }));
            QCOMPARE(nav.pushed(), QStringList{page});
            const QVariantMap arguments = nav.stack.pushes.constFirst().properties.value("pageArguments").toMap();
            if (page == QStringLiteral("FeedDetailPage"))
                QCOMPARE(arguments.value("feedId").toLongLong(), 9);
            // While the page is shown the card stays busy and a second tap does nothing.
            QVERIFY(state.opening());
            // The second call comes back while the first is still waiting, and the number of
            // pushes stays at 1.
            KELVU_AWAIT(state.openReference());
            QCOMPARE(nav.stack.pushes.size(), 1);
            // Must come before the await below, which would otherwise wait for a page that nobody
            // closes.
            nav.navigator.pop();
        }
        KELVU_AWAIT(std::move(opening));
        QVERIFY(!state.opening());
        // The fetched column named probes hides the function, hence the leading ::.
        QCOMPARE(::probes(api), probes);
        QCOMPARE(MessageTest::notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        if (page.isEmpty())
            QVERIFY(nav.stack.pushes.isEmpty());
        for (const FakeRequest &request : api.requests()) {
            // No id sent to the service may be 0 or negative. A value that is not a number reads
            // as 0 and fails here too.
            for (const auto &[key, value] : request.query)
                QVERIFY2(value.toLongLong() > 0 || !key.endsWith(u"id"),
                         qPrintable(request.path + u' ' + key + u'=' + value));
        }
    }

    void theKeyOfANotification()
    {
        NotifyItem::Fields fields;
        fields.senderId = 8;
        fields.commentId = 31;
        // The key joins sender, comment, resource and time with bars, and a missing part is
        // written as null, so that absent and 0 stay different keys.
        QCOMPARE(NotifyItemListModel::keyOf(NotifyItem(fields)), QStringLiteral("8|31|null|null"));
        fields.resourceId = 9;
        // The time enters the key in milliseconds, so the same notice at another moment counts as
        // a new one.
        fields.time = QDateTime::fromMSecsSinceEpoch(1234);
        QCOMPARE(NotifyItemListModel::keyOf(NotifyItem(fields)), QStringLiteral("8|31|9|1234"));
    }
};

KELVU_TEST_MAIN(TestNotificationsState)
#include "tst_notifications_state.moc"
