/*
 * Runs the same paging, failure and ordering tests over five lists: feeds, articles, videos,
 * follow and fans. kindNamed describes how a list differs from the others, make builds its state
 * and binds it to the fixture's controller, and page builds the replies queued on the fake
 * service. After each step a test reads the rows back through the model and the cursors from the
 * request log. Replies are used in the order they were queued, so they must be queued in the order
 * of the loads. The remaining tests are tables and direct checks for titles, card routes and the
 * line limit of a post's text.
 */
#include "app/controller/controller_fixture.h"
#include "features/user/follow_list_state.h"
#include "features/user/profile_text.h"
#include "features/user/profile_tab_state.h"

#include <QSharedPointer>
#include <QtTest>

using namespace ControllerTest;

namespace {

// One of the member's lists: where it asks, by which cursor, and how the state is made.
struct ListKind
{
    // Replies are queued, and requests counted, under this path.
    QString path;
    // The name of the query parameter that carries the cursor; it differs from service to service.
    QString cursorKey;
    // What the first load sends while there is no last row to take an id from: -1 for feeds and
    // follow lists, 0 for articles and videos.
    QString firstCursor;
    // Stands before the service's own message in the error text.
    QString errorPrefix;
    // A factory and not a finished state, so the state is created inside the test, after its
    // fixture exists.
    std::function<std::unique_ptr<ProfileListState>()> make;
};

// Any name other than feeds, articles and videos is taken as a follow list type, so "follow" and
// "fans" both end in the last return.
ListKind kindNamed(const QString &name)
{
    if (name == u"feeds")
        return {QStringLiteral("/v1/feeds/list"), QStringLiteral("start_id"), QStringLiteral("-1"),
                QStringLiteral("加载动态失败："), [] { return std::make_unique<ProfileFeedTabState>(); }};
    if (name == u"articles" || name == u"videos") {
        const bool videos = name == u"videos";
        return {videos ? QStringLiteral("/v1/video/user_list") : QStringLiteral("/v1/article/user_list"),
                videos ? QStringLiteral("vid") : QStringLiteral("aid"), QStringLiteral("0"),
                QStringLiteral("加载内容失败："), [videos] {
                    auto state = std::make_unique<ProfileContentTabState>();
                    // The kind is set inside the factory, so it is settled before make() binds the
                    // controller and before any load can start.
                    state->setKind(videos ? ProfileContentTabState::Kind::Videos : ProfileContentTabState::Kind::Articles);
                    return std::unique_ptr<ProfileListState>(std::move(state));
                }};
    }
    // The factory runs after this function has returned, so it captures a copy of its own and not
    // the reference parameter.
    const QString type = name;
    // For "follow" the error prefix becomes "加载关注列表失败：".
    return {QStringLiteral("/v1/follow/list"), QStringLiteral("last_id"), QStringLiteral("-1"),
            QStringLiteral("加载") + FollowListState::titleOf(type) + QStringLiteral("列表失败："), [type] {
                auto state = std::make_unique<FollowListState>();
                state->setType(type);
                return std::unique_ptr<ProfileListState>(std::move(state));
            }};
}

// One row shape serves all five lists: it carries a title, a name and a content together. page({})
// answers successfully with an empty list, which is different from a failure.
FakeReply page(const QList<qint64> &ids)
{
    Json list = Json::array();
    for (const qint64 id : ids)
        list.push_back(Json{{"id", id}, {"title", "标题"}, {"name", "成员"}, {"content", "内容"}});
    return FakeReply::envelope(Json{{"list", list}});
}

// The weak references (QPointer and the like) the object has now.
int weakReferences(QObject *object)
{
    // QPointer and QWeakPointer share this counter block, which Qt creates on first use. getAndRef
    // itself takes a weak reference, which is left out of the result and given back below. The
    // tests compare results with one another, so it is the difference that matters and not the
    // absolute number.
    auto *count = QtSharedPointer::ExternalRefCountData::getAndRef(object);
    const int references = count->weakref.loadRelaxed() - 1;
    // Without this, each call would raise the count by one and a later comparison would fail. A
    // bare deref is enough, as the living object keeps a share of its own and the count cannot
    // reach zero here.
    count->weakref.deref();
    return references;
}

// Gives the ids in row order with repeats kept, so a comparison catches wrong order and doubled
// rows alike.
QList<qint64> rowIds(const ProfileListState &state)
{
    QList<qint64> ids;
    QAbstractItemModel *model = state.property("items").value<QAbstractItemModel *>();
    // The models name their id role differently: feedId for posts, userId for members, and
    // contentId for articles and videos.
    const QByteArray idRole = model->roleNames().values().contains("feedId") ? "feedId"
        : model->roleNames().values().contains("userId")                   ? "userId"
                                                                            : "contentId";
    // roleNames() maps numbers to names, so key() searches it backwards for the number that data()
    // needs.
    const int role = model->roleNames().key(idRole, -1);
    for (int row = 0; row < model->rowCount(); ++row)
        ids.append(model->data(model->index(row, 0), role).toLongLong());
    return ids;
}

} // namespace

