/*
 * Exercises the inline comment input, the composer bar that posts it, the dialog that finds a user
 * to mention and the page of a single feed, driving their state objects without a view. Member
 * searches are answered by a coroutine that the test can hold back, and HTTP requests by a fake
 * API whose replies are set before the call that sends them. Edits start a pause, the pause starts
 * a search, and the answer rewrites the text or fills the results. Cases wait for a condition; a
 * fixed wait is kept for searches that must not happen. Composer cases set controller, comment
 * area and input before submit().
 */
#include "app/controller/controller_fixture.h"
#include "app/shell/notice_host.h"
#include "features/video/comments/comment_composer_bar_state.h"
#include "features/video/pages/feed_detail_state.h"
#include "shared_ui/inline_emoji_input_state.h"
#include "shared_ui/mention_user_dialog_state.h"

#include <QCoroTimer>
#include <QSignalSpy>

using namespace ControllerTest;

namespace {

const QString createPath = QStringLiteral("/v1/comment/create");
const QString feedPath = QStringLiteral("/v1/feeds/get");
constexpr qint64 member = 10001;

// Id and name are all the mention cases need: id 12 and name Bob become the token [@12:Bob].
UserProfile user(qint64 id, const QString &name)
{
    UserProfile::Fields fields;
    fields.id = id;
    fields.name = name;
    return UserProfile(fields);
}

// Member searches answered by the test: each query waits until answered.
struct Searches
{
    // Query texts in order of arrival, noted before any waiting, so a test can see that a search
    // has started while its answer is still held.
    QStringList asked;
    // Looked up by the exact query text. A text without an entry gives an empty list, which is how
    // a test says that nobody was found.
    QHash<QString, QList<UserProfile>> answers;
    // When false, a search answers without suspending. When true, query number n, counted from 1,
    // waits until released has reached n.
    bool held = false;
    // A threshold, not a single number: 1 lets the first query go and keeps the second waiting,
    // while going straight from 0 to 2 frees both.
    int released = 0;
    // How many have answered: the caller has taken the answer by the time this counts it.
    int answered = 0;

    // The callable points back to this object, and its capture lives in the callable rather than
    // in the coroutine frame, so both have to outlive a search that is waiting. The query text is
    // taken by value for the same reason: it must survive the suspension.
    auto function()
    {
        return [this](QString text) -> QCoro::Task<QList<UserProfile>> {
            asked.append(text);
            // Fixed before the first suspension; later queries make the list longer and would
            // otherwise change this query's number.
            const int index = int(asked.size());
            // Polling lets a test release a query by just setting a number. The sleep gives
            // control back to the event loop, without which the test could never get to set it.
            while (held && released < index)
                co_await QCoro::sleepFor(std::chrono::milliseconds(2));
            ++answered;
            co_return answers.value(text);
        };
    }
};

// For a search that must not come: nothing shows that the pause has passed without one, and a late search
// would only pass here; a loaded machine cannot make the check fail.
bool waitIdle(int ms)
{
    // qWait keeps the event loop running, so a pause timer that was wrongly left active can fire
    // and its search be noticed. The true result lets the call stand inside QVERIFY.
    QTest::qWait(ms);
    return true;
}

} // namespace

