/*
 * Walks through the seeded demo service as a client would: recommendations, categories, rankings,
 * search, tags, details, video parts, member actions and history. The routes are installed once
 * and keep their state for the whole run, so a change made by one test stays visible to the next;
 * only the access token is cleared in between. Most reads go through the repository, while fetch()
 * and dataOf() send plain GETs for media files and for pages the bench test asks for directly.
 * That test starts a service of its own, so its extra items stay out of the shared one.
 */
#include "core/network/kelvu_api_client.h"
#include "features/home/repository/home_repository.h"
#include "fake_service/fake_service.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>

// benchItems is the number of extra items to add: 0 for the shared service, 200 in the bench test.
void installHomeRoutes(FakeService &api, int benchItems);

// The demo's seeded content read through the repository, the way the client will see it.
class TestHomeDemo : public QObject
{
    Q_OBJECT

    KelvuApiClient m_client;
    // Built from m_client, so the client must stay declared above it.
    HomeRepository m_repository{m_client};
    QNetworkAccessManager m_network;

    // Status and content type of a GET from the demo service.
    QPair<int, QByteArray> fetch(const QString &url, const QByteArray &range = {})
    {
        QNetworkRequest request{QUrl(url)};
        // Without a range no header is sent, and the status tells the two apart:
        // twoPartVideoPlays() expects 206 with a range and 200 without.
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        QNetworkReply *reply = m_network.get(request);
        // Running out of time only warns. An unfinished reply has no status attribute, so the
        // result holds 0 and the caller's comparison fails.
        if (!KelvuTest::waitUntil([reply] { return reply->isFinished(); }))
            qWarning("no reply from %s", qPrintable(url));
        // Deletion waits for the event loop, so the attributes can still be read below.
        reply->deleteLater();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
    }

    // The envelope's data of a GET, or null.
    Json dataOf(const QUrl &url)
    {
        QNetworkReply *reply = m_network.get(QNetworkRequest(url));
        if (!KelvuTest::waitUntil([reply] { return reply->isFinished(); }))
            qWarning("no reply from %s", qPrintable(url.toString()));
        reply->deleteLater();
        const std::optional<Json> body = JsonText::parse(reply->readAll());
        // Text that is not JSON, JSON that is not an object and an object without data all end up
        // as null, so callers have one case to check.
        return body && body->is_object() ? body->value("data", Json()) : Json();
    }

private Q_SLOTS:
    // Runs once for the whole class. Tests must therefore not assume untouched data after a member
    // action.
    void initTestCase() { installHomeRoutes(KelvuTest::api(), 0); }
    // Each test starts signed out; those that need a member set the token themselves.
    void init() { m_client.setAccessToken({}); }

    void discovery()
    {
        const QList<ContentPreview> first = KELVU_AWAIT(m_repository.getRecommendations());
        const QList<ContentPreview> second = KELVU_AWAIT(m_repository.getRecommendations());
        QCOMPARE(first.size(), 10);
        // Two identical calls must not start with the same card: the service moves on with each
        // request.
        QVERIFY(first.first().id() != second.first().id());
        for (const ContentPreview &card : first) {
            QVERIFY(!card.title().isEmpty());
            QVERIFY(card.createdAt().has_value());
            // A cover may be missing, and then there is nothing to fetch. The author's picture has
            // no such exception.
            if (!card.cover().isEmpty())
                QCOMPARE(fetch(card.cover()), qMakePair(200, QByteArray("image/png")));
            QCOMPARE(fetch(card.authorAvatar()).first, 200);
        }

        const QList<CategoryNode> categories = KELVU_AWAIT(m_repository.getCategories());
        QVERIFY(categories.size() >= 12);
        // Finds some category that has a parent, to show that a nested one can be opened like a
        // top-level one.
        const auto child = std::find_if(categories.cbegin(), categories.cend(),
                                        [](const CategoryNode &node) { return node.parentId().has_value(); });
        QVERIFY(child != categories.cend());
        QVERIFY(!KELVU_AWAIT(m_repository.getCategoryContents(child->id())).isEmpty());

        const QList<ContentPreview> hot = KELVU_AWAIT(m_repository.getHotRankings());
        QCOMPARE(hot.size(), 20);
        // Only the two ends are compared, which shows the direction of the ranking but not the
        // order of each pair.
        QVERIFY(hot.first().viewCount() >= hot.last().viewCount());
        // The ranking shows how a card without a cover looks.
        QVERIFY(std::any_of(hot.cbegin(), hot.cend(), [](const ContentPreview &card) { return card.cover().isEmpty(); }));

        // The first category has more than one batch to show.
        QSet<QPair<int, qint64>> inFirstCategory;
        // The same call is made twice without a page number. Cards are counted by type and
        // identifier together, so repeats do not help to pass 20.
        for (int batch = 0; batch < 2; ++batch) {
            for (const ContentPreview &card : KELVU_AWAIT(m_repository.getCategoryContents(categories.first().id())))
                inFirstCategory.insert({card.type(), card.id()});
        }
        QVERIFY(inFirstCategory.size() > 20);

        const auto found = KELVU_AWAIT(m_repository.search(QStringLiteral("Rust"), SearchField::title,
                                                                SearchSort::relevance, -1));
        QVERIFY(!found.items().isEmpty());
        // A missing total counts as 0 and fails, since the items are already known not to be
        // empty.
        QVERIFY(found.total().value_or(0) >= found.items().size());
    }

