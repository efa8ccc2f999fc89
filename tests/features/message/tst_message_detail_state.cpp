#include "core/platform/clipboard.h"
#include "core/platform/platform_registry.h"
#include "features/home/rich_text/comment_delta.h"
#include "features/message/message_detail_state.h"
#include "message_fixture.h"
#include "shared_ui/inline_emoji_input_state.h"
#include "support/await_task.h"
#include "support/fakes/recording_clipboard.h"

#include <QtTest>

using namespace ControllerTest;
using namespace MessageTest;

namespace {

constexpr qint64 me = 10001;
constexpr qint64 peer = 10004;
const QString blacklistPath = QStringLiteral("/v1/blacklist/get");

// Bottom to top, as the list shows them.
QStringList shownIds(MessageDetailState &state)
{
    QStringList ids;
    for (const MessageRecord &record : state.records()->items())
        ids.append(record.id());
    return ids;
}

QList<Json> messagesWithIds(const QStringList &ids)
{
    QList<Json> list;
    for (const QString &id : ids)
        list.append(message(id, peer, QStringLiteral("消息 ") + id));
    return list;
}

QString formField(const FakeRequest &request, const QString &name)
{
    for (const auto &[key, value] : request.formFields()) {
        if (key == name)
            return value;
    }
    return QString();
}

} // namespace

// The conversation page's state against the fake service: the order of the messages, older pages by the
// cursor and where paging ends, sending, the unread count it watches, the blacklist entry and copying.
class TestMessageDetailState : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> f;
    std::unique_ptr<InlineEmojiInputState> input;
    std::unique_ptr<MessageDetailState> state;

    void signIn() { f->signIn(QStringLiteral("A"), me); }
    void open(qint64 userId = peer)
    {
        input = std::make_unique<InlineEmojiInputState>();
        state = std::make_unique<MessageDetailState>();
        state->setController(f->controller.get());
        state->setUserId(userId);
        state->setUserName(QStringLiteral("老周修相机"));
        state->setInput(input.get());
        state->start();
        QVERIFY(KelvuTest::waitUntil([&] { return state->loaded() || !state->error().isEmpty(); }));
    }

