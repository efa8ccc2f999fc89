/*
 * Drives ArticleDetailState against a fake service and checks what a page would show from it:
 * status, row kinds, texts, insets, and the pages it pushes. A test sets the reply for articlePath
 * first, then builds a Page, calls start() and waits in loaded(), since the reply and the
 * conversion of the body both arrive later through the event loop. The fake service, the
 * preferences and the recording page stack are shared between tests, so init() clears them before
 * each one. Row positions in the checks follow from the blocks in article() and the cards from
 * comments().
 */
#include "app/controller/controller_fixture.h"
#include "core/config/user_preferences.h"
#include "core/navigation/navigator.h"
#include "features/content/rich_content_model.h"
#include "features/video/comments/comment_card_state.h"
#include "features/video/comments/comment_section_state.h"
#include "features/video/pages/article_detail_state.h"
#include "features/video/pages/article_rows_model.h"
#include "support/fakes/recording_page_stack.h"

#include <QSignalSpy>
#include <QThreadPool>

using namespace ControllerTest;

namespace {

const QString articlePath = QStringLiteral("/v1/article/get");

ContentPreview card(qint64 id)
{
    ContentPreview::Fields fields;
    fields.id = id;
    fields.title = QStringLiteral("卡片标题");
    fields.type = ContentPreview::articleType;
    return ContentPreview(fields);
}

// JSON fixtures are written with single quotes.
Json json(const char *text)
{
    // Every single quote turns into a double quote, so a fixture's text can hold no apostrophe.
    // That is why the img attributes in article() are written without quotes.
    return *JsonText::parse(QByteArray(text).replace('\'', '"'));
}

Json article(const char *extra = "{}")
{
    // The content makes four blocks: heading, paragraph, picture, closing paragraph. Tests count
    // on this, for they expect block rows 1 to 4 right after the info row.
    Json item = json("{'id': 31, 'title': '读书笔记', 'cover': 'https://cdn.example/c.png',"
                     " 'content': '<h2>标题</h2><p>第一段</p><p><img src=https://cdn.example/1.png alt=图></p>"
                     "<p>尾段</p>', 'view_count': 1200, 'comment_count': 8,"
                     " 'created_at': '2024-03-05 09:07:00', 'comment_area_id': 70031}");
    item.update(json(extra));
    Json data = Json::object();
    data["article"] = item;
    data["tags"] = Json::array({"书单", "阅读"});
    return data;
}

// Ids count up from 900, so three comments get 900, 901 and 902. A second call starts at 900
// again: a reload in a test brings back ids the list already had.
QList<CommunityComment> comments(int count)
{
    QList<CommunityComment> list;
    for (int i = 0; i < count; ++i) {
        CommunityComment::Fields fields;
        fields.id = 900 + i;
        fields.userId = 7;
        fields.userName = QStringLiteral("读者");
        list.append(CommunityComment(fields));
    }
    return list;
}

// Flattens the model to its row kinds in order, so that one comparison checks which rows exist and
// where they stand.
QStringList rowKinds(const ArticleRowsModel &rows)
{
    QStringList kinds;
    for (int row = 0; row < rows.rowCount(); ++row)
        kinds.append(rows.kindAt(row));
    return kinds;
}

// A state wired to its own controller and preview. The fixture is declared before the state, so
// the state is destroyed first, while its controller still lives. The unique_ptr lets a test end
// the state early, as a page that is left would.
struct Page
{
    Fixture fixture;
    std::unique_ptr<ArticleDetailState> state = std::make_unique<ArticleDetailState>();

    Page(qint64 id = 31)
    {
        state->setController(fixture.controller.get());
        state->setPreview(card(id));
    }
    bool loaded()
    {
        // Failed ends this wait as well as Loaded, so a test has to check the status afterwards.
        // The status is Loading even before start(), so without a start() this runs into its
        // timeout.
        return KelvuTest::waitUntil([&] { return state->status() != ArticleDetailState::Status::Loading; });
    }
};

// A body converts off the GUI thread; its rows change when it has.
bool bodyConverted(Page &page)
{
    // Needed after a setContent() made directly on the body: the page's status doesn't tell when
    // that conversion is over.
    return KelvuTest::waitUntil([&] { return !page.state->body()->converting(); });
}

} // namespace