// The member's lists on the profile page and the follow lists: first pages, cursors, repeats and failures,
// over the fake service's log.
class TestProfileLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> m_fixture;

    // Uses the fixture made by init(). The uid 42 is the one paging() looks for in the requests. A
    // state made here is local to its test, so it is gone before cleanup() destroys the controller
    // it points to.
    std::unique_ptr<ProfileListState> make(const ListKind &kind)
    {
        auto state = kind.make();
        state->setController(m_fixture->controller.get());
        state->setUid(42);
        return state;
    }

    // Shared by the _data functions of the list tests. It stands outside the private slots, so
    // QtTest does not run it as a test.
    void kinds()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"feeds", "articles", "videos", "follow", "fans"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

private Q_SLOTS:
    // A fresh controller for every data row, so one list's loads leave nothing in the controller
    // for the next.
    void init()
    {
        resetServices();
        m_fixture = std::make_unique<Fixture>();
        m_fixture->initialize();
    }
    void cleanup() { m_fixture.reset(); }

    void paging_data() { kinds(); }
    // The first request's cursor, then the last row's id; repeats within one answer stay, ids already shown
    // go; a page of known ids keeps more to load, an empty page ends it.
    void paging()
    {
        QFETCH(QString, kind);
        const ListKind list = kindNamed(kind);
        auto &api = KelvuTest::api();
        auto state = make(list);
        // Four answers for four requests, used in this order by the load and the next pages below.
        api.enqueueReply(list.path, page({50, 40, 40}));
        api.enqueueReply(list.path, page({40, 30}));
        api.enqueueReply(list.path, page({50, 30}));
        api.enqueueReply(list.path, page({}));

        KELVU_AWAIT(state->load());
        QCOMPARE(api.lastRequest(list.path).queryValue(list.cursorKey), list.firstCursor);
        QCOMPARE(api.lastRequest(list.path).queryValue(QStringLiteral("user_id")), QStringLiteral("42"));
        if (kind == u"follow" || kind == u"fans")
            QCOMPARE(api.lastRequest(list.path).queryValue(QStringLiteral("type")), kind);
        // Both rows with id 40 came in one answer, so both stay.
        QCOMPARE(rowIds(*state), (QList<qint64>{50, 40, 40}));
        QCOMPARE(state->body(), QStringLiteral("list"));

        // Asks from the last row, 40. Of the answer {40, 30}, the 40 is already shown and only the
        // 30 is added.
        KELVU_AWAIT(state->loadMore());
        QCOMPARE(api.lastRequest(list.path).queryValue(list.cursorKey), QStringLiteral("40"));
        QCOMPARE(rowIds(*state), (QList<qint64>{50, 40, 40, 30}));

        // The answer {50, 30} adds no row, yet it was not empty, so hasMore() has to stay true.
        // Ending here would cut off a list whose pages merely overlap.
        KELVU_AWAIT(state->loadMore());
        QCOMPARE(api.lastRequest(list.path).queryValue(list.cursorKey), QStringLiteral("30"));
        QCOMPARE(rowIds(*state), (QList<qint64>{50, 40, 40, 30}));
        QVERIFY(state->hasMore());

        KELVU_AWAIT(state->loadMore());
        QVERIFY(!state->hasMore());
        KELVU_AWAIT(state->loadMore()); // nothing more is asked for
        // Five calls were made but four requests sent: after the empty page, loadMore() returns
        // without asking.
        QCOMPARE(api.requestCount(list.path), 4);
        // With nothing left to load, even a position of 0 does not ask for more.
        QVERIFY(!state->wantsMore(0));
    }

    void loadsGiveBackTheControllerReferencesTheyTook_data() { kinds(); }
    // Each load holds the controller by a QPointer while it runs and lets it go after: one let go twice left
    // the controller's count short by a page each time, until the engine read it freed on quitting.
    void loadsGiveBackTheControllerReferencesTheyTook()
    {
        QFETCH(QString, kind);
        const ListKind list = kindNamed(kind);
        auto &api = KelvuTest::api();
        QObject *controller = m_fixture->controller.get();
        auto state = make(list);
        // Taken after the state was made, so it includes the references the state holds for as
        // long as it lives.
        const int before = weakReferences(controller);
        // One answer each for the first load, the next page and the reload, so both kinds of load
        // are covered.
        api.enqueueReply(list.path, page({50, 40}));
        api.enqueueReply(list.path, page({30}));
        api.enqueueReply(list.path, page({50}));
        KELVU_AWAIT(state->load());
        KELVU_AWAIT(state->loadMore());
        KELVU_AWAIT(state->load());
        QCOMPARE(api.requestCount(list.path), 3);
        // Equality catches both mistakes: a reference kept after a load makes the count higher,
        // and one released twice makes it lower.
        QCOMPARE(weakReferences(controller), before);
        state.reset();
        // The state's own two references to the controller go with it, and no more than those two.
        QCOMPARE(weakReferences(controller), before - 2);
    }

    void failures_data() { kinds(); }
    // A first page that fails shows the message; a failed reload keeps the rows and shows none; a failed
    // next page is silent and the next scroll asks for the same cursor.
    void failures()
    {
        QFETCH(QString, kind);
        const ListKind list = kindNamed(kind);
        auto &api = KelvuTest::api();
        auto state = make(list);
        // Already "loading" before any load has started, so a new page does not show its empty
        // text first.
        QCOMPARE(state->body(), QStringLiteral("loading"));
        api.enqueueReply(list.path, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        KELVU_AWAIT(state->load());
        QCOMPARE(state->body(), QStringLiteral("error"));
        QCOMPARE(state->error(), list.errorPrefix + QStringLiteral("服务繁忙"));

        // A successful but empty answer replaces the error with the empty body and clears the
        // message.
        api.enqueueReply(list.path, page({}));
        KELVU_AWAIT(state->load());
        QCOMPARE(state->body(), QStringLiteral("empty"));
        QVERIFY(!state->hasError());

        // The first load fills the rows with 9 and 8, and the second one gets the failure.
        api.enqueueReply(list.path, page({9, 8}));
        api.enqueueReply(list.path, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        KELVU_AWAIT(state->load());
        KELVU_AWAIT(state->load());
        QCOMPARE(rowIds(*state), (QList<qint64>{9, 8}));
        QCOMPARE(state->body(), QStringLiteral("list"));

        api.enqueueReply(list.path, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        KELVU_AWAIT(state->loadMore());
        // Both flags matter for trying again: a loadingMore() left true, or a hasMore() turned
        // false, would keep the next scroll from asking.
        QVERIFY(!state->loadingMore());
        QVERIFY(state->hasMore());
        // At 120 the state wants another page and at 300 it does not, so the limit lies between
        // the two.
        QVERIFY(state->wantsMore(120));
        QVERIFY(!state->wantsMore(300));
        api.enqueueReply(list.path, page({7}));
        KELVU_AWAIT(state->loadMore());
        // The last two requests are the failed next page and its repeat. Both carry 8, the id of
        // the last row, because a failure must not move the cursor.
        const QList<FakeRequest> asked = api.requestsTo(list.path);
        QCOMPARE(asked.at(asked.size() - 2).queryValue(list.cursorKey), QStringLiteral("8"));
        QCOMPARE(asked.last().queryValue(list.cursorKey), QStringLiteral("8"));
        QCOMPARE(rowIds(*state), (QList<qint64>{9, 8, 7}));
    }

    void aLateNextPageStillMerges_data() { kinds(); }
    // A next page answered after a first-page reload merges into the reloaded rows, without repeats.
    void aLateNextPageStillMerges()
    {
        QFETCH(QString, kind);
        const ListKind list = kindNamed(kind);
        auto &api = KelvuTest::api();
        auto state = make(list);
        api.enqueueReply(list.path, page({30, 20}));
        KELVU_AWAIT(state->load());

        // Replies are held from here on, so that two requests can be open at once and be answered
        // in the opposite order.
        api.holdReplies(list.path);
        api.enqueueReply(list.path, page({20, 10}));
        // Started without awaiting it: the answer is held, so awaiting here would never get as far
        // as the reload.
        state->startLoadMore();
        // Makes sure the next page's request is the first of the two, so that it gets {20, 10} and
        // the reload gets {40, 20}.
        QVERIFY(api.waitForRequests(list.path, 2));
        api.enqueueReply(list.path, page({40, 20}));
        state->startLoad();
        QVERIFY(api.waitForRequests(list.path, 3));
        // Index 1 is the reload, the later of the two held requests. Its answer replaces the old
        // rows {30, 20} with {40, 20}.
        api.releaseHeld(list.path, 1);
        QVERIFY(KelvuTest::waitUntil([&] { return rowIds(*state) == QList<qint64>{40, 20}; }));
        // Now the older next page arrives with {20, 10}. The 20 is already among the reloaded
        // rows, so only the 10 is added at the end.
        api.releaseHeld(list.path, 0);
        // Waits for the flag and not for the rows, so a wrong merge fails in the comparison below,
        // which prints both lists.
        QVERIFY(KelvuTest::waitUntil([&] { return !state->loadingMore(); }));
        QCOMPARE(rowIds(*state), (QList<qint64>{40, 20, 10}));
    }

    // A type other than "follow" gets the texts and the icon of the fans list, as the last row
    // shows.
    void followTitles_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("emptyText");
        QTest::addColumn<QString>("emptyIcon");
        QTest::newRow("follow") << "follow" << "关注" << "还没有关注" << "person";
        QTest::newRow("fans") << "fans" << "粉丝" << "还没有粉丝" << "heart_outline";
        QTest::newRow("anything else") << "other" << "粉丝" << "还没有粉丝" << "heart_outline";
    }
    void followTitles()
    {
        QFETCH(QString, type);
        FollowListState state;
        state.setType(type);
        QTEST(state.title(), "title");
        QTEST(state.emptyText(), "emptyText");
        QTEST(state.emptyIcon(), "emptyIcon");
    }

    // The post has id 5 and its resource has id 70, so openedId tells which of the two was opened.
    // The resource is opened only when the post is synced and has one; a forwarded article alone
    // still opens the post.
    void routes_data()
    {
        QTest::addColumn<qint64>("feedId");
        QTest::addColumn<bool>("autoSync");
        QTest::addColumn<bool>("withResource");
        QTest::addColumn<QString>("page");
        QTest::addColumn<qint64>("openedId");
        QTest::newRow("a post") << qint64(5) << false << false << "FeedDetailPage" << qint64(5);
        QTest::newRow("a post forwarding an article") << qint64(5) << false << true << "FeedDetailPage" << qint64(5);
        QTest::newRow("a synced post with its resource") << qint64(5) << true << true << "ContentDetailPage" << qint64(70);
        QTest::newRow("a synced post without resource") << qint64(5) << true << false << "FeedDetailPage" << qint64(5);
        QTest::newRow("id 0 opens nothing") << qint64(0) << false << false << "" << qint64(0);
    }
    void routes()
    {
        QFETCH(qint64, feedId);
        QFETCH(bool, autoSync);
        QFETCH(bool, withResource);
        QFETCH(QString, page);
        QFETCH(qint64, openedId);
        TimelineFeed::Fields fields;
        fields.id = feedId;
        fields.isAutoSync = autoSync;
        if (withResource)
            fields.resource = ContentPreview::fromJson(Json{{"id", 70}, {"title", "文章"}, {"type", 0}});
        const std::optional<CardRoute> route = feedCardRoute(TimelineFeed(fields));
        // An empty page name in the table means that no route is expected.
        QCOMPARE(route.has_value(), !page.isEmpty());
        // Reached with no route only when none was expected, since the check above has already
        // failed otherwise. The lines below need a route to read from.
        if (!route)
            return;
        QCOMPARE(route->page, page);
        // The two pages are told their target differently: the content page gets the whole
        // preview, the post page a bare id.
        if (page == u"ContentDetailPage")
            QCOMPARE(route->properties.value(QStringLiteral("preview")).value<ContentPreview>().id(), openedId);
        else
            QCOMPARE(route->properties.value(QStringLiteral("feedId")).toLongLong(), openedId);
    }

    // Type 3 leads to the post page, while 0 and 1 share the content page.
    void resourceRoutes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("page");
        QTest::newRow("a forwarded post") << 3 << "FeedDetailPage";
        QTest::newRow("an article") << 0 << "ContentDetailPage";
        QTest::newRow("a video") << 1 << "ContentDetailPage";
    }
    void resourceRoutes()
    {
        QFETCH(int, type);
        QFETCH(QString, page);
        const ContentPreview resource = ContentPreview::fromJson(Json{{"id", 33}, {"title", "t"}, {"type", type}});
        // Checks first that parsing kept the type, so a wrong page below points to the routing.
        QCOMPARE(resource.type(), type);
        QCOMPARE(resourceCardRoute(resource).page, page);
    }

    // A thumbnail opens the gallery at its place; one whose address does not parse opens nothing.
    void thumbnails()
    {
        // The second address opens a bracket in its host and never closes it, so it does not parse
        // as a URL.
        const QStringList images{QStringLiteral("https://img.example/a.jpg"), QStringLiteral("http://[broken"),
                                 QStringLiteral("https://img.example/c.jpg")};
        const std::optional<CardRoute> third = thumbnailRoute(images, 2);
        QVERIFY(third);
        QCOMPARE(third->page, QStringLiteral("ImagePreviewPage"));
        QCOMPARE(third->properties.value(QStringLiteral("uri")).toString(), images.at(2));
        // The gallery gets the full list, the address that does not parse included, so
        // initialIndex 2 still points to the third image.
        QCOMPARE(third->properties.value(QStringLiteral("uris")).toStringList(), images);
        QCOMPARE(third->properties.value(QStringLiteral("initialIndex")).toInt(), 2);
        QCOMPARE(third->properties.value(QStringLiteral("title")).toString(), QStringLiteral("动态图片"));
        QVERIFY(!thumbnailRoute(images, 1));
        // Three images have the indexes 0 to 2, so 3 is one past the end and opens nothing.
        QVERIFY(!thumbnailRoute(images, 3));
    }

    // Plain text over a forwarded item is cut to 4 lines; runs, or text alone, show whole.
    void feedTextLines()
    {
        // The same fields grow from step to step: text alone gives 0, which means no limit, an
        // added resource gives 4, and added spans give 0 again.
        TimelineFeed::Fields fields;
        fields.id = 1;
        fields.text = QStringLiteral("x");
        QCOMPARE(ProfileText::feedTextLines(TimelineFeed(fields)), 0);
        fields.resource = ContentPreview::fromJson(Json{{"id", 70}, {"title", "文章"}, {"type", 0}});
        QCOMPARE(ProfileText::feedTextLines(TimelineFeed(fields)), 4);
        fields.spans = {CommentSpan::plain(QStringLiteral("x"))};
        QCOMPARE(ProfileText::feedTextLines(TimelineFeed(fields)), 0);
    }
};

KELVU_TEST_MAIN(TestProfileLists)
#include "tst_profile_lists.moc"
