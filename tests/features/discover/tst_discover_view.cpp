#include "app/shell/home_shell_state.h"
#include "core/theme/theme.h"
#include "fake_service/fake_service.h"
#include "features/discover/discover_page_state.h"
#include "support/await_task.h"
#include "support/item_tree.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QSet>

namespace {

const QString recommendPath = QStringLiteral("/v1/recommend/get");
const QString rankingsPath = QStringLiteral("/v1/leaderboards/hot");
const QString categoriesPath = QStringLiteral("/v1/category/all");

struct Card
{
    int type = 1;
    qint64 id = 0;
    QString title;
    qint64 views = 0;
    QString cover;
    QString category;
};

FakeReply cardsReply(const QList<Card> &cards)
{
    Json list = Json::array();
    for (const Card &card : cards) {
        Json item = Json::object();
        item["type"] = card.type;
        item["id"] = card.id;
        item["title"] = JsonText::toStd(card.title);
        item["view_count"] = card.views;
        item["cover"] = JsonText::toStd(card.cover);
        if (!card.category.isEmpty())
            item["category"] = Json{{"id", 1}, {"name", JsonText::toStd(card.category)}};
        list.push_back(item);
    }
    return FakeReply::envelope(Json{{"list", list}});
}

QList<Card> fresh(const QStringList &titles, qint64 firstId)
{
    QList<Card> cards;
    const QString covers = KelvuTest::api().baseUrl().toString() + QStringLiteral("/static/cover/n%1.png");
    for (const QString &title : titles) {
        cards.append({1, firstId, title, 100, covers.arg(firstId), QStringLiteral("日常")});
        ++firstId;
    }
    return cards;
}

qreal sceneY(QQuickItem *item)
{
    return item->mapToScene(QPointF(0, 0)).y();
}

} // namespace

// The Discover tab on the real root view and controller, against the demo service: the junction after a
// refresh, the grids' footers and load-more, the ranking's order and covers, the category strip, the columns
// and the card's page.
class TestDiscoverView : public QObject
{
    Q_OBJECT
    PageFixture app;