// The tests share one page stack that records pushes, so opening a page can be checked by its
// properties without building it.
class TestArticleDetailState : public QObject
{
    Q_OBJECT

    RecordingPageStack m_stack;

private Q_SLOTS:
    // The navigator is a single instance for the whole process, so the stack is detached again
    // before it goes away with the test object.
    void initTestCase() { Navigator::instance()->attach(&m_stack, &m_stack.root); }
    void cleanupTestCase() { Navigator::instance()->detach(&m_stack); }

    void init()
    {
        // Replies, request counts and saved files left by one test would otherwise reach the next.
        // A check such as "two pushes" or "one request" relies on starting from zero.
        KelvuTest::api().reset();
        KelvuTest::clearStandardFolders();
        m_stack.pushes.clear();
    }

    void showsTheArticle()
    {
        KelvuTest::api().setReply(articlePath, FakeReply::envelope(article()));
        Page page;
        // Loading is the state's first status, before anything has been asked for.
        QCOMPARE(page.state->status(), ArticleDetailState::Status::Loading);
        page.state->start();
        QVERIFY(page.loaded());
        QCOMPARE(page.state->status(), ArticleDetailState::Status::Loaded);

        const FakeRequest request = KelvuTest::api().lastRequest(articlePath);
        QCOMPARE(request.queryValue(QStringLiteral("id")), QStringLiteral("31"));
        QCOMPARE(request.queryValue(QStringLiteral("html")), QStringLiteral("1"));

        // One info row, the four blocks, then the rows after the body. The reply has a comment
        // area but no comments were given, so the header and the end row stand next to each other.
        QCOMPARE(rowKinds(*page.state->rows()),
                 QStringList({"info", "block", "block", "block", "block", "date", "actions", "tags", "commentHeader",
                              "commentEnd"}));
        QCOMPARE(page.state->dateLine(), QStringLiteral("发布于 2024-03-05 09:07"));
        // The reply names no category, and "Kelvu" stands in the place where a category's name
        // would.
        QCOMPARE(page.state->statsLine(), QStringLiteral("Kelvu · 1200 阅读 · 8 评论 · 2024-03-05 09:07"));
        QCOMPARE(page.state->detail().tags(), QStringList({"书单", "阅读"}));
        QCOMPARE(page.state->cover(), QStringLiteral("https://cdn.example/c.png"));
        QCOMPARE(page.state->coverTag(), QStringLiteral("article-cover-31-https://cdn.example/c.png"));
        QCOMPARE(page.state->storageKey(), QStringLiteral("article-detail-31"));
        QVERIFY(page.state->hasCommentArea());
        // 96 is the room for the collapsed composer. The inset is 32 without a comment area and
        // 160 with the composer open, as other tests check.
        QCOMPARE(page.state->bottomInset(), 96);
        const ArticleRowsModel &rows = *page.state->rows();
        // The info row comes before the blocks, so row 3 is block 3 - 1 = 2, the picture.
        QCOMPARE(rows.blockAt(3), 2);
        QCOMPARE(rows.data(rows.index(3), RichContentModel::ImageRole).toString(),
                 QStringLiteral("https://cdn.example/1.png"));
        // Rows that are no block read blank block values, never nothing.
        QCOMPARE(rows.data(rows.index(0), RichContentModel::HtmlRole).toString(), QString());
    }

    void anArticleWithoutExtras()
    {
        // The content is two spaces, not empty, and still counts as no body. The category is an
        // empty string where an object could be, and date, tags and comment area are left out, so
        // their rows are missing too.
        KelvuTest::api().setReply(
            articlePath,
            FakeReply::envelope(Json{{"article", {{"id", 32}, {"content", "  "}, {"category", ""}}}}));
        Page page(32);
        page.state->start();
        QVERIFY(page.loaded());
        QCOMPARE(rowKinds(*page.state->rows()), QStringList({"info", "emptyBody", "actions", "noComments"}));
        QVERIFY(!page.state->hasCommentArea());
        QCOMPARE(page.state->bottomInset(), 32);
        QCOMPARE(page.state->dateLine(), QString());
        QCOMPARE(page.state->statsLine(), QStringLiteral("Kelvu · 0 阅读 · 0 评论"));
        QVERIFY(!page.state->hasCover());
    }

