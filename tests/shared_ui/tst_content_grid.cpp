/*
 * Checks the logic behind the content grid without building any QML: when scrolling asks for more,
 * tile sizes, footer and body states, row layout, tab emphasis, card texts and image addresses.
 * Most cases are tables, where a _data() method supplies rows and the method of the same name runs
 * once for each of them. Several run the same input twice, first through a plain function such as
 * ListStates::footerOf() and then through ContentGridState, so the two must agree. The row test
 * instead follows one state object through a series of changes and counts the model signals each
 * one causes.
 */
#include "app/controller/content_list_model.h"
#include "shared_ui/card_text.h"
#include "shared_ui/content_grid_rows.h"
#include "shared_ui/content_grid_state.h"
#include "shared_ui/grid_geometry.h"
#include "shared_ui/list_states.h"
#include "shared_ui/safe_address.h"
#include "shared_ui/scroll_notification.h"
#include "shared_ui/section_tabs_state.h"
#include "support/test_main.h"

#include <QSignalSpy>

// Lets the test tables below carry these types as columns, since Qt Test keeps cell values by
// their meta type.
Q_DECLARE_METATYPE(ScrollNotification::Kind)
Q_DECLARE_METATYPE(std::optional<qreal>)

namespace {

using Kind = ScrollNotification::Kind;

// Only the type, id and title are filled in; the other fields keep their defaults, as the cases
// using these cards look at order and count alone.
ContentPreview card(int type, qint64 id)
{
    ContentPreview::Fields fields;
    fields.type = type;
    fields.id = id;
    fields.title = QStringLiteral("卡片%1").arg(id);
    return ContentPreview(fields);
}

// The ids run upwards without gaps, so a card's place can be told from its id: cards(3, 5) holds
// 5, 6 and 7. A count of 0 gives an empty list.
QList<ContentPreview> cards(int count, qint64 firstId = 1)
{
    QList<ContentPreview> list;
    for (int i = 0; i < count; ++i)
        list.append(card(1, firstId + i));
    return list;
}

// "C0+2 C2+1 J C3+2": the rows as kinds with their first card and count.
QString shape(const QList<ContentGridRows::Row> &rows)
{
    QStringList parts;
    for (const ContentGridRows::Row &row : rows) {
        parts.append(row.kind == ContentGridRows::Kind::Junction
                         ? QStringLiteral("J")
                         : QStringLiteral("C%1+%2").arg(row.first).arg(row.count));
    }
    return parts.join(u' ');
}

} // namespace

