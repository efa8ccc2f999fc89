/*
 * Checks how emoji replies become packs, stickers and face texts, and how one shared store loads,
 * keeps and forgets them. The parsing tests hand JSON straight to EmojiData::fromJson. The loading
 * tests put replies into a fake service, call load on the store and compare its status with the
 * number of requests that reached each path. Both the service and the store outlive a single test,
 * so init clears them before each one.
 */
#include "core/emoji/emoji_pack_store.h"
#include "core/network/kelvu_api_client.h"
#include "fake_service/fake_service.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QSignalSpy>

namespace {

const QString listPath = QStringLiteral("/v1/emoji_pack/list");
const QString facePath = QStringLiteral("/v1/emoji_pack/face_text");

// JSON fixtures are written with single quotes.
Json parsed(const char *text)
{
    // Every single quote is replaced, so a fixture's text cannot hold an apostrophe. The result is
    // dereferenced at once, so the fixture has to be valid JSON.
    return *JsonText::parse(QByteArray(text).replace('\'', '"'));
}

// Keys out of alphabetical order: the reply's order is what counts.
Json packsReply()
{
    // Sorted as text, the packs would come out as abc, empty, zoo and the stickers as 10, 9, so a
    // sorting container shows up. 'abc' lacks a name and 'empty' lacks a list.
    return parsed("{'zoo': {'name': '动物', 'list': {'9': {'url': 'https://cdn.example/z9.png', 'size': 1},"
                  "                                 '10': {'url': 'https://cdn.example/z10.png'}}},"
                  " 'abc': {'list': {'x-y': {'url': 'https://cdn.example/xy.png'}}},"
                  " 'empty': {'name': '空包'}}");
}

void serveEmoji(FakeService &api)
{
    api.setReply(listPath, FakeReply::envelope(packsReply()));
    api.setReply(facePath, FakeReply::envelope(parsed("['(=・ω・=)', '  ', 3, ' (¦3[▓▓] ']")));
}

} // namespace

class TestEmojiPackStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        KelvuTest::api().reset();
        EmojiPackStore::instance().clearCache();
    }

    void packsKeepTheReplyOrder()
    {
        const EmojiData data = EmojiData::fromJson(packsReply(), parsed("['a', ' b ', '', null, 1]"));
        QCOMPARE(data.packs.size(), 3);
        QCOMPARE(data.packs.at(0).key, QStringLiteral("zoo"));
        QCOMPARE(data.packs.at(0).name, QStringLiteral("动物"));
        QCOMPARE(data.packs.at(0).stickers.size(), 2);
        QCOMPARE(data.packs.at(0).stickers.at(0).key, QStringLiteral("9"));
        QCOMPARE(data.packs.at(0).stickers.at(1).key, QStringLiteral("10"));
        // A pack without a name shows its key; one without stickers stays.
        QCOMPARE(data.packs.at(1).name, QStringLiteral("abc"));
        QCOMPARE(data.packs.at(2).name, QStringLiteral("空包"));
        QVERIFY(data.packs.at(2).stickers.isEmpty());
        // Two of the five entries remain: ' b ' is trimmed to 'b', while the empty string, the
        // null and the number are dropped.
        QCOMPARE(data.faceTexts, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    }

    void shapesOfTheWrongKindCountAsEmpty()
    {
        const EmojiData data = EmojiData::fromJson(
            parsed("{'p': 5, 'q': {'name': 12, 'list': {'s': 7, 't': {'url': 8}, 'u': {}}}}"),
            parsed("{'not': 'an array'}"));
        // A wrong shape loses its content but not its place: the bare 5 is still a pack, and the
        // bare 7 is still the sticker at index 0, with an empty url. Numbers in text fields are
        // read as text.
        QCOMPARE(data.packs.size(), 2);
        QVERIFY(data.packs.at(0).stickers.isEmpty());
        QCOMPARE(data.packs.at(1).name, QStringLiteral("12"));
        QCOMPARE(data.packs.at(1).stickers.at(0).url, QString());
        QCOMPARE(data.packs.at(1).stickers.at(1).url, QStringLiteral("8"));
        QCOMPARE(data.packs.at(1).stickers.at(2).url, QString());
        QVERIFY(data.faceTexts.isEmpty());
        QVERIFY(EmojiData::fromJson(parsed("[1, 2]"), Json()).packs.isEmpty());
    }

    void stickerUrl_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("url"); // "-" for none

        QTest::newRow("known") << "zoo-9" << "https://cdn.example/z9.png";
        // Cutting at the last dash would look for a pack 'abc-x' and find nothing; the pack is
        // 'abc' and the sticker 'x-y'.
        QTest::newRow("sticker key with a dash") << "abc-x-y" << "https://cdn.example/xy.png";
        QTest::newRow("no dash") << "zoo9" << "-";
        QTest::newRow("dash first") << "-9" << "-";
        QTest::newRow("dash last") << "zoo-" << "-";
        QTest::newRow("unknown pack") << "cat-9" << "-";
        QTest::newRow("unknown sticker") << "zoo-11" << "-";
        QTest::newRow("empty") << "" << "-";
    }
    void stickerUrl()
    {
        QFETCH(QString, code);
        QFETCH(QString, url);
        const EmojiData data = EmojiData::fromJson(packsReply(), Json());
        const std::optional<QString> found = data.stickerUrl(code);
        // With '-' standing for none, a missing sticker cannot pass for one that was found with an
        // empty url.
        QCOMPARE(found.value_or(QStringLiteral("-")), url);
    }

    void concurrentLoadsShareOneFetch()
    {
        FakeService &api = KelvuTest::api();
        serveEmoji(api);
        // Without its list reply the load cannot finish, so the second call meets one in progress
        // and the loading status can be observed.
        api.holdReplies(listPath);
        EmojiPackStore &store = EmojiPackStore::instance();
        QSignalSpy changed(&store, &EmojiPackStore::changed);

        QCoro::Task<EmojiData> first = store.load();
        QCoro::Task<EmojiData> second = store.load();
        QVERIFY(api.waitForRequests(listPath, 1));
        // The face request arrives while the list reply is still held, so neither request waits
        // for the other's answer.
        QVERIFY(api.waitForRequests(facePath, 1));
        QCOMPARE(store.status(), EmojiPackStore::Status::loading);
        api.releaseAllHeld(listPath);
        api.stopHolding(listPath);

        const EmojiData a = KELVU_AWAIT(std::move(first));
        const EmojiData b = KELVU_AWAIT(std::move(second));
        QCOMPARE(a.packs.size(), 3);
        QCOMPARE(a, b);
        QCOMPARE(store.status(), EmojiPackStore::Status::loaded);
        // Later uses are answered from what was loaded, which each answer leaves in place.
        QCOMPARE(KELVU_AWAIT(store.load()), a);
        QCOMPARE(KELVU_AWAIT(store.load()), a);
        QCOMPARE(api.requestCount(listPath), 1);
        QCOMPARE(api.requestCount(facePath), 1);

        const FakeRequest list = api.lastRequest(listPath);
        QCOMPARE(list.queryValue(QStringLiteral("with_vip")), QStringLiteral("1"));
        QVERIFY(!list.hasHeader("authorization"));
        QVERIFY(!api.lastRequest(facePath).hasHeader("authorization"));
    }

    void aFailedLoadIsAskedAgainOnTheNextUse()
    {
        FakeService &api = KelvuTest::api();
        serveEmoji(api);
        // The queued failure answers one face request; the next gets the standing reply from
        // serveEmoji. The list reply is good both times, so this also shows that one failed half
        // fails the whole load.
        api.enqueueReply(facePath, FakeReply::failure(500, QStringLiteral("表情服务维护中")));
        EmojiPackStore &store = EmojiPackStore::instance();

        QCoro::Task<EmojiData> first = store.load();
        QCoro::Task<EmojiData> waiting = store.load();
        const KelvuApiException failure = KELVU_AWAIT_FAILURE(KelvuApiException, std::move(first));
        QCOMPARE(failure.message(), QStringLiteral("表情服务维护中"));
        // Everyone who waited on that load hears the same failure.
        QCOMPARE(KELVU_AWAIT_FAILURE(KelvuApiException, std::move(waiting)).message(),
                 QStringLiteral("表情服务维护中"));
        QCOMPARE(store.status(), EmojiPackStore::Status::failed);
        QCOMPARE(store.errorText(), QStringLiteral("表情服务维护中"));

        const EmojiData data = KELVU_AWAIT(store.load());
        QCOMPARE(data.packs.size(), 3);
        // The list is fetched again too: its good reply from the failed load was not kept.
        QCOMPARE(api.requestCount(listPath), 2);
        QCOMPARE(api.requestCount(facePath), 2);
        QCOMPARE(store.status(), EmojiPackStore::Status::loaded);
    }

    void clearingTheCacheLoadsAgain()
    {
        FakeService &api = KelvuTest::api();
        serveEmoji(api);
        EmojiPackStore &store = EmojiPackStore::instance();
        KELVU_AWAIT(store.load());
        store.clearCache();
        QCOMPARE(store.status(), EmojiPackStore::Status::idle);
        QVERIFY(!store.data());
        KELVU_AWAIT(store.load());
        QCOMPARE(api.requestCount(listPath), 2);
    }

    void clearingWhileALoadRunsDropsItsResult()
    {
        FakeService &api = KelvuTest::api();
        serveEmoji(api);
        // The order matters: the load must be under way before the clear, and its reply must come
        // after. Released earlier, the result could be stored first and then cleared like any
        // finished load.
        api.holdReplies(facePath);
        EmojiPackStore &store = EmojiPackStore::instance();
        QCoro::Task<EmojiData> early = store.load();
        QVERIFY(api.waitForRequests(facePath, 1));
        store.clearCache();
        api.releaseAllHeld(facePath);
        api.stopHolding(facePath);
        // The caller that waited still gets its answer; the store does not keep it.
        QCOMPARE(KELVU_AWAIT(std::move(early)).packs.size(), 3);
        // A load that ends after the clear must not store its result, or the old data would come
        // back and undo the clear.
        QCOMPARE(store.status(), EmojiPackStore::Status::idle);
        QVERIFY(!store.data());
    }
};

KELVU_TEST_MAIN(TestEmojiPackStore)
#include "tst_emoji_pack_store.moc"
