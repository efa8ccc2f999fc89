/*
 * Runs the message list's state against canned service replies and compares the shown user ids,
 * the paging fields, the notices and the number of requests sent. Each test sets its conversation
 * replies first and then calls startList(), because starting the state already asks for page 1.
 * Request counts serve as evidence in both directions: a wait shows that a request came, an
 * unchanged count that none did. Tasks that depend on a sheet, a pushed page or a held reply are
 * kept in a variable and awaited only after the test has supplied what they wait for.
 */
#include "features/message/message_list_page_state.h"
#include "message_fixture.h"
#include "support/await_task.h"

#include <QtTest>

using namespace ControllerTest;
using namespace MessageTest;

namespace {

// Keeps row order and repeats, so comparing the result also catches a reordered list or a member
// shown twice.
QList<qint64> shownIds(MessageListPageState &state)
{
    QList<qint64> ids;
    for (const MessageConversation &conversation : state.conversations()->items())
        ids.append(conversation.userId());
    return ids;
}

// Both ends are included: range(1, 20) gives 20 ids.
QList<qint64> range(qint64 first, qint64 last)
{
    QList<qint64> ids;
    for (qint64 id = first; id <= last; ++id)
        ids.append(id);
    return ids;
}

} // namespace

// The conversation list against the fake service: paging by user id, the removal after its confirmation,
// returning from a conversation, the unread count it watches, and first pages that overtake next ones.
class TestMessageListPageState : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    // Is given a plain pointer to the controller that the fixture holds, so it must not outlive f.
    std::unique_ptr<MessageListPageState> state;

    // Returns once the first load has ended either way, which lets failures() use it too; a test
    // that needs the list has to check loaded() or the rows itself.
    void startList()
    {
        state = std::make_unique<MessageListPageState>();
        state->setController(f->controller.get());
        state->start();
        QVERIFY(KelvuTest::waitUntil([&] { return state->loaded() || !state->error().isEmpty(); }));
    }