// The pure decisions of the shared list pieces: when scrolling asks for more, the tiles' geometry, the
// states of a list, the rows of the grid and the cards' texts.
class TestContentGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldLoadMore_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qreal>("maxExtent");
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<std::optional<qreal>>("delta");
        QTest::addColumn<qreal>("extent");
        QTest::addColumn<bool>("loads");

        // Cells must have exactly the column's type, so the deltas are spelled out as optionals
        // here instead of being written as bare numbers in the rows.
        const std::optional<qreal> down = 4.0;
        const std::optional<qreal> up = -4.0;
        const std::optional<qreal> none;
        // What remains is maxExtent less offset: 1000 − 779 = 221 is one more than the distance
        // and asks for nothing, while 780 in the next row leaves exactly 220 and does, so the
        // limit itself is included.
        QTest::newRow("remaining above the distance") << Kind::Update << 1000.0 << 779.0 << down << 220.0 << false;
        QTest::newRow("remaining at the distance") << Kind::Update << 1000.0 << 780.0 << down << 220.0 << true;
        QTest::newRow("remaining below the distance") << Kind::Update << 1000.0 << 900.0 << down << 220.0 << true;
        // Here 1000 − 1040 = −40, as when the view is pulled beyond its end; it is taken as 0
        // remaining, which lies within any distance.
        QTest::newRow("negative remaining counts as none") << Kind::Update << 1000.0 << 1040.0 << down << 220.0
                                                            << true;
        QTest::newRow("the grid's 300") << Kind::Update << 1000.0 << 700.0 << down << 300.0 << true;
        QTest::newRow("the grid's 300, just outside") << Kind::Update << 1000.0 << 699.0 << down << 300.0 << false;
        QTest::newRow("moving up near the end") << Kind::Update << 1000.0 << 900.0 << up << 220.0 << false;
        // Without a delta there is no sign of moving down, and a delta of 0 is not enough to ask,
        // however near the end.
        QTest::newRow("a missing delta counts as 0") << Kind::Update << 1000.0 << 900.0 << none << 220.0 << false;
        QTest::newRow("pulled past the end") << Kind::Overscroll << 1000.0 << 1000.0 << down << 220.0 << true;
        // Nothing remains in a list that fits its view, so only the direction of the pull keeps
        // this from loading.
        QTest::newRow("pulled past the start") << Kind::Overscroll << 0.0 << 0.0 << up << 220.0 << false;
        QTest::newRow("overscroll far from the end") << Kind::Overscroll << 1000.0 << 0.0 << down << 220.0 << false;
        // The start and the end of a movement never ask, even with nothing remaining and a
        // downward delta; only updates and overscrolls can.
        QTest::newRow("a drag starts at the end") << Kind::Start << 1000.0 << 1000.0 << down << 220.0 << false;
        QTest::newRow("a movement ends at the end") << Kind::End << 1000.0 << 1000.0 << down << 220.0 << false;
        // The extent is 0 because the content fits, so 0 remains and a downward move is enough to
        // ask for the next page.
        QTest::newRow("a short list moving down") << Kind::Update << 0.0 << 0.0 << down << 220.0 << true;
    }
    void shouldLoadMore()
    {
        QFETCH(Kind, kind);
        QFETCH(qreal, maxExtent);
        QFETCH(qreal, offset);
        QFETCH(std::optional<qreal>, delta);
        QFETCH(qreal, extent);
        QFETCH(bool, loads);
        const ScrollNotification notification{kind, maxExtent, offset, delta};
        // The leading :: is needed, as this method hides the free function of the same name inside
        // the class.
        QCOMPARE(::shouldLoadMore(notification, extent), loads);
    }

    // Leaves out the second argument, so the boundary pair of 780 and 779 pins the default rather
    // than a distance handed in.
    void theDefaultDistanceIs220()
    {
        QVERIFY(::shouldLoadMore({Kind::Update, 1000, 780, 1.0}));
        QVERIFY(!::shouldLoadMore({Kind::Update, 1000, 779, 1.0}));
    }

    // The expected heights are written as the formula rather than a rounded result, since the
    // comparison of floating-point values below has only a very small relative tolerance.
    void tilesShareTheWidth_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<qreal>("available");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("tileWidth");
        QTest::addColumn<qreal>("tileHeight");
        // w = (W − 24 − 10(c − 1)) / c; h = w / 1.38 + 96
        QTest::newRow("portrait, 2 columns") << false << 800.0 << 2 << 383.0 << 383.0 / 1.38 + 96;
        // 1205 − 24 − 3 × 10 = 1151, and a quarter of that is 287.75; the portrait row works out
        // as (800 − 24 − 10) / 2 = 383.
        QTest::newRow("landscape, 4 columns") << true << 1205.0 << 4 << 287.75 << 287.75 / 1.38 + 96;
        // (20 − 24 − 10) / 2 would be −7. The width stops at 0 instead, which leaves the height
        // with its fixed 96.
        QTest::newRow("too narrow for anything") << false << 20.0 << 2 << 0.0 << 96.0;
    }
    void tilesShareTheWidth()
    {
        QFETCH(bool, landscape);
        QFETCH(qreal, available);
        QFETCH(int, columns);
        QFETCH(qreal, tileWidth);
        QFETCH(qreal, tileHeight);
        QCOMPARE(GridGeometry::columnsFor(landscape), columns);
        QCOMPARE(GridGeometry::tileWidth(available, columns), tileWidth);
        QCOMPARE(GridGeometry::tileHeight(GridGeometry::tileWidth(available, columns)), tileHeight);

        // The same numbers must come out of the state object. The width is set before the
        // orientation, so the tile height has to follow the column count as well as the width.
        ContentGridState state;
        state.setWidth(available);
        state.setLandscape(landscape);
        QCOMPARE(state.columns(), columns);
        QCOMPARE(state.tileHeight(), tileHeight);
    }

    // The rows run in order of precedence, and the early ones switch on several flags at once to
    // show which of them wins.
    void footerPrecedence_data()
    {
        QTest::addColumn<bool>("pages");
        QTest::addColumn<bool>("loadingMore");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<ListFooter>("footer");
        // With paging off the other flags do not matter: all three are set and there is still no
        // footer.
        QTest::newRow("no load-more: no footer") << false << true << true << true << ListFooter::None;
        QTest::newRow("loading more before everything") << true << true << true << true << ListFooter::LoadingMore;
        QTest::newRow("an error before more") << true << false << true << true << ListFooter::Retry;
        // An error is shown even when no more pages are expected, so hasMore decides only between
        // the last two footers.
        QTest::newRow("an error at the end") << true << false << true << false << ListFooter::Retry;
        QTest::newRow("more") << true << false << false << true << ListFooter::More;
        QTest::newRow("the end") << true << false << false << false << ListFooter::End;
    }
    void footerPrecedence()
    {
        QFETCH(bool, pages);
        QFETCH(bool, loadingMore);
        QFETCH(bool, hasError);
        QFETCH(bool, hasMore);
        QFETCH(ListFooter, footer);
        QCOMPARE(ListStates::footerOf(pages, loadingMore, hasError, hasMore), footer);

        ContentGridState state;
        state.setPages(pages);
        state.setLoadingMore(loadingMore);
        state.setHasError(hasError);
        state.setHasMore(hasMore);
        // While a page loads, after an error, at the end, or with paging off, scrolling must not
        // start a load; after an error it is the footer's retry that does.
        QCOMPARE(state.footer(), footer);
        // Scrolling asks only where the footer would offer more.
        QCOMPARE(state.loadsOnScroll(), footer == ListFooter::More);
    }

    // Cards already there win over everything else. Only with a count of 0 do the flags decide,
    // loading first, then the error, then the empty state.
    void bodyPrecedence_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<int>("count");
        QTest::addColumn<ListBody>("body");
        QTest::newRow("loading with nothing") << true << true << 0 << ListBody::Loading;
        QTest::newRow("an error with nothing") << false << true << 0 << ListBody::Error;
        QTest::newRow("empty") << false << false << 0 << ListBody::Empty;
        QTest::newRow("items shown while loading and failed") << true << true << 3 << ListBody::List;
    }
    void bodyPrecedence()
    {
        QFETCH(bool, loading);
        QFETCH(bool, hasError);
        QFETCH(int, count);
        QFETCH(ListBody, body);
        QCOMPARE(ListStates::bodyOf(loading, hasError, count), body);

        // The state is given a plain pointer to the model, so the model is declared first and is
        // destroyed after it.
        ContentListModel items;
        items.setItems(cards(count));
        ContentGridState state;
        state.setItems(&items);
        state.setLoading(loading);
        state.setHasError(hasError);
        QCOMPARE(state.body(), body);
    }

    // Fresh cards are laid out in rows of their own, then comes the junction, then the older cards
    // from a new row. The short row above the junction is therefore not topped up with older
    // cards.
    void theGridsRows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("fresh");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("rows");
        QTest::newRow("no fresh count: no junction") << 5 << 0 << 2 << "C0+2 C2+2 C4+1";
        // Cards 0 to 2 are fresh: one full row and one of a single card. After the junction, cards
        // 3 to 6 fill two rows.
        QTest::newRow("3 fresh above the junction") << 7 << 3 << 2 << "C0+2 C2+1 J C3+2 C5+2";
        QTest::newRow("4 columns") << 7 << 3 << 4 << "C0+3 J C3+4";
        // 5 fresh out of 2 cards counts as 2. The junction still appears, although no older card
        // follows it.
        QTest::newRow("a fresh count above the length is clamped") << 2 << 5 << 2 << "C0+2 J";
        QTest::newRow("negative fresh counts as none") << 2 << -1 << 2 << "C0+2";
        // An empty grid has no rows at all, so a fresh count alone does not bring up a junction.
        QTest::newRow("nothing") << 0 << 3 << 2 << "";
    }
    void theGridsRows()
    {
        QFETCH(int, count);
        QFETCH(int, fresh);
        QFETCH(int, columns);
        QFETCH(QString, rows);
        QCOMPARE(shape(ContentGridRows::layout(count, fresh, columns)), rows);
    }

    // A refresh that only adds cards keeps the rows in place, so the view keeps its position; a new fresh
    // count or column count lays the rows out anew.
    void rowsFollowTheirCards()
    {
        // Five cards with ids 10 to 14 in the two portrait columns make rows of 2, 2 and 1.
        ContentListModel items;
        items.setItems(cards(5, 10));
        ContentGridState state;
        state.setItems(&items);
        ContentGridRows *rows = state.rows();
        QCOMPARE(rows->rowCount(), 3);
        // The spies are attached after the first fill, so they count only what the later changes
        // cause.
        QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(rows, &QAbstractItemModel::dataChanged);

        // Puts ids 1 to 3 in front of the five cards already shown, as a refresh does. The 8 cards
        // then need 4 rows of 2.
        QList<ContentPreview> fresh = cards(3, 1);
        fresh.append(items.items());
        items.setItems(fresh);
        QCOMPARE(rows->rowCount(), 4);
        // A reset would make a view drop its delegates and lose its place. The model has to report
        // the added row as an insertion and the rows whose cards moved as changed data.
        QCOMPARE(resets.size(), 0);
        QVERIFY(inserts.size() >= 1);
        QVERIFY(changes.size() >= 1);
        const QVariantList first = rows->index(0).data(ContentGridRows::PreviewsRole).toList();
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(0).value<ContentPreview>().id(), 1);
        // Cards 6 and 7 of the new list fall in the last row. They are the old ids 13 and 14, so
        // the row that held 14 alone before is now full.
        const QVariantList last = rows->index(3).data(ContentGridRows::PreviewsRole).toList();
        QCOMPARE(last.size(), 2);
        QCOMPARE(last.at(1).value<ContentPreview>().id(), 14);

        // The fresh count moves the row boundaries, so one reset is expected: 3 fresh cards in
        // rows of 2 and 1, the junction, then 5 older ones in rows of 2, 2 and 1.
        state.setFreshCount(3);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(shape(rows->rows()), QStringLiteral("C0+2 C2+1 J C3+2 C5+2 C7+1"));
        // Row 2 is the junction in the shape above, and its height is a constant that does not
        // depend on the tiles.
        QCOMPARE(rows->index(2).data(ContentGridRows::RowHeightRole).toReal(), ContentGridRows::junctionRowHeight);

        // A card row's height includes the gap below it, so it is the tile height plus the row
        // spacing.
        state.setWidth(800);
        QCOMPARE(rows->index(0).data(ContentGridRows::RowHeightRole).toReal(),
                 state.tileHeight() + GridGeometry::rowSpacing);
        // Going from 2 to 4 columns regroups the cards and takes one more reset. The three fresh
        // cards now fit in one row, and the older five take rows of 4 and 1.
        state.setLandscape(true);
        QCOMPARE(resets.size(), 2);
        QCOMPARE(shape(rows->rows()), QStringLiteral("C0+3 J C3+4 C7+1"));
    }

    // Each tab's emphasis is 1 less its distance from the position, never below 0. At 1.25 the
    // second tab is 0.25 away and gets 0.75, the third is 0.75 away and gets 0.25.
    void emphasisFollowsTheSwipe_data()
    {
        QTest::addColumn<qreal>("position");
        QTest::addColumn<QList<qreal>>("emphases");
        QTest::newRow("settled on the first") << 0.0 << QList<qreal>{1, 0, 0};
        QTest::newRow("halfway to the second") << 0.5 << QList<qreal>{0.5, 0.5, 0};
        QTest::newRow("a quarter past the second") << 1.25 << QList<qreal>{0, 0.75, 0.25};
        QTest::newRow("settled on the last") << 2.0 << QList<qreal>{0, 0, 1};
        // The position is not pulled back to the last tab: at 2.3 that tab is 0.3 away and fades
        // to 0.7.
        QTest::newRow("overshooting the last") << 2.3 << QList<qreal>{0, 0, 0.7};
    }
    void emphasisFollowsTheSwipe()
    {
        QFETCH(qreal, position);
        QFETCH(QList<qreal>, emphases);
        SectionTabsState tabs;
        tabs.setCount(3);
        tabs.setPosition(position);
        const QList<qreal> shown = tabs.emphases();
        QCOMPARE(shown.size(), emphases.size());
        // Compared with an absolute tolerance, as subtraction leaves small rounding errors: 1 −
        // 0.3 need not come out as exactly 0.7 when 0.3 itself is derived from 2.3. The message
        // gives the index of the tab that differs.
        for (int i = 0; i < shown.size(); ++i)
            QVERIFY2(qAbs(shown.at(i) - emphases.at(i)) < 1e-9, qPrintable(QString::number(i)));
    }

    // Type 1 reads as a video, while 0 and 3 both read as an article. An empty author is replaced
    // by a fixed name, in the tag line as well as on its own.
    void cardTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("tagMeta");
        QTest::newRow("video") << 1 << "阿明" << "视频" << "视频 · 阿明 · 12 赞 · 3456 浏览";
        QTest::newRow("article without an author") << 0 << "" << "文章" << "文章 · Kelvu 用户 · 12 赞 · 3456 浏览";
        QTest::newRow("a feed reads as an article") << 3 << "小红" << "文章" << "文章 · 小红 · 12 赞 · 3456 浏览";
    }
    void cardTexts()
    {
        QFETCH(int, type);
        QFETCH(QString, author);
        QFETCH(QString, kind);
        QFETCH(QString, tagMeta);
        // The comment count of 7 is there to show where it appears: in the ranking line but not in
        // the tag line.
        ContentPreview::Fields fields;
        fields.id = 1;
        fields.type = type;
        fields.authorName = author;
        fields.likeCount = 12;
        fields.commentCount = 7;
        fields.viewCount = 3456;
        const ContentPreview preview(fields);
        QCOMPARE(CardText::kind(type), kind);
        QCOMPARE(CardText::tagMeta(preview), tagMeta);
        QCOMPARE(CardText::rankingCounts(preview), QStringLiteral("12 赞 · 7 评论 · 3456 浏览"));
        QCOMPARE(CardText::author(author), author.isEmpty() ? QStringLiteral("Kelvu 用户") : author);
    }

    // Only http and https with a host give a URL; the other inputs give an empty one. An address
    // that begins with // is completed with https.
    void onlyWebAddressesReachAnImage_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QUrl>("shown");
        QTest::newRow("https") << "https://cdn.example/c.png" << QUrl("https://cdn.example/c.png");
        QTest::newRow("http") << "http://127.0.0.1:8080/c.png" << QUrl("http://127.0.0.1:8080/c.png");
        QTest::newRow("without a scheme") << "//cdn.example/c.png" << QUrl("https://cdn.example/c.png");
        QTest::newRow("empty") << "" << QUrl();
        QTest::newRow("file") << "file:///etc/passwd" << QUrl();
        QTest::newRow("qrc") << "qrc:/Kelvu/shared_ui/assets/kelvu_logo.png" << QUrl();
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << QUrl();
        QTest::newRow("image provider") << "image://provider/x" << QUrl();
        // The scheme is fine, but three slashes leave the host empty, so the address is refused
        // like the other kinds.
        QTest::newRow("no host") << "https:///c.png" << QUrl();
    }
    void onlyWebAddressesReachAnImage()
    {
        QFETCH(QString, address);
        QFETCH(QUrl, shown);
        QCOMPARE(SafeAddress::http(address), shown);
    }
};

KELVU_TEST_MAIN(TestContentGrid)
#include "tst_content_grid.moc"