    void aRefusedCoverShowsItsBoxButDoesNotOpen()
    {
        // A cover with a file: address still counts as a cover for the layout, but cover() gives
        // no address, and openCover() then pushes no page.
        KelvuTest::api().setReply(articlePath, FakeReply::envelope(article("{'cover': 'file:///etc/x.png'}")));
        Page page;
        page.state->start();
        QVERIFY(page.loaded());
        QVERIFY(page.state->hasCover());
        QCOMPARE(page.state->cover(), QString());
        page.state->openCover();
        QVERIFY(m_stack.pushes.isEmpty());
    }

    void aFailureOffersRetry()
    {
        FakeService &api = KelvuTest::api();
        // The queued failure answers the first request and the standing reply the one after it, so
        // the retry succeeds without any change in between.
        api.enqueueReply(articlePath, FakeReply::failure(404, QStringLiteral("文章不存在")));
        api.setReply(articlePath, FakeReply::envelope(article()));
        Page page;
        page.state->start();
        QVERIFY(page.loaded());
        QCOMPARE(page.state->status(), ArticleDetailState::Status::Failed);
        QCOMPARE(page.state->errorText(), QStringLiteral("文章加载失败：文章不存在"));

        page.state->start(); // a second start asks nothing
        QCOMPARE(api.requestCount(articlePath), 1);
        page.state->retry();
        // Read before the event loop runs again: retry() itself has to put the status back to
        // Loading, or loaded() would return at once with the old failure.
        QCOMPARE(page.state->status(), ArticleDetailState::Status::Loading);
        QVERIFY(page.loaded());
        QCOMPARE(page.state->status(), ArticleDetailState::Status::Loaded);
        QCOMPARE(api.requestCount(articlePath), 2);
    }

    void aReplyAfterThePageWentChangesNothing()
    {
        FakeService &api = KelvuTest::api();
        api.setReply(articlePath, FakeReply::envelope(article()));
        // The reply is kept back so that the state can be destroyed while its request is surely
        // under way. Waiting for the request first matters, as otherwise there might be nothing to
        // release.
        api.holdReplies(articlePath);
        Page page;
        page.state->start();
        QVERIFY(api.waitForRequests(articlePath, 1));
        page.state.reset();
        api.releaseAllHeld(articlePath);
        // Nothing shows when the late reply has been taken; a change it made after this would only pass here.
        QTest::qWait(50);
    }