private Q_SLOTS:
    // QtTest calls this before each test and each data row. The tests compare absolute request
    // counts and the whole list of notices, so both have to start from nothing every time.
    void init()
    {
        resetServices();
        installTokenCheck(KelvuTest::api());
        NoticeHost::instance()->clearHistory();
        KelvuTest::api().setReply(countsPath, counts(0));
        f = std::make_unique<Fixture>();
        f->signIn(QStringLiteral("A"), 10001);
    }
    void cleanup()
    {
        // The state goes before the fixture because it was handed the fixture's controller.
        state.reset();
        f.reset();
    }

    // "second" is the reply queued for page 2, and "requests" counts page 1 as well.
    void paging_data()
    {
        QTest::addColumn<QList<qint64>>("first");
        QTest::addColumn<QList<qint64>>("second");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("requests");
        // Repeats within page 1 stay, and the empty second page ends paging.
        QTest::newRow("a member twice on page 1 shows twice")
            << QList<qint64>{5, 5, 6} << QList<qint64>{} << QList<qint64>{5, 5, 6} << false << 2 << 2;
        // 3 is already shown and the second 21 repeats the first, so only 21 and 22 are added. New
        // rows came, so hasMore stays true.
        QTest::newRow("later pages drop known and repeated members")
            << range(1, 20) << QList<qint64>{3, 21, 21, 22} << range(1, 22) << true << 2 << 2;
        QTest::newRow("a page of known members ends paging, the page number advances")
            << range(1, 20) << QList<qint64>{1, 2} << range(1, 20) << false << 2 << 2;
        // The empty first page already clears hasMore, so loadMore() sends nothing, the reply with
        // 7 is not used and the page stays 1.
        QTest::newRow("an empty first page never asks for page 2")
            << QList<qint64>{} << QList<qint64>{7} << QList<qint64>{} << false << 1 << 1;
    }
    void paging()
    {
        QFETCH(QList<qint64>, first);
        QFETCH(QList<qint64>, second);
        QFETCH(QList<qint64>, shown);
        QFETCH(bool, hasMore);
        QFETCH(int, page);
        QFETCH(int, requests);
        auto &api = KelvuTest::api();
        // Queued replies are taken in order: the first by startList(), the second by loadMore().
        api.enqueueReply(conversationsPath, conversations(first));
        api.enqueueReply(conversationsPath, conversations(second));
        startList();
        QVERIFY(state->loaded());
        KELVU_AWAIT(state->loadMore());
        QCOMPARE(shownIds(*state), shown);
        QCOMPARE(state->hasMore(), hasMore);
        QCOMPARE(state->page(), page);
        QCOMPARE(api.requestCount(conversationsPath), requests);
        if (requests == 2)
            QCOMPARE(api.lastRequest(conversationsPath).queryValue(QStringLiteral("page")), QStringLiteral("2"));
        // Rows of the model stay distinct although a member repeats.
        QSet<QString> keys;
        for (int row = 0; row < state->conversations()->rowCount(); ++row)
            keys.insert(state->conversations()->index(row).data(Qt::UserRole + 1).toString());
        // A set drops repeats, so equal sizes mean a separate key for each row: {5, 5, 6} must
        // give three keys, not two.
        QCOMPARE(keys.size(), shown.size());
    }

    // A failed first load shows its error until a list comes; a failure later keeps the list.
    void failures()
    {
        auto &api = KelvuTest::api();
        api.enqueueReply(conversationsPath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        startList();
        QCOMPARE(state->error(), QStringLiteral("加载会话失败：服务繁忙"));
        QVERIFY(!state->loaded());
        api.enqueueReply(conversationsPath, conversations({1, 2}));
        KELVU_AWAIT(state->reload());
        QCOMPARE(shownIds(*state), (QList<qint64>{1, 2}));
        QVERIFY(state->error().isEmpty());
        // The same reply as for the first load, so the different outcome comes from the list that
        // is already there.
        api.enqueueReply(conversationsPath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        KELVU_AWAIT(state->reload());
        QCOMPARE(shownIds(*state), (QList<qint64>{1, 2}));
        QVERIFY(state->error().isEmpty());
    }

    void removal_data()
    {
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::addColumn<QString>("notice");
        QTest::newRow("confirmed") << qint64(2) << true << false << QList<qint64>{1, 3} << QStringLiteral("会话已删除");
        QTest::newRow("refused by the service")
            << qint64(2) << true << true << QList<qint64>{1, 2, 3} << QStringLiteral("删除会话失败：会话不存在");
        QTest::newRow("cancelled") << qint64(2) << false << false << QList<qint64>{1, 2, 3} << QString();
        // Although confirm is true, no sheet may open and no request may go out: the id alone
        // stops the removal.
        QTest::newRow("no member") << qint64(0) << true << false << QList<qint64>{1, 2, 3} << QString();
    }
    void removal()
    {
        QFETCH(qint64, uid);
        QFETCH(bool, confirm);
        QFETCH(bool, fails);
        QFETCH(QList<qint64>, shown);
        QFETCH(QString, notice);
        // Has to exist before confirmRemove() runs, as the sheet is recorded in its stack and
        // answered through its navigator.
        Navigation nav;
        auto &api = KelvuTest::api();
        api.setReply(conversationsPath, conversations({1, 2, 3}));
        startList();
        if (fails)
            api.setReply(removePath, FakeReply::failure(0, QStringLiteral("会话不存在")));
        else
            api.setReply(removePath, FakeReply::envelope(nullptr));
        const int countReads = api.requestCount(countsPath);

        // Not awaited here: for a real member the task finishes only after the sheet is answered
        // below.
        auto removing = state->confirmRemove(uid, QStringLiteral("会员2"));
        if (uid <= 0) {
            QVERIFY(removing.isReady());
            QVERIFY(nav.stack.sheets.isEmpty());
        } else {
            QCOMPARE(nav.stack.sheets.size(), 1);
            const QVariantMap asked = nav.stack.sheets.constFirst().properties;
            QCOMPARE(asked.value(QStringLiteral("title")).toString(), QStringLiteral("删除会话"));
            QCOMPARE(asked.value(QStringLiteral("message")).toString(),
                     QStringLiteral("确定从私信列表中删除与“会员2”的会话吗？"));
            QVERIFY(asked.value(QStringLiteral("destructive")).toBool());
            // Hands the user's answer to the waiting task; false stands for cancelling.
            nav.navigator.pop(confirm);
            KELVU_AWAIT(std::move(removing));
        }
        QCOMPARE(shownIds(*state), shown);
        // A refused removal still counts as one request; only the cancelled row and uid 0 expect
        // none.
        QCOMPARE(api.requestCount(removePath), uid > 0 && confirm ? 1 : 0);
        if (uid > 0 && confirm)
            QCOMPARE(api.lastRequest(removePath).jsonBody().value_or(Json()), (Json{{"uid", uid}}));
        QCOMPARE(notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        // Must be empty after a refusal too, or the row would stay marked as being removed.
        QVERIFY(state->removingIds().isEmpty());
        if (notice == QStringLiteral("会话已删除"))
            QVERIFY(api.waitForRequests(countsPath, countReads + 1));
    }

    // Back from a conversation: the counts are read again and page 1 replaces what paging merged.
    void returningFromAConversationReloads()
    {
        Navigation nav;
        auto &api = KelvuTest::api();
        api.enqueueReply(conversationsPath, conversations(range(1, 20)));
        api.enqueueReply(conversationsPath, conversations({21}));
        startList();
        KELVU_AWAIT(state->loadMore());
        QCOMPARE(state->page(), 2);
        // Both queued pages are used up by now, so this reply answers the reload after the return.
        api.setReply(conversationsPath, conversations({4, 5}));
        const int countReads = api.requestCount(countsPath);

        auto opening = state->openConversation(4, QStringLiteral("会员4"));
        QCOMPARE(nav.pushed(), QStringList{QStringLiteral("MessageDetailPage")});
        const QVariantMap arguments =
            nav.stack.pushes.constFirst().properties.value(QStringLiteral("pageArguments")).toMap();
        QCOMPARE(arguments.value(QStringLiteral("userId")).toLongLong(), 4);
        QCOMPARE(arguments.value(QStringLiteral("userName")).toString(), QStringLiteral("会员4"));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(20);
        // The two requests are pages 1 and 2; opening the conversation must not reload while its
        // page is still on top.
        QCOMPARE(api.requestCount(conversationsPath), 2);
        nav.navigator.pop();
        KELVU_AWAIT(std::move(opening));
        QVERIFY(api.waitForRequests(countsPath, countReads + 1));
        QCOMPARE(shownIds(*state), (QList<qint64>{4, 5}));
        // The reload also resets paging: page goes from 2 back to 1 and hasMore is true again.
        QCOMPARE(state->page(), 1);
        QVERIFY(state->hasMore());
    }

    // The first change of the controller reloads; later ones only when the unread message count moved.
    void theUnreadCountReloads()
    {
        auto &api = KelvuTest::api();
        api.setReply(conversationsPath, conversations({1}));
        startList();
        const int loads = api.requestCount(conversationsPath);
        // -1 differs from every real count, so even an unread count of 0 is news at the first
        // change.
        QCOMPARE(state->lastSeenUnread(), -1);
        Q_EMIT f->controller->changed();
        QVERIFY(api.waitForRequests(conversationsPath, loads + 1));
        Q_EMIT f->controller->changed();
        // Moves only the other count; unread messages stay at 0, so no reload may follow.
        api.setReply(countsPath, counts(0, 4));
        KELVU_AWAIT(f->controller->refreshUnreadCounts());
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(30);
        QCOMPARE(api.requestCount(conversationsPath), loads + 1);
        api.setReply(countsPath, counts(3));
        KELVU_AWAIT(f->controller->refreshUnreadCounts());
        QVERIFY(api.waitForRequests(conversationsPath, loads + 2));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(30);
        // The move from 0 to 3 must cause exactly one reload, even after time for a further one.
        QCOMPARE(api.requestCount(conversationsPath), loads + 2);
        QCOMPARE(state->lastSeenUnread(), 3);
    }

    // A next page held while page 1 is read again and answered first is dropped when it comes, though it
    // frees paging for the next scroll.
    void aNextPageOfAnOlderLoadIsDropped()
    {
        auto &api = KelvuTest::api();
        api.setReply(conversationsPath, conversations(range(1, 20)));
        startList();
        // Holding starts after the first load; from here the next page is held at index 0 and the
        // reload at index 1.
        api.holdReplies(conversationsPath);
        auto more = state->loadMore();
        QVERIFY(api.waitForRequests(conversationsPath, 2));
        QVERIFY(state->loadingMore());
        auto reload = state->reload();
        QVERIFY(api.waitForRequests(conversationsPath, 3));
        // Held, the next page would end paging: all of its members are known.
        api.releaseHeld(conversationsPath, 1);
        KELVU_AWAIT(std::move(reload));
        // The late reply belongs to the load before the reload, so it must change neither rows nor
        // paging.
        api.releaseHeld(conversationsPath, 0);
        KELVU_AWAIT(std::move(more));
        api.stopHolding(conversationsPath);
        QVERIFY(!state->loadingMore());
        QCOMPARE(shownIds(*state), range(1, 20));
        // Had the late page been merged, the number would be 2, as in the paging row where all
        // members are known.
        QCOMPARE(state->page(), 1);
        api.setReply(conversationsPath, conversations({21}));
        KELVU_AWAIT(state->loadMore());
        QCOMPARE(shownIds(*state).constLast(), 21);
        // The dropped page was not counted, so the next scroll asks for page 2 again, not 3.
        QCOMPARE(api.lastRequest(conversationsPath).queryValue(QStringLiteral("page")), QStringLiteral("2"));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it.
KELVU_TEST_MAIN(TestMessageListPageState)
#include "tst_message_list_page_state.moc"