private Q_SLOTS:
    void init()
    {
        resetServices();
        installTokenCheck(KelvuTest::api());
        NoticeHost::instance()->clearHistory();
        auto &api = KelvuTest::api();
        api.setReply(countsPath, counts(0));
        api.setReply(QStringLiteral("/v1/user/get_user"),
                     FakeReply::envelope(Json{{"id", peer}, {"name", "老周修相机"}, {"avatar", "https://img.test/a.png"}}));
        api.setReply(QStringLiteral("/v1/follow/count"), FakeReply::envelope(Json{{"follow", 1}, {"fans", 2}}));
        api.setReply(blacklistPath, FakeReply::envelope(Json::array()));
        f = std::make_unique<Fixture>();
    }
    void cleanup()
    {
        state.reset();
        input.reset();
        f.reset();
        PlatformRegistry::unregisterAll();
    }

    // Identifiers order by their number and sequence, never as texts; a page holding a message without one
    // keeps the service's order. Either way row 0 is the newest, at the bottom.
    void order_data()
    {
        QTest::addColumn<QStringList>("delivered");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("identified") << QStringList{"17-10", "16-5", "17-2"} << QStringList{"17-10", "17-2", "16-5"};
        QTest::newRow("one without an id")
            << QStringList{"16-5", "17-2", "17-10", ""} << QStringList{"", "17-10", "17-2", "16-5"};
    }
    void order()
    {
        QFETCH(QStringList, delivered);
        QFETCH(QStringList, shown);
        signIn();
        KelvuTest::api().setReply(recordsPath, records(messagesWithIds(delivered), QStringLiteral("16-5"), true));
        open();
        QCOMPARE(shownIds(*state), shown);
        QVERIFY(KelvuTest::api().lastRequest(recordsPath).queryValue(QStringLiteral("msg_id")).isEmpty());
    }

    // Scrolling up asks with the cursor and puts the older page after the rows there are, records without
    // an id included.
    void anOlderPageGoesOnTop()
    {
        signIn();
        auto &api = KelvuTest::api();
        api.enqueueReply(recordsPath, records(messagesWithIds({"20-1", "20-2"}), QStringLiteral("20-1"), true));
        api.enqueueReply(recordsPath, records(messagesWithIds({"", "19-1", "20-1", "19-3", "19-3"}), QStringLiteral("19-1"), true));
        open();
        state->scrolled(MessageDetailState::loadMoreExtent + 1);
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(20);
        QCOMPARE(api.requestCount(recordsPath), 1);
        state->scrolled(MessageDetailState::loadMoreExtent);
        QVERIFY(KelvuTest::waitUntil([&] { return state->records()->rowCount() > 2; }));
        QCOMPARE(api.lastRequest(recordsPath).queryValue(QStringLiteral("msg_id")), QStringLiteral("20-1"));
        QCOMPARE(shownIds(*state), (QStringList{"20-2", "20-1", "19-3", "19-1", ""}));
        QCOMPARE(state->cursor(), std::optional<QString>(QStringLiteral("19-1")));
        QVERIFY(state->hasMore());
    }

    void whereOlderPagesEnd_data()
    {
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QStringList>("olderIds");
        QTest::addColumn<QString>("olderCursor");
        QTest::addColumn<bool>("olderHasMore");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("hasMore");
        QTest::newRow("more") << "20-1" << QStringList{"19-1"} << "19-1" << true << 2 << true;
        QTest::newRow("the same cursor again") << "20-1" << QStringList{"19-1"} << "20-1" << true << 2 << false;
        QTest::newRow("no cursor") << "20-1" << QStringList{""} << "" << true << 2 << false;
        QTest::newRow("nothing new") << "20-1" << QStringList{"20-1"} << "19-1" << true << 2 << false;
        QTest::newRow("the service says no more") << "20-1" << QStringList{"19-1"} << "19-1" << false << 2 << false;
        QTest::newRow("an empty cursor asks nothing") << "" << QStringList{"19-1"} << "19-1" << true << 1 << false;
    }
    void whereOlderPagesEnd()
    {
        QFETCH(QString, cursor);
        QFETCH(QStringList, olderIds);
        QFETCH(QString, olderCursor);
        QFETCH(bool, olderHasMore);
        QFETCH(int, requests);
        QFETCH(bool, hasMore);
        signIn();
        auto &api = KelvuTest::api();
        // A first page with an id-less message carries no cursor of its own.
        api.enqueueReply(recordsPath, records({message(cursor.isEmpty() ? QString() : QStringLiteral("20-1"), peer,
                                                       QStringLiteral("你好"))},
                                              cursor, true));
        api.enqueueReply(recordsPath, records(messagesWithIds(olderIds), olderCursor, olderHasMore));
        open();
        KELVU_AWAIT(state->loadMore());
        QCOMPARE(api.requestCount(recordsPath), requests);
        QCOMPARE(state->hasMore(), hasMore);
        QVERIFY(!state->loadingMore());
    }

    // An attached image and no text is sent: to_uid and the message, then the composer is empty and the
    // newest page is read again. Blank text sends nothing; a refused send keeps text and images.
    void sending()
    {
        signIn();
        auto &api = KelvuTest::api();
        api.setReply(recordsPath, records(messagesWithIds({"20-1"}), QStringLiteral("20-1"), false));
        open();
        const int loads = api.requestCount(recordsPath);

        input->edited(QStringLiteral("   "));
        KELVU_AWAIT(state->send());
        QCOMPARE(api.requestCount(sendPath), 0);

        input->attachForTest({QStringLiteral("/uploads/a.png")});
        api.setReply(sendPath, FakeReply::envelope(nullptr));
        KELVU_AWAIT(state->send());
        QCOMPARE(api.requestCount(sendPath), 1);
        const FakeRequest sent = api.lastRequest(sendPath);
        QCOMPARE(formField(sent, QStringLiteral("to_uid")), QString::number(peer));
        QVERIFY(formField(sent, QStringLiteral("msg")).contains(QStringLiteral("/uploads/a.png")));
        QVERIFY(input->isEmpty());
        QVERIFY(input->images().isEmpty());
        QCOMPARE(api.requestCount(recordsPath), loads + 1);
        QVERIFY(!state->sending());

        input->edited(QStringLiteral("晚上好"));
        input->attachForTest({QStringLiteral("/uploads/b.png")});
        api.setReply(sendPath, FakeReply::failure(0, QStringLiteral("对方拒收私信")));
        KELVU_AWAIT(state->send());
        QCOMPARE(notices(), QStringList{QStringLiteral("发送失败：对方拒收私信")});
        QCOMPARE(input->text(), QStringLiteral("晚上好"));
        QCOMPARE(input->images(), QStringList{QStringLiteral("/uploads/b.png")});
        QVERIFY(!state->sending());
    }

    // The first change of the controller reloads once; later ones only when the unread message count moved.
    void theUnreadCountReloads()
    {
        signIn();
        auto &api = KelvuTest::api();
        api.setReply(recordsPath, records(messagesWithIds({"20-1"}), QStringLiteral("20-1"), false));
        open();
        // The load itself re-reads the counts, which changes the controller: wait for that to settle.
        QTest::qWait(50);
        const int loads = api.requestCount(recordsPath);
        Q_EMIT f->controller->changed();
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(30);
        const int afterUnchanged = api.requestCount(recordsPath);
        QVERIFY(afterUnchanged <= loads + 1);
        api.setReply(countsPath, counts(2));
        KELVU_AWAIT(f->controller->refreshUnreadCounts());
        QVERIFY(api.waitForRequests(recordsPath, afterUnchanged + 1));
        // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
        QTest::qWait(50);
        // Its own reload re-reads the counts; the count stayed at 2, so nothing more.
        QCOMPARE(api.requestCount(recordsPath), afterUnchanged + 1);
    }

    // Signed out the menu offers "拉黑用户" without asking the service; choosing it only asks to sign in.
    // One's own conversation has no menu.
    void theBlacklistEntry()
    {
        auto &api = KelvuTest::api();
        api.setReply(recordsPath, records({}, std::nullopt, false));
        f->initialize();
        open();
        QVERIFY(state->hasMenu());
        QCOMPARE(state->blockEntry(), QStringLiteral("block"));
        QVERIFY(!state->blocked());
        QCOMPARE(api.requestCount(blacklistPath), 0);
        KELVU_AWAIT(state->toggleBlocked());
        QCOMPARE(notices(), QStringList{QStringLiteral("请先登录后再拉黑用户")});
        QVERIFY(!state->blockChangeRunning());

        state.reset();
        f = std::make_unique<Fixture>();
        signIn();
        open(me);
        QVERIFY(!state->hasMenu());
    }

    // A long press copies the message's text; a message without text copies nothing.
    void copying()
    {
        RecordingClipboard clipboard;
        PlatformRegistry::registerService(Clipboard::serviceName(), &clipboard);
        signIn();
        KelvuTest::api().setReply(recordsPath, records({message(QStringLiteral("20-1"), peer, QString(), {QStringLiteral("/a.png")}),
                                                        message(QStringLiteral("20-2"), peer, QStringLiteral("晚上好"))},
                                                       QStringLiteral("20-1"), false));
        open();
        KELVU_AWAIT(state->copy(0));
        QCOMPARE(clipboard.texts, QStringList{QStringLiteral("晚上好")});
        QCOMPARE(notices(), QStringList{QStringLiteral("消息已复制")});
        KELVU_AWAIT(state->copy(1));
        QCOMPARE(clipboard.texts.size(), 1);
    }

    // An older page held while the newest one is read again and answered first is dropped when it comes,
    // though it frees paging for the next scroll.
    void anOlderPageOfAnEarlierLoadIsDropped()
    {
        signIn();
        auto &api = KelvuTest::api();
        api.setReply(recordsPath, records(messagesWithIds({"20-1", "20-2"}), QStringLiteral("20-1"), true));
        open();
        api.holdReplies(recordsPath);
        api.setReply(recordsPath, records(messagesWithIds({"10-1"}), QStringLiteral("10-1"), true));
        auto more = state->loadMore();
        QVERIFY(api.waitForRequests(recordsPath, 2));
        api.setReply(recordsPath, records(messagesWithIds({"20-1", "20-2"}), QStringLiteral("20-1"), true));
        auto reload = state->reload();
        QVERIFY(api.waitForRequests(recordsPath, 3));
        api.releaseHeld(recordsPath, 1);
        KELVU_AWAIT(std::move(reload));
        api.releaseHeld(recordsPath, 0);
        KELVU_AWAIT(std::move(more));
        api.stopHolding(recordsPath);
        QVERIFY(!state->loadingMore());
        QCOMPARE(shownIds(*state), (QStringList{"20-2", "20-1"}));
        api.setReply(recordsPath, records(messagesWithIds({"19-1"}), QStringLiteral("19-1"), true));
        KELVU_AWAIT(state->loadMore());
        QCOMPARE(shownIds(*state), (QStringList{"20-2", "20-1", "19-1"}));
    }

    void bubbleContent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("spans");
        QTest::addColumn<int>("images");
        QTest::addColumn<QString>("kind");
        QTest::newRow("runs") << "你好" << true << 0 << "spans";
        QTest::newRow("text without runs") << "你好" << false << 0 << "text";
        QTest::newRow("blank runs fall back to the text") << "  " << true << 0 << "text";
        QTest::newRow("nothing") << "" << false << 0 << "empty";
        QTest::newRow("images alone") << "" << false << 2 << "none";
    }
    void bubbleContent()
    {
        QFETCH(QString, text);
        QFETCH(bool, spans);
        QFETCH(int, images);
        QFETCH(QString, kind);
        MessageRecord::Fields fields;
        fields.text = text;
        if (spans)
            fields.spans = commentSpansFromText(QStringLiteral("你好"));
        for (int i = 0; i < images; ++i)
            fields.images.append(QStringLiteral("/%1.png").arg(i));
        QCOMPARE(MessageDetailState::bodyKind(MessageRecord(fields)), kind);
    }

    void stripWidth_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::newRow("one") << 1 << 76;
        QTest::newRow("two") << 2 << 160;
        QTest::newRow("three") << 3 << 244;
        QTest::newRow("more scroll") << 7 << 244;
    }
    void stripWidth()
    {
        QFETCH(int, count);
        QFETCH(int, width);
        QCOMPARE(MessageDetailState::stripWidth(count), width);
    }
};

KELVU_TEST_MAIN(TestMessageDetailState)
#include "tst_message_detail_state.moc"