    DiscoverPageState *discover() const { return qobject_cast<DiscoverPageState *>(app.shell()->discoverState()); }
    QQuickItem *grid(const QString &name) const { return app.item(name); }
    QQuickItem *listOf(const QString &gridName) const
    {
        QQuickItem *owner = grid(gridName);
        for (QQuickItem *list : app.items(QStringLiteral("contentGridList"))) {
            if (owner && owner->isAncestorOf(list))
                return list;
        }
        return nullptr;
    }
    // The items of that name in the rows a list holds now (a view keeps rows it no longer shows for a while,
    // hidden from drawing but not from the item tree).
    QList<QQuickItem *> inLiveRows(QQuickItem *list, const QString &name) const
    {
        QList<QQuickItem *> found;
        const int rows = list ? list->property("count").toInt() : 0;
        for (int row = 0; row < rows; ++row) {
            QQuickItem *delegate = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, row));
            if (!delegate)
                continue;
            if (delegate->objectName() == name)
                found.append(delegate);
            for (QQuickItem *part : app.items(name)) {
                if (delegate->isAncestorOf(part) && part->isVisible())
                    found.append(part);
            }
        }
        return found;
    }
    QQuickItem *liveJunction() const
    {
        return inLiveRows(listOf(QStringLiteral("homeGrid")), QStringLiteral("feedJunction")).value(0);
    }
    QQuickItem *currentList() const
    {
        switch (discover()->sectionIndex()) {
        case 0:
            return listOf(QStringLiteral("homeGrid"));
        case 1:
            return app.item(QStringLiteral("rankingList"));
        default:
            return listOf(QStringLiteral("categoryGrid"));
        }
    }
    // The cards of the section in view, top to bottom and left to right; with beyondView, also those built
    // just beyond the window's edge.
    QList<QQuickItem *> shownCards(const QString &name = QStringLiteral("contentCard"), bool beyondView = false) const
    {
        QList<QQuickItem *> shown;
        for (QQuickItem *card : inLiveRows(currentList(), name)) {
            if (beyondView || app.isShown(card))
                shown.append(card);
        }
        std::sort(shown.begin(), shown.end(), [](QQuickItem *a, QQuickItem *b) {
            const QPointF pa = a->mapToScene(QPointF(0, 0));
            const QPointF pb = b->mapToScene(QPointF(0, 0));
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        return shown;
    }
    QQuickItem *sectionTab(const QString &label) const
    {
        for (QQuickItem *tab : app.items(QStringLiteral("sectionTab"))) {
            if (tab->property("text").toString() == label)
                return tab;
        }
        return nullptr;
    }
    bool showSection(int section)
    {
        static const QStringList labels = {QStringLiteral("推荐"), QStringLiteral("排行"), QStringLiteral("分区")};
        // Settled, and laid out below the strip that comes and goes with the categories.
        return app.tap(sectionTab(labels.at(section))) && app.waitFor([&] {
            QQuickItem *strip = app.item(QStringLiteral("categoryStrip"));
            QQuickItem *bar = app.item(QStringLiteral("discoverSections"));
            const qreal top = app.item(QStringLiteral("discoverSwipe"))->mapToScene(QPointF(0, 0)).y();
            const qreal below = bar->mapToScene(QPointF(0, bar->height())).y() + (strip->isVisible() ? strip->height() : 0);
            return discover()->sectionIndex() == section && !app.controller().categoryLoading() && top == below;
        });
    }
    // From rest, a pull down on the list past the indicator's threshold, which asks the path once more; then
    // the refresh runs to its end.
    bool pull(QQuickItem *list, QQuickItem *pullArea, const QString &path)
    {
        const int asked = KelvuTest::api().requestCount(path);
        return app.pull(list)
               && KelvuTest::api().waitForRequests(path, asked + 1)
               && app.waitFor([&] { return !pullArea->property("refreshing").toBool(); });
    }
    // The covers in view have loaded, or failed and show their fallback.
    bool coversSettled()
    {
        return app.waitFor([&] {
            for (QQuickItem *image : inLiveRows(currentList(), QStringLiteral("coverImage"))) {
                const int status = image->property("status").toInt();
                if (app.isShown(image) && !image->property("source").toUrl().isEmpty() && status != 1 && status != 3)
                    return false;
            }
            return true;
        });
    }
    void shoot(const QString &name)
    {
        // Away from every control, so no tooltip or hover shows.
        QTest::mouseMove(&app.window(), QPoint(app.window().width() - 2, 100));
        QVERIFY(app.waitFor([&] { return !app.item(QStringLiteral("refreshButton"))->property("hovered").toBool(); }));
        // The tooltip of the last tapped control fades on its own clock, in the window's overlay.
        QVERIFY(app.waitFor([&] {
            const QList<QQuickItem *> shown = KelvuTest::itemsBelow(app.window().contentItem());
            return std::none_of(shown.cbegin(), shown.cend(), [](QQuickItem *item) {
                return item->inherits("QQuickPopupItem") && item->isVisible();
            });
        }));
        QVERIFY(app.waitForTransitions());
        QVERIFY(coversSettled());
        QVERIFY(app.screenshot(name + QStringLiteral("_light")));
        app.setDarkTheme(true);
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(name + QStringLiteral("_dark")));
        app.setDarkTheme(false);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup() { app.finishTest(); }

    // A refresh that adds 3 shows them above the junction; a later one that adds nothing leaves it after them.
    void aRefreshMarksWhereTheUserHadRead()
    {
        auto &api = KelvuTest::api();
        const QStringList titles = {QStringLiteral("新来的一"), QStringLiteral("新来的二"), QStringLiteral("新来的三")};
        api.enqueueReply(recommendPath, cardsReply(fresh(titles, 9001)));
        QVERIFY(app.tap(QStringLiteral("refreshButton")));
        QVERIFY(app.waitFor([&] { return liveJunction() && app.isShown(liveJunction()); }));
        QCOMPARE(discover()->freshCount(), 3);
        QQuickItem *junction = liveJunction();
        QCOMPARE(junction->property("text").toString(), QStringLiteral("刚刚看到这里，点击刷新"));
        // The rows beyond the window's edge are built a moment later.
        QVERIFY(app.waitFor([&] { return shownCards(QStringLiteral("contentCard"), true).size() > 3; }));
        const QList<QQuickItem *> cards = shownCards(QStringLiteral("contentCard"), true);
        for (int i = 0; i < cards.size(); ++i) {
            const bool above = sceneY(cards.at(i)) < sceneY(junction);
            QCOMPARE(above, i < 3);
            QCOMPARE(titles.contains(cards.at(i)->property("text").toString()), i < 3);
        }
        QQuickItem *list = listOf(QStringLiteral("homeGrid"));
        list->setProperty("contentY", list->property("originY").toReal() + 300);
        shoot(QStringLiteral("discover_recommendations_junction"));

        // Further down, a refresh that finds nothing new brings the grid back up and keeps the marker.
        list->setProperty("contentY", list->property("originY").toReal() + 400);
        api.enqueueReply(recommendPath, cardsReply(fresh(titles.mid(0, 1), 9001)));
        const int asked = api.requestCount(recommendPath);
        QVERIFY(app.tap(QStringLiteral("refreshButton")));
        QVERIFY(app.waitFor([&] { return api.requestCount(recommendPath) == asked + 1 && !app.controller().homeLoading(); }));
        QVERIFY(app.waitFor([&] {
            return list->property("contentY").toReal() <= list->property("originY").toReal() + 0.5;
        }));
        QCOMPARE(discover()->freshCount(), 3);
        int aboveJunction = 0;
        for (QQuickItem *card : shownCards(QStringLiteral("contentCard"), true))
            aboveJunction += sceneY(card) < sceneY(liveJunction()) ? 1 : 0;
        QCOMPARE(aboveJunction, 3);

        // The junction itself refreshes.
        // Brought up from under the navigation bar, it goes back to the top and refreshes.
        list->setProperty("contentY", list->property("originY").toReal() + 300);
        QVERIFY(app.tap(liveJunction()));
        QVERIFY(api.waitForRequests(recommendPath, asked + 2));
        QVERIFY(app.waitFor([&] {
            return list->property("contentY").toReal() <= list->property("originY").toReal() + 0.5;
        }));
        QVERIFY(app.waitFor([&] { return !app.controller().homeLoading(); }));
    }

    // Near the end the grid asks once; a failed load-more waits for its footer; the grid never ends.
    void theRecommendationsLoadMoreAndNeverEnd()
    {
        auto &api = KelvuTest::api();
        QQuickItem *list = listOf(QStringLiteral("homeGrid"));
        api.holdReplies(recommendPath);
        QVERIFY(app.scrollToEnd(list));
        QVERIFY(api.waitForRequests(recommendPath, 1));
        QVERIFY(app.controller().homeLoadingMore());
        // Pulled past the end while the load runs: no second one.
        QVERIFY(app.drag(list, QPointF(0, -200)));
        QVERIFY(app.waitFor([&] { return !list->property("moving").toBool(); }));
        QCOMPARE(api.requestCount(recommendPath), 1);
        QVERIFY(app.isShown(app.item(QStringLiteral("footerLoading"))));
        api.releaseAllHeld(recommendPath);
        api.stopHolding(recommendPath);
        QVERIFY(app.waitFor([&] { return !app.controller().homeLoadingMore() && !list->property("moving").toBool(); }));

        api.setReply(recommendPath, FakeReply::failure(500, QStringLiteral("推荐服务繁忙")));
        QVERIFY(app.scrollToEnd(list));
        // At the end already when the last batch brought nothing new: a pull past it asks.
        QVERIFY(app.drag(list, QPointF(0, -200)));
        QVERIFY(app.waitForText(QStringLiteral("推荐服务繁忙，点击重试")));
        const int asked = api.requestCount(recommendPath);
        QVERIFY(app.scrollToEnd(list));
        QVERIFY(app.drag(list, QPointF(0, -200)));
        QVERIFY(app.waitFor([&] { return !list->property("moving").toBool(); }));
        QCOMPARE(api.requestCount(recommendPath), asked);
        api.clearReply(recommendPath);
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("推荐服务繁忙，点击重试"))));
        QVERIFY(api.waitForRequests(recommendPath, asked + 1));
        QVERIFY(app.waitFor([&] { return !app.controller().homeLoadingMore(); }));
        QVERIFY(app.scrollToEnd(list));
        QVERIFY(!app.isShown(app.item(QStringLiteral("footerEnd"))));
    }

    void aResizeTurnsTwoColumnsIntoFour()
    {
        // The most cards side by side in one row.
        const auto columns = [&] {
            QHash<int, int> perRow;
            for (QQuickItem *card : shownCards())
                ++perRow[qRound(sceneY(card))];
            int most = 0;
            for (const int count : std::as_const(perRow))
                most = std::max(most, count);
            return most;
        };
        QCOMPARE(columns(), 2);
        QVERIFY(app.resize(QSize(1280, 800)));
        QVERIFY(app.waitFor([&] { return columns() == 4; }));
        QVERIFY(coversSettled());
        QVERIFY(app.screenshot(QStringLiteral("discover_recommendations_landscape")));
        QVERIFY(app.resize(QSize(800, 900)));
        QVERIFY(app.waitFor([&] { return columns() == 2; }));
    }

    void aCardOpensItsDetailPage_data()
    {
        QTest::addColumn<bool>("accessible");
        QTest::newRow("tap") << false;
        QTest::newRow("screen reader") << true;
    }
    void aCardOpensItsDetailPage()
    {
        QFETCH(bool, accessible);
        QQuickItem *card = shownCards().value(1);
        QVERIFY(card);
        const auto preview = card->property("preview").value<ContentPreview>();
        QVERIFY(preview.id() != 0);
        QCOMPARE(app.accessibleName(card), preview.title());
        QVERIFY(accessible ? app.accessiblePress(card) : app.tap(card));
        QCOMPARE(app.topPageName(), preview.type() == 1 ? QStringLiteral("VideoDetailPage") : QStringLiteral("ArticleDetailPage"));
        const QVariantMap arguments = app.topPageArguments();
        QCOMPARE(arguments.value(QStringLiteral("controller")).value<QObject *>(), &app.controller());
        const auto opened = arguments.value(QStringLiteral("preview")).value<ContentPreview>();
        QCOMPARE(opened.id(), preview.id());
        QCOMPARE(opened.type(), preview.type());
        QCOMPARE(opened.title(), preview.title());
    }

    // Views 10, 30, 20 show as ranks 1 (30), 2 (20), 3 (10); 1 to 3 in the accent colour. Covers that are
    // empty or refused show the fallback without loading anything; a card without a category has no pill.
    void theRankingSortsByViewsAndGuardsItsCovers()
    {
        auto &api = KelvuTest::api();
        const QString base = api.baseUrl().toString();
        api.enqueueReply(rankingsPath, cardsReply({
            {1, 1, QStringLiteral("十次"), 10, QString(), QStringLiteral("日常")},
            {0, 2, QStringLiteral("三十次"), 30, QStringLiteral("file:///etc/hosts"), QString()},
            {3, 3, QStringLiteral("二十次"), 20, QStringLiteral("data:image/png;base64,iVBORw0KGgo="), QString()},
            {1, 4, QStringLiteral("五次"), 5, QStringLiteral("qrc:/Kelvu/shared_ui/assets/kelvu_logo.png"), QString()},
            {0, 5, QStringLiteral("一次"), 1, QStringLiteral("image://provider/x"), QString()},
            {1, 6, QStringLiteral("零次"), 0, base + QStringLiteral("/static/cover/rank6.png"), QString()},
        }));
        QVERIFY(showSection(1));
        QVERIFY(app.waitForText(QStringLiteral("三十次")));
        const QList<QQuickItem *> cards = shownCards(QStringLiteral("rankingCard"));
        QCOMPARE(cards.size(), 6);
        const QStringList order = {"三十次", "二十次", "十次", "五次", "一次", "零次"};
        const QStringList kinds = {"文章", "文章", "视频", "视频", "文章", "视频"};
        const QColor accent = Theme::instance()->palette().accent();
        const QColor muted = Theme::instance()->palette().muted();
        for (int i = 0; i < cards.size(); ++i) {
            QQuickItem *card = cards.at(i);
            QCOMPARE(card->property("text").toString(), order.at(i));
            QQuickItem *rank = nullptr;
            QQuickItem *kind = nullptr;
            QQuickItem *pill = nullptr;
            QQuickItem *image = nullptr;
            QQuickItem *fallback = nullptr;
            for (QQuickItem *part : app.items(QStringLiteral("rankLabel")) + app.items(QStringLiteral("coverKind"))
                                        + app.items(QStringLiteral("coverCategory"))
                                        + app.items(QStringLiteral("coverImage"))
                                        + app.items(QStringLiteral("coverFallback"))) {
                if (!card->isAncestorOf(part))
                    continue;
                const QString name = part->objectName();
                (name == u"rankLabel" ? rank : name == u"coverKind" ? kind : name == u"coverCategory" ? pill
                 : name == u"coverImage" ? image : fallback) = part;
            }
            QVERIFY(rank && kind && pill && image);
            QCOMPARE(rank->property("text").toString(), QString::number(i + 1));
            QCOMPARE(rank->property("color").value<QColor>(), i < 3 ? accent : muted);
            QCOMPARE(kind->property("text").toString(), kinds.at(i));
            QCOMPARE(pill->isVisible(), i == 2);
            if (i < 5) {
                QVERIFY2(fallback && fallback->isVisible(), qPrintable(order.at(i)));
                QCOMPARE(image->property("source").toUrl(), QUrl());
            } else {
                QVERIFY(app.waitFor([&] { return image->property("status").toInt() == 1; }));
                QVERIFY(!fallback);
            }
        }

        // Pulled, the list shows the service's ranking.
        QVERIFY(pull(app.item(QStringLiteral("rankingList")), app.item(QStringLiteral("rankingPull")), rankingsPath));
        QVERIFY(app.waitFor([&] { return shownCards(QStringLiteral("rankingCard")).size() > 6; }));
        shoot(QStringLiteral("discover_ranking"));
    }

    // An empty ranking shows no text and can still be pulled.
    void anEmptyRankingCanBePulled()
    {
        auto &api = KelvuTest::api();
        QVERIFY(showSection(1));
        api.setReply(rankingsPath, cardsReply({}));
        QQuickItem *list = app.item(QStringLiteral("rankingList"));
        QQuickItem *area = app.item(QStringLiteral("rankingPull"));
        QVERIFY(pull(list, area, rankingsPath));
        QVERIFY(app.controller().hotRankings().isEmpty());
        QVERIFY(app.isShown(list));
        QVERIFY(!app.isShown(app.item(QStringLiteral("rankingError"))));
        QVERIFY(pull(list, area, rankingsPath));
        api.clearReply(rankingsPath);
    }

    // A tree that fails shows its error with "重试" and nothing else; while the retry runs only the loading
    // shows. Without a category the section shows its empty text and asks for nothing; the first visit with the
    // tree loaded chooses the first category, a later one chooses nothing; a tap on the chosen chip loads
    // another batch of it.
    void theCategorySection()
    {
        auto &api = KelvuTest::api();
        AppController &controller = app.controller();
        const QString loadingText = QStringLiteral("正在加载分区…");
        const QString failure = QStringLiteral("分区服务繁忙");
        api.setReply(categoriesPath, FakeReply::envelope(Json{{"list", Json::array()}}));
        KELVU_AWAIT(controller.loadCategories());
        api.setReply(categoriesPath, FakeReply::failure(500, failure));
        QVERIFY(showSection(2));
        QVERIFY(app.waitForText(failure));
        QVERIFY(!app.itemWithText(loadingText));
        QVERIFY(app.isShown(app.item(QStringLiteral("messageRetry"))));
        shoot(QStringLiteral("discover_categories_failed"));

        // No tree: nothing to choose.
        api.setReply(categoriesPath, FakeReply::envelope(Json{{"list", Json::array()}}));
        api.holdReplies(categoriesPath);
        QVERIFY(app.tap(QStringLiteral("messageRetry")));
        QVERIFY(api.waitForRequests(categoriesPath, 3));
        QVERIFY(app.waitForText(loadingText));
        QVERIFY(!app.itemWithText(failure));
        api.stopHolding(categoriesPath);
        QVERIFY(app.waitForText(QStringLiteral("请选择分区查看内容")));
        QVERIFY(!app.itemWithText(loadingText));
        QVERIFY(!discover()->categorySelected());
        QVERIFY(app.drag(app.item(QStringLiteral("gridEmpty")), QPointF(0, -300)));
        QVERIFY(!app.isShown(app.item(QStringLiteral("gridFooter"))));
        QCOMPARE(api.requestCount(recommendPath), 0);

        // Refreshed, the section asks for the tree again and still chooses nothing by itself.
        api.clearReply(categoriesPath);
        QVERIFY(app.tap(QStringLiteral("refreshButton")));
        QVERIFY(api.waitForRequests(categoriesPath, 4));
        QVERIFY(app.waitFor([&] { return !controller.categories().isEmpty(); }));
        QVERIFY(!discover()->categorySelected());

        // The next visit chooses the first category and loads it.
        QVERIFY(showSection(0));
        QVERIFY(showSection(2));
        const CategoryNode first = controller.categories().first();
        QVERIFY(app.waitFor([&] { return discover()->selectedCategoryId() == first.id(); }));
        QVERIFY(api.waitForRequests(recommendPath, 1));
        QCOMPARE(api.lastRequest(recommendPath).queryValue(QStringLiteral("category")), QString::number(first.id()));
        QVERIFY(app.waitFor([&] { return !shownCards().isEmpty(); }));
        QQuickItem *chosen = nullptr;
        for (QQuickItem *chip : app.items(QStringLiteral("categoryChip"))) {
            if (chip->property("checked").toBool())
                chosen = chip;
        }
        QVERIFY(chosen);
        QCOMPARE(chosen->property("text").toString(), first.name());
        shoot(QStringLiteral("discover_categories"));

        QVERIFY(showSection(0));
        QVERIFY(showSection(2));
        QCOMPARE(api.requestCount(recommendPath), 1);

        QVERIFY(app.tap(chosen));
        QVERIFY(api.waitForRequests(recommendPath, 2));
        QVERIFY(app.waitFor([&] { return !controller.categoryLoading(); }));

        // A category grid pages without end.
        QQuickItem *list = listOf(QStringLiteral("categoryGrid"));
        QVERIFY(app.scrollToEnd(list));
        QVERIFY(api.waitForRequests(recommendPath, 3));
        QVERIFY(app.waitFor([&] { return !controller.categoryLoadingMore(); }));
        QVERIFY(app.scrollToEnd(list));
        QVERIFY(!app.isShown(app.item(QStringLiteral("footerEnd"))));
        QVERIFY(showSection(0));
    }
};

KELVU_GUI_TEST_MAIN(TestDiscoverView)
#include "tst_discover_view.moc"
