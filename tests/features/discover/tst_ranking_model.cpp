/*
 * Checks that a ranking laid over a list model shows its cards by falling view count, numbers them
 * from 1 and marks the leaders, while the list keeps its own order. The cards flow from one
 * ContentListModel into the RankingModel, and both are read back through their roles.
 */
#include "app/controller/content_list_model.h"
#include "core/network/content_preview.h"
#include "features/discover/ranking_model.h"
#include "support/test_main.h"

namespace {

// Sets just the fields this test depends on; the rest keep their defaults.
ContentPreview card(int type, qint64 id, qint64 views, const QString &title)
{
    ContentPreview::Fields fields;
    fields.type = type;
    fields.id = id;
    fields.viewCount = views;
    fields.title = title;
    return ContentPreview(fields);
}

QStringList titlesOf(const QAbstractItemModel &model)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles.append(model.index(row, 0).data(ContentListModel::TitleRole).toString());
    return titles;
}

} // namespace

// The Discover tab's ranking over the home list's cards.
class TestRankingModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theRankingSortsACopyByViews()
    {
        ContentListModel items;
        items.setItems({card(1, 1, 10, QStringLiteral("十")), card(0, 2, 30, QStringLiteral("三十")),
                        card(3, 3, 20, QStringLiteral("二十")), card(1, 4, 5, QStringLiteral("五"))});
        RankingModel ranking;
        ranking.setItems(&items);
        QCOMPARE(titlesOf(ranking), (QStringList{"三十", "二十", "十", "五"}));
        // Sorting must not reach back into the source, which still has its insertion order.
        QCOMPARE(titlesOf(items), (QStringList{"十", "三十", "二十", "五"}));
        QList<int> ranks;
        QList<bool> podium;
        for (int row = 0; row < ranking.rowCount(); ++row) {
            ranks.append(ranking.index(row, 0).data(RankingModel::RankRole).toInt());
            podium.append(ranking.index(row, 0).data(RankingModel::PodiumRole).toBool());
        }
        QCOMPARE(ranks, (QList<int>{1, 2, 3, 4}));
        // Ranks 1 to 3 are on the podium, rank 4 is not.
        QCOMPARE(podium, (QList<bool>{true, true, true, false}));

        // A new ranking is sorted again.
        items.setItems({card(1, 5, 1, QStringLiteral("一")), card(1, 6, 99, QStringLiteral("九十九"))});
        // Only the source was refilled, so the ranking has to follow its changes without a second
        // setItems on itself.
        QCOMPARE(titlesOf(ranking), (QStringList{"九十九", "一"}));
    }
};

KELVU_TEST_MAIN(TestRankingModel)
#include "tst_ranking_model.moc"