    // The body converts off the GUI thread: the page shows its loading state until it has, and a page gone
    // meanwhile is left alone when the conversion ends.
    void theBodyConvertsBeforeThePageShows()
    {
        // Six characters repeated 40,000 times make 240,000 characters of unfinished picture
        // markup, meant to keep the converter busy long enough for the wait below to see it at
        // work. It holds no single quote, so json() leaves it intact.
        const std::string slow = JsonText::toStd(QStringLiteral("![[]()").repeated(40'000));
        KelvuTest::api().setReply(articlePath, FakeReply::envelope(article(("{'content': '" + slow + "'}").c_str())));
        Page page;
        page.state->start();
        // Content that is no longer empty shows that the reply has arrived, which ties the running
        // conversion to this article's body.
        QVERIFY(KelvuTest::waitUntil([&] { return page.state->body()->converting() && !page.state->detail().content().isEmpty(); }));
        QCOMPARE(page.state->status(), ArticleDetailState::Status::Loading);
        QVERIFY(page.loaded());
        QCOMPARE(page.state->status(), ArticleDetailState::Status::Loaded);
        QVERIFY(!page.state->body()->converting());
        QVERIFY(page.state->rows()->firstRowOf(ArticleRowsModel::blockKind) > 0);

        Page gone;
        gone.state->start();
        QVERIFY(KelvuTest::waitUntil([&] { return gone.state->body()->converting() && !gone.state->detail().content().isEmpty(); }));
        QSignalSpy destroyed(gone.state.get(), &QObject::destroyed);
        gone.state.reset();
        // First the worker has to finish, then the rounds below deliver what it posted to the GUI
        // thread. Several rounds are run because handling one event can post another.
        QThreadPool::globalInstance()->waitForDone();
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QCOMPARE(destroyed.size(), 1);
    }

    void composerOpensOnceAndStaysOpen_data()
    {
        // The preference decides the inset the page starts with: 96 with the composer collapsed,
        // 160 with it open.
        QTest::addColumn<bool>("fullInput");
        QTest::addColumn<int>("inset");
        QTest::newRow("collapsed at first") << false << 96;
        QTest::newRow("open from the start") << true << 160;
    }
    void composerOpensOnceAndStaysOpen()
    {
        QFETCH(bool, fullInput);
        QFETCH(int, inset);
        // Both preferences are saved before the page is built, so the state meets them whenever it
        // reads them.
        UserPreferences::saveFullCommentInput(fullInput);
        UserPreferences::saveArticleScrollbar(true);
        KelvuTest::api().setReply(articlePath, FakeReply::envelope(article()));
        Page page;
        page.state->start();
        QVERIFY(page.state->showProgressSlider());
        QCOMPARE(page.state->fullCommentInput(), fullInput);
        QVERIFY(page.loaded());
        QCOMPARE(page.state->bottomInset(), inset);

        // One signal is expected in both data rows. Even with the full input preferred, the first
        // call announces the expansion, and the second call is silent.
        QSignalSpy expanded(page.state.get(), &ArticleDetailState::composerExpanded);
        page.state->expandCommentComposer();
        QCOMPARE(page.state->bottomInset(), 160);
        QVERIFY(page.state->composerOpen());
        page.state->expandCommentComposer();
        QCOMPARE(expanded.size(), 1);
    }

    void tagsAndCoverOpenTheirPages()
    {
        KelvuTest::api().setReply(articlePath, FakeReply::envelope(article()));
        Page page;
        page.state->start();
        QVERIFY(page.loaded());
        page.state->openTag(QStringLiteral("书单"));
        page.state->openCover();
        // Pushes are recorded in the order they were made: the tag page at 0, the cover's preview
        // at 1.
        QCOMPARE(m_stack.pushes.size(), 2);
        // The tag page is a real page: it gets its properties as given.
        const QVariantMap tag = m_stack.pushes.at(0).properties;
        QCOMPARE(tag.value(QStringLiteral("tag")).toString(), QStringLiteral("书单"));
        QCOMPARE(tag.value(QStringLiteral("controller")).value<QObject *>(), page.fixture.controller.get());
        const QVariantMap cover = m_stack.pushes.at(1).properties;
        QCOMPARE(cover.value(QStringLiteral("uri")).toString(), QStringLiteral("https://cdn.example/c.png"));
        QCOMPARE(cover.value(QStringLiteral("title")).toString(), QStringLiteral("文章封面"));
        // The same tag as coverTag() gives, so that the cover on the page and the one in the
        // preview can be matched.
        QCOMPARE(cover.value(QStringLiteral("heroTag")).toString(),
                 QStringLiteral("article-cover-31-https://cdn.example/c.png"));
    }

    // The comment rows follow the section's cards, and the body's rows its blocks, each without disturbing
    // the other: a list showing either keeps its rows (no reset once rows show).
    void commentRowsAndBodyRowsChangeApart()
    {
        KelvuTest::api().setReply(articlePath, FakeReply::envelope(article()));
        Page page;
        CommentCardListModel cards;
        page.state->setCommentCards(&cards);
        page.state->start();
        QVERIFY(page.loaded());
        ArticleRowsModel &rows = *page.state->rows();
        // These eight rows take positions 0 to 7. The comment header is then row 8 and the first
        // comment row 9.
        const QStringList fixed{"info", "block", "block", "block", "block", "date", "actions", "tags"};
        QCOMPARE(rowKinds(rows), fixed + QStringList({"commentHeader", "commentEnd"}));

        // The spies are set up after the load, so they count only the changes made from here on.
        QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
        const auto factory = [&](const CommunityComment &comment) {
            return new CommentCardState(nullptr, comment, &cards);
        };
        cards.setComments(comments(3), factory);
        QCOMPARE(rowKinds(rows), fixed + QStringList({"commentHeader", "comment", "comment", "comment", "commentEnd"}));
        // The three cards come in as one insertion, rows 9 to 11, and not one by one.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), int(fixed.size()) + 1);
        QCOMPARE(inserted.at(0).at(2).toInt(), int(fixed.size()) + 3);
        const int firstComment = int(fixed.size()) + 1;
        QCOMPARE(rows.data(rows.index(firstComment + 2), ArticleRowsModel::CardRole).value<QObject *>(),
                 cards.cardAt(2));
        QCOMPARE(rows.data(rows.index(0), ArticleRowsModel::CardRole).value<QObject *>(), nullptr);

        // A reload: the old cards' rows out, the new in; the header and end stay.
        cards.setComments(comments(2), factory);
        QCOMPARE(rowKinds(rows), fixed + QStringList({"commentHeader", "comment", "comment", "commentEnd"}));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), firstComment);
        QCOMPARE(removed.at(0).at(2).toInt(), firstComment + 2);
        // The count runs on from the first fill: one insertion then, one for the reload.
        QCOMPARE(inserted.size(), 2);
        cards.setComments({}, factory);
        QCOMPARE(rowKinds(rows), fixed + QStringList({"commentHeader", "commentEnd"}));
        // Filled again so that comment rows stand below the body while the body changes next.
        cards.setComments(comments(2), factory);

        // A shorter body: only its surplus block rows go, the comment rows stay where they were in the list.
        removed.clear();
        inserted.clear();
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        // Four blocks shrink to two. Rows 1 and 2 are kept and take new content, which they must
        // announce through dataChanged, and rows 3 and 4 are removed.
        page.state->body()->setContent(QStringLiteral("<p>一</p><p>二</p>"));
        QVERIFY(bodyConverted(page));
        QCOMPARE(rowKinds(rows), QStringList({"info", "block", "block", "date", "actions", "tags", "commentHeader",
                                              "comment", "comment", "commentEnd"}));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 3);
        QCOMPARE(removed.at(0).at(2).toInt(), 4);
        QCOMPARE(inserted.size(), 0);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(rows.data(rows.index(2), RichContentModel::HtmlRole).toString().contains(QStringLiteral("二")), true);
        // With two blocks fewer, the first comment has moved up from row 9 to row 7 and still
        // carries the same card.
        QCOMPARE(rows.data(rows.index(7), ArticleRowsModel::CardRole).value<QObject *>(), cards.cardAt(0));