    // A tag on more than a page of articles: the next page finds the rest and then the end.
    void aTagPagesThroughItsArticles()
    {
        const QString tag = QStringLiteral("剪辑入门");
        // The first page asks for both kinds without a cursor; the next one passes the last
        // article's identifier and turns the videos off, as they have ended.
        const TagContentPage first = KELVU_AWAIT(m_repository.getTagContents(tag, std::nullopt, true, true, std::nullopt));
        QCOMPARE(first.items().size(), 20);
        QVERIFY(first.articleHasMore());
        QVERIFY(!first.videoHasMore());
        const TagContentPage next = KELVU_AWAIT(m_repository.getTagContents(tag, first.articleLastId(), true, false, std::nullopt));
        QVERIFY(!next.items().isEmpty());
        QVERIFY(!next.articleHasMore());
        // The cursor itself is excluded: each card must lie strictly below it, so the pages cannot
        // overlap.
        for (const ContentPreview &card : next.items())
            QVERIFY(card.id() < *first.articleLastId());
    }

    // The bench's items: as many as asked for, each its own, found in their category a page at a time and
    // opened by their details, never in the mixed feed.
    void benchItemsAreEachTheirOwn()
    {
        // A separate service, since the shared one was set up without bench items.
        FakeService service;
        QVERIFY(service.start());
        installHomeRoutes(service, 200);
        const QUrl base = service.baseUrl();
        QSet<qint64> ids;
        QSet<QString> covers;
        QList<QPair<int, qint64>> items;
        for (int page = 0; page < 4; ++page) {
            // The address has no page number, so the service itself must move on. Four requests of
            // 50 give 200 items, and the sets reach 200 only if no identifier or cover came twice.
            const Json data = dataOf(base.resolved(QUrl(QStringLiteral("/v1/recommend/get?category=9900&size=50"))));
            for (const ContentPreview &card : ContentPreview::listFromJson(data)) {
                ids.insert(card.id());
                covers.insert(card.cover());
                items.append({card.type(), card.id()});
            }
        }
        QCOMPARE(ids.size(), 200);
        QCOMPARE(covers.size(), 200);
        for (const auto &[type, id] : items) {
            // Type 1 is opened as a video, anything else as an article.
            const QString path = type == 1 ? QStringLiteral("/v1/video/get?id=%1") : QStringLiteral("/v1/article/get?id=%1");
            QVERIFY2(!dataOf(base.resolved(QUrl(path.arg(id)))).is_null(), qPrintable(path.arg(id)));
        }
        // A single batch might miss a stray item by chance, so five are drawn, up to 250 cards.
        for (int round = 0; round < 5; ++round) {
            const Json feed = dataOf(base.resolved(QUrl(QStringLiteral("/v1/recommend/get?category=-1&size=50"))));
            for (const ContentPreview &card : ContentPreview::listFromJson(feed))
                QVERIFY(!ids.contains(card.id()));
        }
    }

    // The counterpart of the paging test above: both kinds under this tag fit into one page, so
    // neither may claim to have more.
    void tagPagesEnd()
    {
        TagContentPage page = KELVU_AWAIT(m_repository.getTagContents(QStringLiteral("教程"), std::nullopt, true,
                                                                           true, std::nullopt));
        QVERIFY(!page.items().isEmpty());
        QVERIFY(!page.articleHasMore());
        QVERIFY(!page.videoHasMore());
        for (const ContentPreview &card : page.items())
            QVERIFY(card.type() == 0 || card.type() == 1);
    }

    // Opens each ranked card, so that no entry leads to a missing or empty detail. The related
    // list must have something in it, but not the card itself.
    void videoAndArticle()
    {
        const QList<ContentPreview> hot = KELVU_AWAIT(m_repository.getHotRankings());
        for (const ContentPreview &card : hot) {
            const ContentDetail detail = KELVU_AWAIT(m_repository.getDetail(card));
            QVERIFY2(detail.commentAreaId().has_value(), qPrintable(card.title()));
            QVERIFY(!detail.plainText().isEmpty());
            QVERIFY(!detail.tags().isEmpty());
            QCOMPARE(detail.preview().id(), card.id());
            const QList<ContentPreview> related = KELVU_AWAIT(m_repository.getRelated(card));
            QVERIFY(!related.isEmpty());
            for (const ContentPreview &item : related)
                QVERIFY(item.id() != card.id());
        }
    }

