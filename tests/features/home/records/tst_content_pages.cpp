/*
 * Checks how service JSON becomes content cards, paging cursors and has-more flags for tag pages,
 * favourite folders and the viewing history. Each _data function pairs small JSON samples with the
 * expected outcome, and the test of the same name parses them and flattens the cards into ids or
 * text keys to compare. An invalid QVariant in a column stands for an empty optional. The tests
 * share no state, so a row can be added without touching the others.
 */
#include "features/home/records/favorite_items_page.h"
#include "features/home/records/history_page.h"
#include "features/home/records/tag_content_page.h"
#include "support/json_fixtures.h"
#include "support/test_main.h"

namespace {
using KelvuTest::parsed;
} // namespace

// The paged lists: a tag's two kinds and their merge, a favourite folder's items and the viewing history.
class TestContentPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tagKindPage_data()
    {
        QTest::addColumn<Json>("data");
        // 0 is the article kind and 1 the video kind, as in the merge tests below.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("items"); // "type:id"
        QTest::addColumn<QVariant>("lastId");
        QTest::addColumn<bool>("hasMore");
        // The kind passed in wins: item 5 says type 1 twice and item 6 says 'video', yet both come
        // out as 0.
        QTest::newRow("kind over the service's type, inside resource_info too")
            << parsed("{'list': [{'id': 5, 'type': 1, 'resource_info': {'type': 1, 'title': 'A'}}, {'id': 6, 'type': 'video'}]}")
            << 0 << QStringList{"0:5", "0:6"} << QVariant(6) << false;
        // The element with id 0 gives no card, but as the last one it still sets the cursor: 30,
        // not 5.
        QTest::newRow("cursor of the last element, even a dropped one")
            << parsed("[{'id': 5}, {'id': 0, 'last_id': 30}]") << 1 << QStringList{"1:5"} << QVariant(30) << false;
        // The cursor is not searched for further back: 'x' is last and has none, so card 5 is kept
        // and the cursor stays empty.
        QTest::newRow("last element not an object") << parsed("[{'id': 5}, 'x']") << 1 << QStringList{"1:5"}
                                                    << QVariant() << false;
        QTest::newRow("empty") << parsed("{'list': []}") << 1 << QStringList{} << QVariant() << false;
        // A list of the wrong type reads as an empty page, not as an error.
        QTest::newRow("list not an array") << parsed("{'list': 'x'}") << 1 << QStringList{} << QVariant() << false;
        // The card finds its id in resource_info but the cursor does not look there, so card 8
        // comes without one.
        QTest::newRow("id from resource_info")
            << parsed("[{'resource_info': {'id': 8}}]") << 1 << QStringList{"1:8"} << QVariant() << false;
        Json twenty = Json::array();
        Json nineteen = Json::array();
        for (int i = 1; i <= 20; ++i) {
            // Number 7 gets id 0 and is dropped, so 20 elements leave 19 cards. The other array
            // also gives 19 cards, but from 19 elements. The flags differ, true and false, which
            // shows that the elements received are counted and not the cards kept.
            twenty.push_back(Json{{"id", i == 7 ? 0 : i}});
            if (i < 20)
                nineteen.push_back(Json{{"id", i}});
        }
        QStringList twentyKeys;
        QStringList nineteenKeys;
        for (int i = 1; i <= 20; ++i) {
            if (i != 7)
                twentyKeys.append(QStringLiteral("1:%1").arg(i));
            if (i < 20)
                nineteenKeys.append(QStringLiteral("1:%1").arg(i));
        }
        QTest::newRow("twenty elements, one dropped: more") << twenty << 1 << twentyKeys << QVariant(20) << true;
        QTest::newRow("nineteen elements: no more") << nineteen << 1 << nineteenKeys << QVariant(19) << false;
    }
    void tagKindPage()
    {
        QFETCH(Json, data);
        QFETCH(int, kind);
        QFETCH(QStringList, items);
        QFETCH(QVariant, lastId);
        QFETCH(bool, hasMore);
        const TagContentPage::KindPage page = TagContentPage::KindPage::fromData(data, kind);
        QStringList keys;
        for (const ContentPreview &card : page.items)
            keys.append(QStringLiteral("%1:%2").arg(card.type()).arg(card.id()));
        QCOMPARE(keys, items);
        // A mismatch here ends the test, so the dereference below is reached only when the page
        // has a cursor.
        QCOMPARE(page.lastId.has_value(), lastId.isValid());
        if (lastId.isValid())
            QCOMPARE(*page.lastId, lastId.toLongLong());
        QCOMPARE(page.hasMore, hasMore);
    }

    void tagMerge_data()
    {
        QTest::addColumn<Json>("articles");
        QTest::addColumn<Json>("videos");
        QTest::addColumn<QVariant>("articleCursor");
        QTest::addColumn<bool>("loadArticles");
        QTest::addColumn<QVariant>("videoCursor");
        QTest::addColumn<bool>("loadVideos");
        QTest::addColumn<QStringList>("items"); // "type:id:title"
        QTest::addColumn<QVariant>("articleLastId");
        QTest::addColumn<QVariant>("videoLastId");
        QTest::addColumn<bool>("articleHasMore");
        QTest::addColumn<bool>("videoHasMore");
        const QVariant none;
        // Cards are the same only if both kind and id match, so article 5 and video 5 both stay.
        // Of the two articles the first wins with its time of 100; had the repeat at 300 won, it
        // would stand before the video at 200.
        QTest::newRow("same id in both kinds kept, a repeat kept once")
            << parsed("[{'id': 5, 'title': 'A', 'time': 100}, {'id': 5, 'title': 'again', 'time': 300}]")
            << parsed("[{'id': 5, 'title': 'V', 'time': 200}]") << none << true << none << true
            << QStringList{"1:5:V", "0:5:A"} << QVariant(5) << QVariant(5) << false << false;
        // Times 300, 200 and 100 give a2, v3, a1. The article cursor is 2, from the last article
        // as delivered, although a1 is the last one after sorting.
        QTest::newRow("newest first across the kinds")
            << parsed("[{'id': 1, 'title': 'a1', 'time': 100}, {'id': 2, 'title': 'a2', 'time': 300}]")
            << parsed("[{'id': 3, 'title': 'v3', 'time': 200}]") << none << true << none << true
            << QStringList{"0:2:a2", "1:3:v3", "0:1:a1"} << QVariant(2) << QVariant(3) << false << false;
        // Only the timed cards trade places: 100 and 300 swap between the first and third slots,
        // while a2 stays in the second.
        QTest::newRow("an item without a time keeps its place")
            << parsed("[{'id': 1, 'title': 'a1', 'time': 100}, {'id': 2, 'title': 'a2'}, {'id': 3, 'title': 'a3', 'time': 300}]")
            << parsed("[]") << none << true << none << true << QStringList{"0:3:a3", "0:2:a2", "0:1:a1"} << QVariant(3)
            << none << false << false;
        // Videos were not loaded, so their cursor 77 passes through; the loaded articles replace 9
        // with 1.
        QTest::newRow("a kind not loaded keeps the cursor passed in")
            << parsed("[{'id': 1, 'title': 'a1'}]") << parsed("[]") << QVariant(9) << true << QVariant(77) << false
            << QStringList{"0:1:a1"} << QVariant(1) << QVariant(77) << false << false;
        // Both kinds were loaded but brought nothing, so 9 and 10 stay and the place reached in
        // each list is not lost.
        QTest::newRow("an empty page keeps the cursor passed in")
            << parsed("[]") << parsed("[]") << QVariant(9) << true << QVariant(10) << true << QStringList{} << QVariant(9)
            << QVariant(10) << false << false;
    }
    void tagMerge()
    {
        QFETCH(Json, articles);
        QFETCH(Json, videos);
        QFETCH(QVariant, articleCursor);
        QFETCH(bool, loadArticles);
        QFETCH(QVariant, videoCursor);
        QFETCH(bool, loadVideos);
        QFETCH(QStringList, items);
        QFETCH(QVariant, articleLastId);
        QFETCH(QVariant, videoLastId);
        QFETCH(bool, articleHasMore);
        QFETCH(bool, videoHasMore);
        // This lambda and the next convert between the table's QVariant and the optional that
        // merge() works with; invalid and nullopt stand for each other.
        const auto cursor = [](const QVariant &value) {
            return value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
        };
        const auto variant = [](std::optional<qint64> value) { return value ? QVariant(*value) : QVariant(); };
        // Articles come before videos in both the pages and the cursor and flag pairs. The two
        // kinds use the same types, so swapped arguments would still compile.
        const TagContentPage page = TagContentPage::merge(
            TagContentPage::KindPage::fromData(articles, 0), TagContentPage::KindPage::fromData(videos, 1),
            cursor(articleCursor), loadArticles, cursor(videoCursor), loadVideos);
        QStringList keys;
        for (const ContentPreview &card : page.items())
            keys.append(QStringLiteral("%1:%2:%3").arg(card.type()).arg(card.id()).arg(card.title()));
        QCOMPARE(keys, items);
        QCOMPARE(variant(page.articleLastId()), articleLastId);
        QCOMPARE(variant(page.videoLastId()), videoLastId);
        QCOMPARE(page.articleHasMore(), articleHasMore);
        QCOMPARE(page.videoHasMore(), videoHasMore);
    }

    // A full page of 20 says there is more, but the merge passes that on only for a kind whose
    // load flag is set. The same page gives false with the flag off and true with it on.
    void tagMergeNeedsTheLoadFlag()
    {
        Json full = Json::array();
        for (int i = 1; i <= 20; ++i)
            full.push_back(Json{{"id", i}});
        const TagContentPage::KindPage page = TagContentPage::KindPage::fromData(full, 0);
        // Makes sure the page itself says more; otherwise the negative check below would pass for
        // the wrong reason.
        QVERIFY(page.hasMore);
        QVERIFY(!TagContentPage::merge(page, {}, std::nullopt, false, std::nullopt, true).articleHasMore());
        QVERIFY(TagContentPage::merge(page, {}, std::nullopt, true, std::nullopt, true).articleHasMore());
    }

    void favoriteItems_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QVariant>("lastId");
        // The cursor is 8, from the last item kept. This differs from a tag page, where a dropped
        // last element still decides it.
        QTest::newRow("cursor of the last item") << parsed("{'list': [{'id': 3}, {'id': 8}, {'id': 0}]}")
                                                 << QList<qint64>{3, 8} << QVariant(8);
        // A cursor sent as text is read as a number, and 12 goes before the item's own 3.
        QTest::newRow("explicit cursor") << parsed("{'list': [{'id': 3}], 'last_id': '12'}") << QList<qint64>{3}
                                         << QVariant(12);
        QTest::newRow("unreadable cursor falls to the last item")
            << parsed("{'list': [{'id': 3}], 'last_id': 'x'}") << QList<qint64>{3} << QVariant(3);
        QTest::newRow("empty page") << parsed("{'list': []}") << QList<qint64>{} << QVariant();
        // Only an object with a list is read here, whereas a tag page also takes a bare array.
        QTest::newRow("bare array counts as empty") << parsed("[{'id': 3}]") << QList<qint64>{} << QVariant();
    }
    void favoriteItems()
    {
        QFETCH(Json, data);
        QFETCH(QList<qint64>, ids);
        QFETCH(QVariant, lastId);
        const FavoriteItemsPage page = FavoriteItemsPage::fromData(data);
        QList<qint64> read;
        for (const ContentPreview &card : page.items())
            read.append(card.id());
        QCOMPARE(read, ids);
        // Unwraps the optional into a QVariant so that an empty one equals the invalid value in
        // the table.
        QCOMPARE(page.lastId() ? QVariant(*page.lastId()) : QVariant(), lastId);
    }

    void history_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QVariant>("nextCursor");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<QVariant>("total");
        const QVariant none;
        // Two spaces count as no cursor, so the time of the last item is used. It arrives as a
        // number and comes out as text, since history cursors are strings.
        QTest::newRow("blank explicit cursor falls to the last item's time")
            << parsed("{'data': {'list': [{'id': 1, 'time': 'a'}, {'id': 2, 'time': 1714521600}], 'next_start_time': '  '}}")
            << QList<qint64>{1, 2} << QVariant("1714521600") << true << none;
        // A readable flag, here '1' as text, settles the matter alone, even with no items and no
        // cursor.
        QTest::newRow("more flag without items")
            << parsed("{'list': [], 'has_more': '1'}") << QList<qint64>{} << none << true << none;
        QTest::newRow("an item and a cursor mean more")
            << parsed("{'list': [{'id': 3, 'time': 't'}]}") << QList<qint64>{3} << QVariant("t") << true << none;
        // Without a flag, more needs both an item and a cursor. Item 3 has no time to fall back
        // on, so there is no cursor and the answer is false.
        QTest::newRow("items without a cursor mean no more")
            << parsed("{'list': [{'id': 3}]}") << QList<qint64>{3} << none << false << none;
        // A total below zero is treated as not given rather than passed on as -1.
        QTest::newRow("negative total") << parsed("{'list': [], 'total': -1}") << QList<qint64>{} << none << false << none;
        QTest::newRow("inner total count") << parsed("{'data': {'total_count': '12'}}") << QList<qint64>{} << none
                                           << false << QVariant(12);
        QTest::newRow("bare array, trimmed view time")
            << parsed("[{'id': 2, 'view_time': ' 2024-05-01 '}]") << QList<qint64>{2} << QVariant("2024-05-01") << true
            << none;
        // The number 99 becomes text and goes before the item's time 'a'. Item and cursor would
        // mean more, but the explicit false overrules that.
        QTest::newRow("explicit cursor as text")
            << parsed("{'items': [{'id': 1, 'time': 'a'}], 'cursor': 99, 'more': false}") << QList<qint64>{1}
            << QVariant("99") << false << none;
        QTest::newRow("outer list before the inner")
            << parsed("{'history': [{'id': 1}], 'data': {'list': [{'id': 2}]}}") << QList<qint64>{1} << none << false
            << none;
        // The search stops at 'list' because the key is there, whatever it holds. The good item
        // under 'items' gives neither a card nor a cursor.
        QTest::newRow("a list that is not an array ends the search")
            << parsed("{'list': 'x', 'items': [{'id': 1, 'time': 't'}]}") << QList<qint64>{} << none << false << none;
        // Going back from the end, the blank time of item 4 and the non-object 'x' are passed
        // over, and the item with id 0 supplies "dropped". It sets the cursor although it gives no
        // card, so "kept" is not reached.
        QTest::newRow("the fallback sees dropped items and skips non-objects")
            << parsed("{'list': [{'id': 1, 'time': 'kept'}, {'id': 0, 'time': 'dropped'}, 'x', {'id': 4, 'time': ' '}]}")
            << QList<qint64>{1, 4} << QVariant("dropped") << true << none;
        QTest::newRow("inner cursor and flag")
            << parsed("{'data': {'items': [{'id': 5}], 'nextStartTime': 'n', 'hasMore': 0}}") << QList<qint64>{5}
            << QVariant("n") << false << none;
        // 'maybe' is neither true nor false, so the item-and-cursor rule applies: there is a
        // cursor 'c' but no item, hence false.
        QTest::newRow("unreadable flag falls to the rule")
            << parsed("{'list': [], 'has_more': 'maybe', 'next_cursor': 'c'}") << QList<qint64>{} << QVariant("c")
            << false << none;
        // The sample is a plain JSON string, which must give an empty page without throwing.
        QTest::newRow("not an object") << parsed("'x'") << QList<qint64>{} << none << false << none;
    }
    void history()
    {
        QFETCH(Json, data);
        QFETCH(QList<qint64>, ids);
        QFETCH(QVariant, nextCursor);
        QFETCH(bool, hasMore);
        QFETCH(QVariant, total);
        const HistoryPage page = HistoryPage::fromData(data);
        QList<qint64> read;
        for (const ContentPreview &card : page.items())
            read.append(card.id());
        QCOMPARE(read, ids);
        QCOMPARE(page.nextCursor() ? QVariant(*page.nextCursor()) : QVariant(), nextCursor);
        QCOMPARE(page.hasMore(), hasMore);
        QCOMPARE(page.total() ? QVariant(*page.total()) : QVariant(), total);
    }
};

KELVU_TEST_MAIN(TestContentPages)
#include "tst_content_pages.moc"
