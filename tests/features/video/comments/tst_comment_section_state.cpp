/*
 * Exercises a comment section: its list, the cards with their likes, deletion and pages of
 * replies, and the dialog that posts a reply. A case sets the fake API's reply, calls start() on a
 * Section, waits with loaded() and then works on the card of a row. Small builders make the
 * server's JSON and bare records for the merge functions. Where the order of answers matters, the
 * API holds the replies and the test releases them. A posted or deleted reply goes through the
 * card, which keeps the total and the shown replies in step.
 */
#include "app/controller/controller_fixture.h"
#include "shared_ui/inline_emoji_input_state.h"
#include "app/shell/notice_host.h"
#include "app/shell/dialogs.h"
#include "features/video/comments/comment_card_state.h"
#include "features/video/comments/comment_reply_dialog_state.h"
#include "features/video/comments/comment_section_state.h"
#include "features/video/comments/comment_text.h"

#include <QSignalSpy>

using namespace ControllerTest;

namespace {

const QString listPath = QStringLiteral("/v1/comment/list");
const QString repliesPath = QStringLiteral("/v1/comment/reply_list");
const QString likePath = QStringLiteral("/v1/like/like");
const QString deletePath = QStringLiteral("/v1/comment/delete");
const QString replyPath = QStringLiteral("/v1/comment/create_reply");
const QString profilePath = QStringLiteral("/v1/user/get_user");
const QString followCountPath = QStringLiteral("/v1/follow/count");
// The signed-in user's id. A comment or reply with this user_id counts as the user's own and may
// be deleted.
constexpr qint64 member = 10001;

// Builds a comment as the server sends it, with three likes and not liked by the user, the
// starting point of the like cases. The content is JSON text inside a string.
Json comment(qint64 id, qint64 userId = 7, const QString &name = QStringLiteral("七"), int replies = 0,
             const QString &avatar = QString())
{
    Json item{{"id", id},
              {"user_id", userId},
              {"content", "{\"ops\":[{\"insert\":\"你好\\n\"}]}"},
              {"created_at", "2024-03-07 10:00:00"},
              {"like_status", {{"like", {{"count", 3}, {"is_active", false}}}}},
              {"reply_count", replies}};
    // With neither name nor avatar the user object is left out altogether, which is how a nameless
    // author arrives. With just an avatar it is present with a blank name, a case the cards treat
    // differently.
    if (!name.isEmpty() || !avatar.isEmpty())
        item["user"] = Json{{"id", userId}, {"name", JsonText::toStd(name)}, {"avatar", JsonText::toStd(avatar)}};
    return item;
}

Json list(std::initializer_list<Json> items)
{
    // Starting from an empty array keeps the result an array for one item too; braces around a
    // single Json could be taken as a copy of that item.
    Json array = Json::array();
    for (const Json &item : items)
        array.push_back(item);
    return array;
}

// An id is enough for the merge and remove cases, which tell replies apart by nothing else.
CommunityComment record(qint64 id)
{
    CommunityComment::Fields fields;
    fields.id = id;
    return CommunityComment(fields);
}

// Keeps the order, so comparing the results also checks where new replies are put.
QList<qint64> ids(const QList<CommunityComment> &comments)
{
    QList<qint64> out;
    for (const CommunityComment &c : comments)
        out.append(c.id());
    return out;
}

// The fixture is declared before the state and so destroyed after it: the controller still exists
// while the state is being torn down.
struct Section
{
    Fixture fixture;
    std::unique_ptr<CommentSectionState> state = std::make_unique<CommentSectionState>();

    // Leaves the state unstarted, because the list reply has to be set before start() sends the
    // request.
    explicit Section(bool signedIn = true)
    {
        if (signedIn)
            fixture.signIn(QStringLiteral("T"), member);
        state->setController(fixture.controller.get());
        state->setCommentAreaId(50001);
    }
    // True means that loading has ended, not that it went well: Failed and Empty end the wait too,
    // so cases that care check the status afterwards. Idle is excluded so that the wait cannot end
    // before loading has begun.
    bool loaded()
    {
        return KelvuTest::waitUntil([&] {
            return state->status() != CommentSectionState::Status::Loading
                && state->status() != CommentSectionState::Status::Idle;
        });
    }
    // Gives null when the row holds no card of this type. Asking for a row can be what creates its
    // card, so the moment of the call matters in the author lookup cases.
    CommentCardState *card(int row) { return qobject_cast<CommentCardState *>(state->cards()->cardAt(row)); }
};

} // namespace