        // An empty body takes the placeholder row; the body back, its blocks again.
        page.state->body()->setContent(QStringLiteral("  "));
        QVERIFY(bodyConverted(page));
        QCOMPARE(rowKinds(rows).mid(0, 3), QStringList({"info", "emptyBody", "date"}));
        page.state->body()->setContent(QStringLiteral("<p>一</p><p>二</p><p>三</p>"));
        QVERIFY(bodyConverted(page));
        QCOMPARE(rowKinds(rows).mid(0, 5), QStringList({"info", "block", "block", "block", "date"}));
        // Three blocks put the header at row 7: info, three blocks, date, actions and tags fill
        // rows 0 to 6.
        QCOMPARE(rowKinds(rows).mid(7), QStringList({"commentHeader", "comment", "comment", "commentEnd"}));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(rows.property("count").toInt(), rows.rowCount());
    }

    void anArticleWithoutACommentAreaHasNoCommentRows()
    {
        // The null replaces the area's id in the fixture. Cards set afterwards must then add no
        // rows, and the first five rows skipped below are info and the four blocks.
        KelvuTest::api().setReply(articlePath, FakeReply::envelope(article("{'comment_area_id': null}")));
        Page page;
        CommentCardListModel cards;
        page.state->setCommentCards(&cards);
        page.state->start();
        QVERIFY(page.loaded());
        cards.setComments(comments(2), [&](const CommunityComment &comment) {
            return new CommentCardState(nullptr, comment, &cards);
        });
        QCOMPARE(rowKinds(*page.state->rows()).mid(5), QStringList({"date", "actions", "tags", "noComments"}));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here at the end.
KELVU_TEST_MAIN(TestArticleDetailState)
#include "tst_article_detail_state.moc"