class TestCommentComposerState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each case and again before each data row. The fake API, the tokens
    // and the notice history outlive a case, so request counts or notices from one row would
    // otherwise leak into the next.
    void init()
    {
        KelvuTest::api().reset();
        installTokenCheck(KelvuTest::api());
        tokens().clear();
        NoticeHost::instance()->clearHistory();
    }

    // ---- The inline input ----

    void resolvesATypedMentionAfterThePause()
    {
        InlineEmojiInputState input;
        input.setTimings({30});
        Searches searches;
        // The wanted user comes second on purpose. Taking the first result would give [@11:bobby];
        // the match has to be on the whole name, ignoring case, and the token carries the
        // profile's spelling, Bob, not the typed bob.
        searches.answers.insert(QStringLiteral("bob"), {user(11, QStringLiteral("bobby")), user(12, QStringLiteral("Bob"))});
        input.setSearchUsers(searches.function());
        // The second edit comes within the pause whatever the machine's load: no turn of the event loop between.
        input.edited(QStringLiteral("hi @bob "));
        // Nothing is asked within the call itself; the search has to wait for the pause.
        QVERIFY(searches.asked.isEmpty());
        input.edited(QStringLiteral("hi @bob  "));
        QVERIFY(KelvuTest::waitUntil([&] { return input.text() == QStringLiteral("hi [@12:Bob]  "); }));
        // One query for two edits shows that the second edit replaced the first one's pending
        // search instead of adding to it. Both trailing spaces also survive the replacement.
        QCOMPARE(searches.asked, QStringList{QStringLiteral("bob")});
    }

    // found lists the names that the search for bob returns, and searches is how many queries the
    // text may cause. In no row may the text change.
    void leavesUnresolvableMentions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<int>("searches");
        // No space follows the name, so it may still be growing: nothing is asked although an
        // exact match is ready.
        QTest::newRow("at the end") << QStringLiteral("hi @bob") << QStringList{QStringLiteral("bob")} << 0;
        // The search runs but returns a longer name; starting with the typed text is not enough to
        // resolve it.
        QTest::newRow("no equal name") << QStringLiteral("hi @bob ") << QStringList{QStringLiteral("bobby")} << 1;
        QTest::newRow("nobody") << QStringLiteral("hi @bob ") << QStringList{} << 1;
        // A finished token also contains @ and is followed by a space. Searching here would risk
        // putting a token inside a token.
        QTest::newRow("a token") << QStringLiteral("[@3:bob] ") << QStringList{QStringLiteral("bob")} << 0;
    }
    void leavesUnresolvableMentions()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QFETCH(int, searches);
        InlineEmojiInputState input;
        input.setTimings({5});
        Searches search;
        // With no names this loop creates no entry, and the search then answers with an empty
        // list. The shared id 40 does not matter, as no row resolves.
        for (const QString &name : found)
            search.answers[QStringLiteral("bob")].append(user(40, name));
        input.setSearchUsers(search.function());
        input.edited(text);
        // Where a search is expected, waiting for its answer makes the unchanged text meaningful;
        // checked earlier, the text would be unchanged anyway. Without one there is no event to
        // wait for, so the test idles well beyond the short pause.
        if (searches > 0)
            QVERIFY2(KelvuTest::waitUntil([&] { return search.answered == searches; }), "the search after the pause");
        else
            QVERIFY(waitIdle(60));
        QCOMPARE(input.text(), text);
        QCOMPARE(search.asked.size(), searches);
    }

    // The ideographic space U+3000 ends a name just as an ASCII space does, and it stays in the
    // text behind the token.
    void fullWidthSpaceEndsAName()
    {
        InlineEmojiInputState input;
        input.setTimings({5});
        Searches searches;
        searches.answers.insert(QStringLiteral("小明"), {user(8, QStringLiteral("小明"))});
        input.setSearchUsers(searches.function());
        input.edited(QStringLiteral("@小明\u3000你好"));
        QVERIFY(KelvuTest::waitUntil([&] { return input.text() == QStringLiteral("[@8:小明]\u3000你好"); }));
    }

    // Both names have an exact match ready, yet just the last mention is looked up; the earlier
    // one stays as typed.
    void resolvesOnlyTheLaterOfTwo()
    {
        InlineEmojiInputState input;
        input.setTimings({5});
        Searches searches;
        searches.answers.insert(QStringLiteral("ann"), {user(1, QStringLiteral("ann"))});
        searches.answers.insert(QStringLiteral("bob"), {user(2, QStringLiteral("bob"))});
        input.setSearchUsers(searches.function());
        input.edited(QStringLiteral("@ann @bob "));
        // Resolved, the pause is over: a search for the earlier name would have been asked in it.
        QVERIFY(KelvuTest::waitUntil([&] { return input.text() == QStringLiteral("@ann [@2:bob] "); }));
        QCOMPARE(searches.asked, QStringList{QStringLiteral("bob")});
    }

    // Query 1 asks for bob and is held, then the text becomes "@bo " and query 2 asks for bo. The
    // answer to query 1 does match a user, but for a text that is no longer there, so it must not
    // be written. Query 2 finds nobody, so the text stays "@bo " to the end.
    void dropsAStaleAnswer()
    {
        InlineEmojiInputState input;
        input.setTimings({5});
        Searches searches;
        searches.held = true;
        searches.answers.insert(QStringLiteral("bob"), {user(2, QStringLiteral("bob"))});
        input.setSearchUsers(searches.function());
        input.edited(QStringLiteral("@bob "));
        QVERIFY(KelvuTest::waitUntil([&] { return searches.asked.size() == 1; }));
        input.edited(QStringLiteral("@bo "));
        QVERIFY(KelvuTest::waitUntil([&] { return searches.asked.size() == 2; }));
        // Query 2 stays held here, so a change of the text at this point could come from nothing
        // but the stale answer.
        searches.released = 1;
        QVERIFY2(KelvuTest::waitUntil([&] { return searches.answered == 1; }), "the stale search's answer");
        QCOMPARE(input.text(), QStringLiteral("@bo "));
        searches.released = 2;
        QVERIFY2(KelvuTest::waitUntil([&] { return searches.answered == 2; }), "the current search's answer");
        QCOMPARE(input.text(), QStringLiteral("@bo "));
    }

    void addsMentions()
    {
        InlineEmojiInputState input;
        input.edited(QStringLiteral("你好"));
        // A blank name adds nothing, even with a valid id.
        input.addMention(QStringLiteral("  "), QStringLiteral("3"));
        QCOMPARE(input.text(), QStringLiteral("你好"));
        // Never focused: appended.
        input.addMention(QStringLiteral("x]y"), QStringLiteral("25"));
        // The ] is taken out of the name because it would close the token too early: x]y is
        // written as xy.
        QCOMPARE(input.text(), QStringLiteral("你好[@25:xy]"));
        // Once a selection has been reported, the mention goes in there instead of at the end; 0,
        // 0 is a caret before the first character.
        input.selected(0, 0);
        input.addMention(QStringLiteral("无号"), QString());
        // Without an id the token has neither number nor colon, just the name.
        QCOMPARE(input.text(), QStringLiteral("[@无号]你好[@25:xy]"));
        const CommentSpans spans = input.spans();
        // The text holds a mention, plain characters and a second mention, hence three spans at
        // least, with id 25 in the last.
        QVERIFY(spans.size() >= 3);
        QCOMPARE(spans.constLast().mentionId(), QStringLiteral("25"));
    }

    void appendsPicksAtTheEnd()
    {
        InlineEmojiInputState input;
        input.edited(QStringLiteral("前后"));
        // The caret sits between the two characters, yet picks go to the end, unlike addMention(),
        // which follows the selection. A sticker key is wrapped in brackets, while a text pick is
        // added as it is.
        input.selected(1, 1);
        input.appendPicked(QVariantMap{{QStringLiteral("stickerKey"), QStringLiteral("ac-12")}});
        QCOMPARE(input.text(), QStringLiteral("前后[ac-12]"));
        input.appendPicked(QVariantMap{{QStringLiteral("text"), QStringLiteral("(^_^)")}});
        QCOMPARE(input.text(), QStringLiteral("前后[ac-12](^_^)"));
    }

    void emptinessAndImages()
    {
        InlineEmojiInputState input;
        input.edited(QStringLiteral("   "));
        // Spaces alone count as empty and give no spans, so a blank comment has nothing to send.
        QVERIFY(input.isEmpty());
        QVERIFY(input.spans().isEmpty());
        // An address without a scheme gets https; one that names its scheme is left alone, even
        // plain http.
        QCOMPARE(InlineEmojiInputState::thumbnailAddress(QStringLiteral("//cdn.example/a.png")),
                 QStringLiteral("https://cdn.example/a.png"));
        QCOMPARE(InlineEmojiInputState::thumbnailAddress(QStringLiteral("http://x/a.png")), QStringLiteral("http://x/a.png"));
        input.attachForTest({QStringLiteral("http://x/a.png"), QStringLiteral("http://x/b.png"), QStringLiteral("http://x/a.png")});
        // The text is still blank here; the images alone make the input count as filled.
        QVERIFY(!input.isEmpty());
        // The list is a, b, a and index 2 is the second a. What remains is b, a, so of two equal
        // addresses the earlier one goes and the later one stays.
        input.removeImage(2);
        QCOMPARE(input.images(), (QStringList{QStringLiteral("http://x/b.png"), QStringLiteral("http://x/a.png")}));
    }

    // ---- The composer ----

    void postsWhatTheInputHolds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<QString>("contentHas");
        QTest::newRow("text only") << QStringLiteral("第一条") << QStringList{} << QStringLiteral("第一条");
        QTest::newRow("image only") << QString() << QStringList{QStringLiteral("http://127.0.0.1:1/i.png")} << QString();
        QTest::newRow("mention and sticker") << QStringLiteral("[@25:x] 看 [ac-12]") << QStringList{}
                                             << QStringLiteral("ac-12");
    }
    void postsWhatTheInputHolds()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, images);
        QFETCH(QString, contentHas);
        Fixture fixture;
        fixture.signIn(QStringLiteral("T"), member);
        InlineEmojiInputState input;
        input.edited(text);
        CommentComposerBarState composer;
        composer.setController(fixture.controller.get());
        composer.setCommentAreaId(50001);
        composer.setInput(&input);
        // Attached after the composer was given the input, so submit() has to read the input's
        // current content and not what it held at setInput().
        input.attachForTest(images);
        // The spy is connected before submit(), so the signal cannot be missed however soon it
        // comes.
        QSignalSpy posted(&composer, &CommentComposerBarState::posted);
        KelvuTest::api().setReply(createPath, FakeReply::envelope(nullptr));
        composer.submit();
        QVERIFY(posted.wait(5000));
        const Json body = KelvuTest::api().lastRequest(createPath).jsonBody().value_or(Json());
        QCOMPARE(body["area_id"], Json(50001));
        // content and images both travel as strings with the structured data written inside, so
        // the checks look for fragments instead of comparing JSON values.
        const QString content = QString::fromStdString(body["content"].get<std::string>());
        QVERIFY2(content.contains(contentHas), qPrintable(content));
        QCOMPARE(QString::fromStdString(body["images"].get<std::string>()).contains(u"i.png"), !images.isEmpty());
        // A successful post empties the input, text and images alike; keepsTheInput() covers the
        // opposite.
        QVERIFY(input.isEmpty());
        // Waited for separately, as the posted signal does not promise that the notice is already
        // in the history.
        QVERIFY(KelvuTest::waitUntil([] { return NoticeHost::instance()->history().contains(QStringLiteral("评论已发布")); }));
    }

    void keepsTheInput_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("notice");
        QTest::newRow("signed out") << false << QStringLiteral("请先在“我的”页面登录后再发表评论");
        QTest::newRow("refused") << true << QStringLiteral("发布失败：评论太频繁");
    }
    void keepsTheInput()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, notice);
        Fixture fixture;
        if (signedIn)
            fixture.signIn(QStringLiteral("T"), member);
        InlineEmojiInputState input;
        input.edited(QStringLiteral("留着"));
        input.attachForTest({QStringLiteral("http://127.0.0.1:1/i.png")});
        CommentComposerBarState composer;
        composer.setController(fixture.controller.get());
        composer.setCommentAreaId(50001);
        composer.setInput(&input);
        KelvuTest::api().setReply(createPath, FakeReply::failure(0, QStringLiteral("评论太频繁")));
        composer.submit();
        // Signed out, sending() may be false from the start, so the notice is what ends the wait.
        // This works because init() has emptied the history.
        QVERIFY(KelvuTest::waitUntil([&] { return !composer.sending() && !NoticeHost::instance()->history().isEmpty(); }));
        QCOMPARE(NoticeHost::instance()->history().constLast(), notice);
        QCOMPARE(input.text(), QStringLiteral("留着"));
        QCOMPARE(input.images().size(), 1);
    }

    void blankInputSendsNothing()
    {
        Fixture fixture;
        fixture.signIn(QStringLiteral("T"), member);
        InlineEmojiInputState input;
        input.edited(QStringLiteral("  "));
        CommentComposerBarState composer;
        composer.setController(fixture.controller.get());
        composer.setCommentAreaId(50001);
        composer.setInput(&input);
        composer.submit();
        // Checked without a turn of the event loop: blank input has to be turned down within
        // submit() itself.
        QVERIFY(!composer.sending());
        QCOMPARE(KelvuTest::api().requestCount(createPath), 0);
    }

    // 446 and 445 stand on either side of the width at which the tools fit inline. The bar takes
    // the available width up to a limit of 760.
    void surfaceGeometry_data()
    {
        QTest::addColumn<qreal>("available");
        QTest::addColumn<bool>("inlineTools");
        QTest::addColumn<qreal>("barWidth");
        QTest::newRow("446") << qreal(446) << true << qreal(446);
        QTest::newRow("445") << qreal(445) << false << qreal(445);
        QTest::newRow("very wide") << qreal(2000) << true << qreal(760);
    }
    void surfaceGeometry()
    {
        QFETCH(qreal, available);
        QFETCH(bool, inlineTools);
        QFETCH(qreal, barWidth);
        const qreal bar = CommentComposerBarState::barWidth(available);
        QCOMPARE(bar, barWidth);
        QCOMPARE(CommentComposerBarState::toolsInline(bar), inlineTools);
        // Collapsed: the 56 px circle in the bottom-right corner; open: the bar centred, as tall as the content.
        QCOMPARE(CommentComposerBarState::surfaceRect(available, 120, 0, bar), QRectF(available - 56, 64, 56, 56));
        // For an available width of 2000 the closed circle is at x 1944 and y 64, that is 2000 -
        // 56 and 120 - 56. The open bar starts at x 620, half of 2000 - 760.
        QCOMPARE(CommentComposerBarState::surfaceRect(available, 120, 1, bar), QRectF((available - bar) / 2, 0, bar, 120));
        // Half of the 56 px side, which makes the closed surface a full circle.
        QCOMPARE(CommentComposerBarState::surfaceRadius(0), qreal(28));
        QCOMPARE(CommentComposerBarState::surfaceRadius(1), qreal(18));
    }

    // ---- The mention dialog ----

    void debouncesTheSearch()
    {
        MentionUserDialogState dialog;
        dialog.setTimings({40});
        Searches searches;
        searches.answers.insert(QStringLiteral("abc"), {user(25, QStringLiteral("x"))});
        dialog.setSearchUsers(searches.function());
        QCOMPARE(dialog.emptyText(), QStringLiteral("输入用户名开始搜索"));
        // The second key comes within the pause whatever the machine's load: no turn of the event loop between.
        dialog.typed(QStringLiteral("ab"));
        dialog.typed(QStringLiteral("abc"));
        QVERIFY(KelvuTest::waitUntil([&] { return dialog.results().size() == 1; }));
        QCOMPARE(searches.asked, QStringList{QStringLiteral("abc")});
        QCOMPARE(dialog.pick(0), (QVariantMap{{QStringLiteral("mentionId"), QStringLiteral("25")},
                                               {QStringLiteral("mentionName"), QStringLiteral("x")}}));
        // No entry exists for this text, so the search succeeds with nobody. The wait needs both
        // conditions: loading() alone could be false while the pause is still running.
        dialog.typed(QStringLiteral("zz"));
        QVERIFY(KelvuTest::waitUntil([&] { return searches.asked.size() == 2 && !dialog.loading(); }));
        QCOMPARE(dialog.emptyText(), QStringLiteral("没有找到相关用户"));
        dialog.typed(QString());
        // Twice the pause, so a search wrongly started for the emptied field would be counted. The
        // hint must also return to the opening prompt instead of claiming that nobody was found.
        QVERIFY(waitIdle(80));
        QCOMPARE(searches.asked.size(), 2);
        QCOMPARE(dialog.emptyText(), QStringLiteral("输入用户名开始搜索"));
        // Blank as the client trims, a byte-order mark too.
        dialog.submitted(QStringLiteral("\uFEFF"));
        QVERIFY(waitIdle(80));
        QCOMPARE(searches.asked.size(), 2);
        QCOMPARE(dialog.emptyText(), QStringLiteral("输入用户名开始搜索"));
    }

    // submitted() is used because both searches have to be under way at once; typed text would let
    // the second key cancel the first before it was asked. The results must belong to abc,
    // whichever search finishes last.
    void dropsASlowEarlierSearch()
    {
        MentionUserDialogState dialog;
        Searches searches;
        searches.held = true;
        searches.answers.insert(QStringLiteral("ab"), {user(1, QStringLiteral("ab"))});
        searches.answers.insert(QStringLiteral("abc"), {user(2, QStringLiteral("abc"))});
        dialog.setSearchUsers(searches.function());
        dialog.submitted(QStringLiteral("ab"));
        dialog.submitted(QStringLiteral("abc"));
        QVERIFY(KelvuTest::waitUntil([&] { return searches.asked.size() == 2; }));
        searches.released = 2; // "abc" may answer, and "ab" only after it
        QVERIFY(KelvuTest::waitUntil([&] { return !dialog.loading(); }));
        // The dialog stops loading with the current search, but an overwrite by the other one
        // could follow, so its answer is awaited too.
        QVERIFY2(KelvuTest::waitUntil([&] { return searches.answered == 2; }), "both searches' answers");
        QCOMPARE(dialog.results().size(), 1);
        QCOMPARE(dialog.results().constFirst().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("abc"));
    }

    // ---- The feed page ----

    void imageColumns_data()
    {
        // One image fills one column, two and four use two columns, and three columns begin at
        // five at the latest: four make a square of two by two.
        QTest::addColumn<int>("images");
        QTest::addColumn<int>("columns");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("4") << 4 << 2;
        QTest::newRow("5") << 5 << 3;
        QTest::newRow("9") << 9 << 3;
    }
    void imageColumns()
    {
        QFETCH(int, images);
        QFETCH(int, columns);
        QCOMPARE(FeedDetailState::columnsFor(images), columns);
    }

    void feedPage()
    {
        Fixture fixture;
        // The feed has neither an author nor a creation time, so the page has to fall back to its
        // default name, that name's first letter and an empty date. The content is JSON text
        // inside a JSON string.
        Json feed{{"id", 20009},
                  {"content", "{\"ops\":[{\"insert\":\"今天的晚霞\\n\"}]}"},
                  {"images", Json::array({"http://127.0.0.1:1/a.png", "ftp://x/b.png"})},
                  {"comment_area_id", 25009},
                  {"view_count", 12}};
        KelvuTest::api().setReply(feedPath, FakeReply::failure(404, QStringLiteral("动态不存在或已删除")));
        FeedDetailState state;
        state.setController(fixture.controller.get());
        state.setFeedId(20009);
        state.start();
        QVERIFY(KelvuTest::waitUntil([&] { return state.status() != FeedDetailState::Status::Loading; }));
        QCOMPARE(state.errorText(), QStringLiteral("动态加载失败：动态不存在或已删除"));
        // The reply is swapped before retry(), which sends the same request again on the same
        // state, so recovery from a failure is tested too.
        KelvuTest::api().setReply(feedPath, FakeReply::envelope(feed));
        state.retry();
        QVERIFY(KelvuTest::waitUntil([&] { return state.status() == FeedDetailState::Status::Loaded; }));
        QCOMPARE(state.authorName(), QStringLiteral("Kelvu 用户"));
        QCOMPARE(state.authorLetter(), QStringLiteral("K"));
        QCOMPARE(state.dateText(), QString());
        QCOMPARE(state.imageColumns(), 2);
        // The ftp address is refused, but its entry stays with an empty source. It still counts
        // for the two columns, and the indexes keep matching the feed's own list.
        QCOMPARE(state.images().at(1).toMap().value(QStringLiteral("source")).toString(), QString());
        const ContentPreview card = state.card();
        QCOMPARE(card.type(), 0);
        QCOMPARE(card.title(), QStringLiteral("动态"));
        QCOMPARE(card.cover(), QStringLiteral("http://127.0.0.1:1/a.png"));
        QVERIFY(state.hasCommentArea());
        // The inset depends on the composer: 96 while it is closed, 160 once it is expanded.
        QCOMPARE(state.bottomInset(), 96);
        state.expandComposer();
        QCOMPARE(state.bottomInset(), 160);
        QCOMPARE(state.storageKey(), QStringLiteral("feed-detail-20009"));
    }
};

// Q_OBJECT stands in a .cpp file here, so the .moc file has to be included after the class;
// without it the class's meta-object is undefined at link time.
KELVU_TEST_MAIN(TestCommentComposerState)
#include "tst_comment_composer_state.moc"