// A check placed directly after a call, with no wait, states that the decision is made within the
// call. Whatever depends on a reply is waited for.
class TestCommentSectionState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Several cases compare the whole notice history or an exact request count, so anything left
    // over from an earlier case or data row would make them fail.
    void init()
    {
        KelvuTest::api().reset();
        installTokenCheck(KelvuTest::api());
        tokens().clear();
        NoticeHost::instance()->clearHistory();
    }

    void mergesReplyPages_data()
    {
        QTest::addColumn<QList<qint64>>("existing");
        QTest::addColumn<QList<qint64>>("incoming");
        QTest::addColumn<QList<qint64>>("merged");
        QTest::newRow("appends new") << QList<qint64>{1, 2} << QList<qint64>{3, 4} << QList<qint64>{1, 2, 3, 4};
        // Pages shift when replies are added or removed between two requests, so a reply can come
        // twice: with 1 and 2 shown, a page of 2 and 3 adds just 3.
        QTest::newRow("drops shown") << QList<qint64>{1, 2} << QList<qint64>{2, 3} << QList<qint64>{1, 2, 3};
        // Duplicates within one page count as well: of 5, 6, 5 the first 5 stays and the second is
        // dropped.
        QTest::newRow("duplicate inside the page") << QList<qint64>{} << QList<qint64>{5, 6, 5}
                                                   << QList<qint64>{5, 6};
        QTest::newRow("all shown") << QList<qint64>{1} << QList<qint64>{1} << QList<qint64>{1};
    }
    void mergesReplyPages()
    {
        QFETCH(QList<qint64>, existing);
        QFETCH(QList<qint64>, incoming);
        QFETCH(QList<qint64>, merged);
        QList<CommunityComment> a, b;
        for (qint64 id : existing)
            a.append(record(id));
        for (qint64 id : incoming)
            b.append(record(id));
        QCOMPARE(ids(mergeCommentReplyPages(a, b)), merged);
        // Removing the first merged id must leave the rest in order: 1, 2, 3 without 1 gives 2, 3.
        // constFirst() needs an element, so a new row must not have an empty merged list.
        QCOMPARE(ids(removeCommentReply(mergeCommentReplyPages(a, b), merged.constFirst())), merged.mid(1));
    }

    void initialText_data()
    {
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("named") << qint64(12) << QStringLiteral("bob") << QStringLiteral("回复[@12:bob]：");
        // Zero and negative ids are not written, but the colon stays, so the token still reads as
        // a mention with a name.
        QTest::newRow("no id") << qint64(0) << QStringLiteral("bob") << QStringLiteral("回复[@:bob]：");
        QTest::newRow("negative id") << qint64(-3) << QStringLiteral("bob") << QStringLiteral("回复[@:bob]：");
        QTest::newRow("nameless author") << qint64(9) << QStringLiteral("用户 9") << QStringLiteral("回复[@9:用户 9]：");
        // The bracket is dropped because it would end the token inside the name: a]b becomes ab.
        QTest::newRow("bracket in the name") << qint64(4) << QStringLiteral("a]b") << QStringLiteral("回复[@4:ab]：");
    }
    void initialText()
    {
        QFETCH(qint64, userId);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(commentReplyInitialText(userId, name), text);
    }

    void formatsDates()
    {
        // Late in the evening on purpose. Read as UTC, 23:30 in a zone five hours behind would
        // already be 04:30 on the 8th; the local day has to be shown.
        QCOMPARE(formatDate(QDateTime(QDate(2024, 3, 7), QTime(23, 30), Qt::LocalTime)), QStringLiteral("2024-03-07"));
        QCOMPARE(formatDate(std::nullopt), QString());
    }

    // The server's data may be the array itself or an object with the array under list; both must
    // give the same cards.
    void showsTheFirstPage_data()
    {
        QTest::addColumn<bool>("wrapped");
        QTest::newRow("array") << false;
        QTest::newRow("list member") << true;
    }
    void showsTheFirstPage()
    {
        QFETCH(bool, wrapped);
        Section section;
        // The middle comment has id 0 and is skipped, so three items make two cards and row 1
        // holds id 2.
        const Json items = list({comment(1), comment(0), comment(2)});
        KelvuTest::api().setReply(listPath, FakeReply::envelope(wrapped ? Json{{"list", items}} : items));
        section.state->start();
        QVERIFY(section.loaded());
        QCOMPARE(section.state->status(), CommentSectionState::Status::Loaded);
        QCOMPARE(section.state->cards()->rowCount(), 2);
        QCOMPARE(section.card(1)->comment().id(), qint64(2));
        // Pages are counted from 1, not from 0.
        QCOMPARE(KelvuTest::api().lastRequest(listPath).queryValue(QStringLiteral("page")), QStringLiteral("1"));
    }

    void showsEmptyAndFailure()
    {
        Section section;
        KelvuTest::api().setReply(listPath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        section.state->start();
        // loaded() is true here as well, since a failure also ends the loading. The same state
        // then recovers through reload().
        QVERIFY(section.loaded());
        QCOMPARE(section.state->status(), CommentSectionState::Status::Failed);
        QCOMPARE(section.state->errorText(), QStringLiteral("评论加载失败：服务繁忙"));
        KelvuTest::api().setReply(listPath, FakeReply::envelope(Json::array()));
        section.state->reload();
        QVERIFY(section.loaded());
        // A successful reply without comments has a status of its own, so the view can tell it
        // from a list with cards.
        QCOMPARE(section.state->status(), CommentSectionState::Status::Empty);
    }

    void dropsAnEarlierReload()
    {
        Section section;
        // Both requests are kept open so that they can be answered in reverse order.
        KelvuTest::api().holdReplies(listPath);
        KelvuTest::api().setReply(listPath, FakeReply::envelope(list({comment(1)})));
        section.state->start();
        QVERIFY(KelvuTest::api().waitForRequests(listPath, 1));
        // Changed only after the first request has arrived, so the two requests get different
        // lists and the row count tells which one is shown: one row for the first, two for the
        // second.
        KelvuTest::api().setReply(listPath, FakeReply::envelope(list({comment(2), comment(3)})));
        section.state->reload();
        QVERIFY(KelvuTest::api().waitForRequests(listPath, 2));
        // The newer request is answered first and fills the list. The older reply follows when it
        // no longer matters and must not put its single comment back.
        KelvuTest::api().releaseHeld(listPath, 1);
        QVERIFY(section.loaded());
        KelvuTest::api().releaseAllHeld(listPath);
        // Nothing shows when the late reply has been taken; a change it made after this would only pass here.
        QTest::qWait(50);
        QCOMPARE(section.state->cards()->rowCount(), 2);
    }

    void likeFailureRevertsSilently()
    {
        Section section;
        KelvuTest::api().setReply(listPath, FakeReply::envelope(list({comment(1)})));
        section.state->start();
        QVERIFY(section.loaded());
        CommentCardState *card = section.card(0);
        // Held so that the state between the tap and the answer can be observed.
        KelvuTest::api().holdReplies(likePath);
        KelvuTest::api().setReply(likePath, FakeReply::failure(500, QStringLiteral("失败"), 500));
        card->toggleLike();
        // The like shows at once, before the server has answered: the count goes from 3 to 4. The
        // failure has to undo both the flag and the count.
        QVERIFY(card->liked());
        QCOMPARE(card->likes(), qint64(4));
        card->toggleLike(); // ignored while the first runs
        QVERIFY(KelvuTest::api().waitForRequests(likePath, 1));
        KelvuTest::api().releaseAllHeld(likePath);
        // liking() stays true for as long as the request runs and is what blocks a second tap.
        QVERIFY(KelvuTest::waitUntil([&] { return !card->liking(); }));
        QVERIFY(!card->liked());
        QCOMPARE(card->likes(), qint64(3));
        // One request for two taps shows that the second was dropped and not queued.
        QCOMPARE(KelvuTest::api().requestCount(likePath), 1);
        // Unlike a failed post, a failed like gives no message; the reverted count is the only
        // sign.
        QVERIFY(NoticeHost::instance()->history().isEmpty());
    }

    void likeSignedOutShowsTheNotice()
    {
        Section section(false);
        KelvuTest::api().setReply(listPath, FakeReply::envelope(list({comment(1)})));
        section.state->start();
        QVERIFY(section.loaded());
        section.card(0)->toggleLike();
        QVERIFY(!section.card(0)->liked());
        // Read without waiting: the notice is raised within toggleLike(), and the like never shows
        // even briefly.
        QCOMPARE(NoticeHost::instance()->history(), QStringList{QStringLiteral("请先在“我的”页面登录后再点赞")});
    }

    void deletesOwnThenReloads()
    {
        Section section;
        KelvuTest::api().setReply(listPath, FakeReply::envelope(list({comment(5, member, QStringLiteral("我"))})));
        KelvuTest::api().setReply(deletePath, FakeReply::envelope(nullptr));
        section.state->start();
        QVERIFY(section.loaded());
        CommentCardState *card = section.card(0);
        QVERIFY(card->own());
        // Takes the place of the confirmation dialog. It agrees only to the expected title, so a
        // wrong title would cancel the deletion and the wait for the second list request would
        // fail.
        card->setConfirm([](ConfirmRequest request) -> QCoro::Task<bool> {
            co_return request.title == QStringLiteral("删除评论");
        });
        card->confirmDelete();
        // The first list request came from start(); the second is the reload that follows the
        // deletion.
        QVERIFY(KelvuTest::api().waitForRequests(listPath, 2));
        QCOMPARE(KelvuTest::api().lastRequest(deletePath).jsonBody().value_or(Json()), (Json{{"comment_id", 5}}));
        QVERIFY(KelvuTest::waitUntil([] { return NoticeHost::instance()->history().contains(QStringLiteral("评论已删除")); }));
    }

    void refusesToDeleteAnother()
    {
        Section section;
        // Author 99 is not the signed-in member. No confirmation is set either, since the refusal
        // has to come before the question and before any request.
        KelvuTest::api().setReply(listPath, FakeReply::envelope(list({comment(5, 99)})));
        section.state->start();
        QVERIFY(section.loaded());
        section.card(0)->confirmDelete();
        QCOMPARE(NoticeHost::instance()->history(), QStringList{QStringLiteral("只能删除自己的评论")});
        QCOMPARE(KelvuTest::api().requestCount(deletePath), 0);
    }

    void looksUpANamelessAuthorOnce()
    {
        Section section;
        // Two comments by the same author without a user object, so both cards need the same
        // profile.
        KelvuTest::api().setReply(listPath, FakeReply::envelope(list({comment(1, 4242, QString()), comment(2, 4242, QString())})));
        KelvuTest::api().setReply(profilePath, FakeReply::envelope(Json{{"id", 4242}, {"name", "查到的名字"}}));
        KelvuTest::api().setReply(followCountPath, FakeReply::envelope(Json{{"fans", 1}}));
        section.state->start();
        QVERIFY(section.loaded());
        CommentCardState *first = section.card(0);
        // Shown until the profile arrives. Asking for the card is enough to get the lookup going.
        QCOMPARE(first->shownName(), QStringLiteral("加载中…"));
        QVERIFY(KelvuTest::waitUntil([&] { return first->shownName() == QStringLiteral("查到的名字"); }));
        // The second card is first asked for when the profile is already known, so it has the name
        // at once, and the request count stays at 1.
        QCOMPARE(section.card(1)->shownName(), QStringLiteral("查到的名字"));
        QCOMPARE(KelvuTest::api().requestCount(profilePath), 1);
    }

    void namelessEdgeCases()
    {
        Section section;
        // Id 0 belongs to nobody who could be looked up, so that card shows its fallback name at
        // once instead of the loading text. The second author has an avatar but no name.
        KelvuTest::api().setReply(listPath, FakeReply::envelope(list({comment(1, 0, QString()),
                                                                       comment(2, 5151, QString(), 0, QStringLiteral("http://127.0.0.1:1/a.png"))})));
        KelvuTest::api().setReply(profilePath, FakeReply::envelope(Json{{"id", 5151}, {"name", "名字"}}));
        KelvuTest::api().setReply(followCountPath, FakeReply::envelope(Json{{"fans", 1}}));
        section.state->start();
        QVERIFY(section.loaded());
        QVERIFY(section.card(1)); // cards are made as they are first shown
        QCOMPARE(section.card(0)->shownName(), QStringLiteral("用户 0"));
        QCOMPARE(section.card(0)->letter(), QStringLiteral("U"));
        // With an avatar of its own the card keeps it and its id, though the profile is looked up.
        QVERIFY(KelvuTest::api().waitForRequests(profilePath, 1));
        QCOMPARE(section.card(1)->shownName(), QStringLiteral("用户 5151"));
        QCOMPARE(section.card(1)->shownAvatar(), QStringLiteral("http://127.0.0.1:1/a.png"));
    }

    void pagesReplies()
    {
        Section section;
        // The comment claims five replies while the first page brings two. That difference is what
        // offers another page and gives the 2/5 in the text.
        KelvuTest::api().setReply(listPath, FakeReply::envelope(list({comment(1, 7, QStringLiteral("七"), 5)})));
        section.state->start();
        QVERIFY(section.loaded());
        CommentCardState *card = section.card(0);
        KelvuTest::api().setReply(repliesPath, FakeReply::envelope(list({comment(11), comment(12)})));
        // Opening the replies for the first time loads page 1.
        card->toggleReplies();
        QVERIFY(KelvuTest::waitUntil([&] { return !card->loadingReplies(); }));
        QCOMPARE(card->replies().size(), 2);
        QVERIFY(card->hasMoreReplies());
        QCOMPARE(card->moreRepliesText(), QStringLiteral("加载更多回复（已显示 2/5）"));
        // A page of replies already shown ends the paging, whatever the count says.
        KelvuTest::api().setReply(repliesPath, FakeReply::envelope(list({comment(12), comment(11)})));
        // true asks for the page after the last one loaded. Both of its replies are known, so the
        // merge adds nothing. If the count alone decided, 2 of 5 would go on offering a page that
        // never brings more.
        card->loadReplies(true);
        QVERIFY(KelvuTest::waitUntil([&] { return !card->loadingMoreReplies(); }));
        QCOMPARE(KelvuTest::api().lastRequest(repliesPath).queryValue(QStringLiteral("page")), QStringLiteral("2"));
        QVERIFY(!card->hasMoreReplies());
        QCOMPARE(card->replies().size(), 2);
    }

    // Four requests in a row: page 1 fails, the retry gets page 1, page 2 fails, the retry asks
    // for page 2. A retry has to repeat the page that failed, neither starting over nor skipping
    // ahead.
    void retriesTheFailedPage()
    {
        Section section;
        // The large count keeps a further page on offer after the single reply of page 1.
        KelvuTest::api().setReply(listPath, FakeReply::envelope(list({comment(1, 7, QStringLiteral("七"), 50)})));
        section.state->start();
        QVERIFY(section.loaded());
        CommentCardState *card = section.card(0);
        KelvuTest::api().setReply(repliesPath, FakeReply::failure(500, QStringLiteral("坏了")));
        card->toggleReplies();
        QVERIFY(KelvuTest::waitUntil([&] { return !card->replyError().isEmpty(); }));
        QCOMPARE(card->replyError(), QStringLiteral("回复加载失败：坏了"));
        KelvuTest::api().setReply(repliesPath, FakeReply::envelope(list({comment(11)})));
        card->retryReplies();
        QVERIFY(KelvuTest::waitUntil([&] { return card->replyPage() == 1; }));
        KelvuTest::api().setReply(repliesPath, FakeReply::failure(500, QStringLiteral("坏了")));
        card->loadReplies(true);
        QVERIFY(KelvuTest::waitUntil([&] { return !card->replyError().isEmpty(); }));
        // A failed further page leaves the replies already loaded in place.
        QCOMPARE(card->replies().size(), 1);
        card->retryReplies();
        QVERIFY(KelvuTest::waitUntil([&] { return KelvuTest::api().requestCount(repliesPath) == 4; }));
        QCOMPARE(KelvuTest::api().lastRequest(repliesPath).queryValue(QStringLiteral("page")), QStringLiteral("2"));
    }

    void postedAndDeletedRepliesMoveTheCount()
    {
        Section section;
        KelvuTest::api().setReply(listPath, FakeReply::envelope(list({comment(1)})));
        section.state->start();
        QVERIFY(section.loaded());
        CommentCardState *card = section.card(0);
        QCOMPARE(card->replyTotal(), qint64(0));

        InlineEmojiInputState input;
        input.edited(QStringLiteral("回复[@7:七]：好的"));
        CommentReplyDialogState dialog;
        dialog.setController(section.fixture.controller.get());
        dialog.setCard(card);
        dialog.setInput(&input);
        QSignalSpy finished(&dialog, &CommentReplyDialogState::finished);
        KelvuTest::api().setReply(replyPath, FakeReply::envelope(nullptr));
        // Set before submit(), because a successful post makes the card fetch its replies again
        // from page 1.
        KelvuTest::api().setReply(repliesPath, FakeReply::envelope(list({comment(21, member, QStringLiteral("我"))})));
        dialog.submit();
        QVERIFY(finished.wait(5000));
        const Json body = KelvuTest::api().lastRequest(replyPath).jsonBody().value_or(Json());
        QCOMPARE(body["comment_id"], Json(1));
        // A string that holds an empty list, not an empty JSON array.
        QCOMPARE(body["images"], Json("[]"));
        QVERIFY(QString::fromStdString(body["content"].get<std::string>()).contains(QStringLiteral("七")));
        // The total has already gone up when the dialog reports that it has finished, so no wait
        // is needed; the reply itself comes with the fetched page and is waited for.
        QCOMPARE(card->replyTotal(), qint64(1));
        QVERIFY(KelvuTest::waitUntil([&] { return card->replies().size() == 1; }));
        QCOMPARE(KelvuTest::api().lastRequest(repliesPath).queryValue(QStringLiteral("page")), QStringLiteral("1"));

        auto *reply = qobject_cast<CommentReplyState *>(card->replies().constFirst());
        // The fetched reply carries the member's id, which is what allows its deletion.
        QVERIFY(reply->own());
        reply->setConfirm([](ConfirmRequest) -> QCoro::Task<bool> { co_return true; });
        KelvuTest::api().setReply(deletePath, FakeReply::envelope(nullptr));
        reply->confirmDelete();
        // The deletion brings the total back from 1 to 0 and takes the reply out of the list, so
        // the two do not drift apart.
        QVERIFY(KelvuTest::waitUntil([&] { return card->replyTotal() == 0; }));
        QVERIFY(card->replies().isEmpty());
        QVERIFY(NoticeHost::instance()->history().contains(QStringLiteral("回复已删除")));
    }

    void replyDialogClosedMidPostAddsNothing()
    {
        Section section;
        KelvuTest::api().setReply(listPath, FakeReply::envelope(list({comment(1)})));
        section.state->start();
        QVERIFY(section.loaded());
        CommentCardState *card = section.card(0);
        InlineEmojiInputState input;
        input.edited(QStringLiteral("晚到的回复"));
        // On the heap, so that the test can destroy it while its request is still open. The input
        // and the card outlive it.
        auto dialog = std::make_unique<CommentReplyDialogState>();
        dialog->setController(section.fixture.controller.get());
        dialog->setCard(card);
        dialog->setInput(&input);
        KelvuTest::api().holdReplies(replyPath);
        KelvuTest::api().setReply(replyPath, FakeReply::envelope(nullptr));
        dialog->submit();
        // Set within submit(), which is why the second call right after it is turned away.
        QVERIFY(dialog->submitting());
        dialog->submit(); // one at a time
        QVERIFY(KelvuTest::api().waitForRequests(replyPath, 1));
        // Closing the dialog ends its part in the post. The late success must neither raise the
        // card's total nor start a fetch of the replies, even though the server has accepted the
        // reply.
        dialog.reset();
        KelvuTest::api().releaseAllHeld(replyPath);
        // Nothing shows when the late reply has been taken; a change it made after this would only pass here.
        QTest::qWait(100);
        QCOMPARE(card->replyTotal(), qint64(0));
        QCOMPARE(KelvuTest::api().requestCount(repliesPath), 0);
        QCOMPARE(KelvuTest::api().requestCount(replyPath), 1);
    }

    void replyFailureKeepsTheText()
    {
        Section section;
        KelvuTest::api().setReply(listPath, FakeReply::envelope(list({comment(1)})));
        section.state->start();
        QVERIFY(section.loaded());
        InlineEmojiInputState input;
        input.edited(QStringLiteral("再试一次"));
        CommentReplyDialogState dialog;
        dialog.setController(section.fixture.controller.get());
        dialog.setCard(section.card(0));
        dialog.setInput(&input);
        KelvuTest::api().setReply(replyPath, FakeReply::failure(0, QStringLiteral("太快了")));
        dialog.submit();
        // This cannot end too early, since submit() sets the flag before it returns.
        QVERIFY(KelvuTest::waitUntil([&] { return !dialog.submitting(); }));
        // The failure appears in the dialog itself, and the text stays so that it can be sent
        // again.
        QCOMPARE(dialog.error(), QStringLiteral("回复失败：太快了"));
        QCOMPARE(input.text(), QStringLiteral("再试一次"));
    }

    void replySignedOutShowsTheNotice()
    {
        Section section(false);
        KelvuTest::api().setReply(listPath, FakeReply::envelope(list({comment(1)})));
        section.state->start();
        QVERIFY(section.loaded());
        bool opened = false;
        // Called when the reply dialog should open; signed out, the card has to stop before that
        // and show the notice instead.
        section.card(0)->setOpenDialog([&](QVariantMap) { opened = true; });
        section.card(0)->showReplyComposer();
        QVERIFY(!opened);
        QCOMPARE(NoticeHost::instance()->history(), QStringList{QStringLiteral("请先在“我的”页面登录后再回复")});
    }

    void imagesPassTheFilter()
    {
        Section section;
        Json item = comment(1);
        // Indexing creates content_ext on the way, as comment() does not include it.
        item["content_ext"]["images"] = list({"http://127.0.0.1:1/a.png", "javascript:alert(1)"});
        KelvuTest::api().setReply(listPath, FakeReply::envelope(list({item})));
        section.state->start();
        QVERIFY(section.loaded());
        const QVariantList images = section.card(0)->images();
        // The refused address keeps its place with an empty source, so the positions still match
        // the server's list.
        QCOMPARE(images.size(), 2);
        QCOMPARE(images.at(0).toMap().value(QStringLiteral("source")).toString(), QStringLiteral("http://127.0.0.1:1/a.png"));
        // The tag joins the comment's id, the image's index and the address: 1, 0 and a.png's
        // address. The index keeps two equal addresses within a comment apart, the id the same
        // address in two comments.
        QCOMPARE(images.at(0).toMap().value(QStringLiteral("tag")).toString(),
                 QStringLiteral("comment-image-1-0-http://127.0.0.1:1/a.png"));
        QCOMPARE(images.at(1).toMap().value(QStringLiteral("source")).toString(), QString());
    }
};

// As in any source file that declares a Q_OBJECT class, the .moc include has to follow the class
// definition.
KELVU_TEST_MAIN(TestCommentSectionState)
#include "tst_comment_section_state.moc"