    void twoPartVideoPlays()
    {
        // Identifier and type are enough to stand for a video here; the other fields keep their
        // defaults.
        ContentPreview::Fields fields;
        fields.id = 1002;
        fields.type = 1;
        const ContentPreview video(fields);
        const QList<VideoQuality> qualities = KELVU_AWAIT(m_repository.getVideoQualities(video.id()));
        QSet<int> parts;
        for (const VideoQuality &quality : qualities) {
            parts.insert(quality.part());
            // Addresses must be absolute and point at this service, because fetch() uses them as
            // they are.
            QVERIFY(quality.url().startsWith(KelvuTest::api().baseUrl().toString()));
        }
        QCOMPARE(parts, (QSet<int>{1, 2}));
        QCOMPARE(fetch(qualities.first().url(), "bytes=0-99"), qMakePair(206, QByteArray("video/mp4")));
        QCOMPARE(fetch(qualities.last().url()).first, 200);

        const QList<DanmakuItem> comments = KELVU_AWAIT(m_repository.getDanmaku(video.id(), 2));
        QVERIFY(comments.size() > 10);
        // Each comment must fall strictly between the start and 8 seconds.
        for (const DanmakuItem &item : comments)
            QVERIFY(item.time() > std::chrono::milliseconds(0) && item.time() < std::chrono::seconds(8));
    }

    void memberActions()
    {
        const qint64 video = 1003;
        // init() has cleared the token, so this call is made signed out and must be refused. It
        // has to stay before the token is set.
        QCOMPARE(KELVU_AWAIT_FAILURE(KelvuApiException, m_repository.reward(1, video, 1)).message(),
                 QStringLiteral("请先登录"));
        m_client.setAccessToken(QStringLiteral("demo-token"));

        KELVU_AWAIT(m_repository.setReaction(ReactionAction::like, video, 1));
        ResourceReactionStatus status = KELVU_AWAIT(m_repository.getReactionStatus(video, 1));
        QVERIFY(status.liked());
        KELVU_AWAIT(m_repository.setReaction(ReactionAction::cancel, video, 1));
        status = KELVU_AWAIT(m_repository.getReactionStatus(video, 1));
        QVERIFY(!status.liked());

        const QList<FavoriteFolder> folders = KELVU_AWAIT(m_repository.getFavoriteFolders(101));
        QVERIFY(!folders.isEmpty());
        // Relies on the video not being a favourite yet. The shared service keeps changes, so the
        // test removes it again at the end.
        QVERIFY(!KELVU_AWAIT(m_repository.isFavorite(video, 1)));
        KELVU_AWAIT(m_repository.addFavorite(folders.first().id(), video, 1));
        QVERIFY(KELVU_AWAIT(m_repository.isFavorite(video, 1)));
        const FavoriteItemsPage items = KELVU_AWAIT(m_repository.getFavoriteItemsPage(folders.first().id()));
        // The latest addition leads the folder.
        QCOMPARE(items.items().first().id(), video);
        KELVU_AWAIT(m_repository.removeFavorite(folders.first().id(), video, 1));
        QVERIFY(!KELVU_AWAIT(m_repository.isFavorite(video, 1)));

        // The position is given in seconds and read back in milliseconds: 2.5 becomes 2500.
        KELVU_AWAIT(m_repository.sendDanmaku(QStringLiteral("测试弹幕"), 1, video, 2.5));
        const QList<DanmakuItem> comments = KELVU_AWAIT(m_repository.getDanmaku(video, 1));
        QVERIFY(std::any_of(comments.cbegin(), comments.cend(), [](const DanmakuItem &item) {
            return item.text() == QStringLiteral("测试弹幕") && item.time() == std::chrono::milliseconds(2500);
        }));
        QVERIFY(KELVU_AWAIT(m_repository.reward(2, video, 1)).startsWith(QStringLiteral("投币成功")));
    }

    void historyPagesThrough()
    {
        m_client.setAccessToken(QStringLiteral("demo-token"));
        QSet<QPair<int, qint64>> seen;
        std::optional<QString> cursor;
        // The limit of 10 pages keeps a service that always reports more from looping forever.
        for (int page = 0; page < 10; ++page) {
            const HistoryPage history = KELVU_AWAIT(m_repository.getHistory(cursor));
            // The whole page is checked against earlier pages before any of it is added. A repeat
            // inside one page passes here, but then leaves the final count short of 24.
            for (const ContentPreview &card : history.items())
                QVERIFY(!seen.contains({card.type(), card.id()}));
            for (const ContentPreview &card : history.items())
                seen.insert({card.type(), card.id()});
            if (!history.hasMore())
                break;
            cursor = history.nextCursor();
        }
        QCOMPARE(seen.size(), 24);
    }
};

KELVU_TEST_MAIN(TestHomeDemo)
#include "tst_home_demo.moc"
