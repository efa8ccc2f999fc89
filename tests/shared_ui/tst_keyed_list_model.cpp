/*
 * Checks how a new list becomes row changes when old and new rows are matched by key. diff() tests
 * the computation alone on plain strings, while the other tests call setItems() on real models and
 * look at what a view would see. Cards are written as "type:id" text: cards() builds a list from
 * it and keysOf() reads a model back in the same notation. Where signals are counted, the spies
 * are created after the first setItems(), so the initial fill is not part of the count.
 */
#include "app/controller/content_list_model.h"
#include "app/controller/latest_item_list_model.h"
#include "app/controller/timeline_feed_list_model.h"
#include "support/test_main.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

using Run = KeyedListDiff::Run;
using Runs = QList<Run>;

// QtTest stores table cells by meta-type, so the Runs columns below need the type declared.
Q_DECLARE_METATYPE(Runs)

namespace {

// "1:1 1:2" → the cards of those keys; a title tells copies of one key apart.
QList<ContentPreview> cards(const QString &keys, const QString &title = QString())
{
    QList<ContentPreview> list;
    // SkipEmptyParts makes an empty string an empty list. "1:9 0:9" gives two cards that share id
    // 9 but differ in type, and so in key.
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        ContentPreview::Fields fields;
        fields.type = key.section(QLatin1Char(':'), 0, 0).toInt();
        fields.id = key.section(QLatin1Char(':'), 1, 1).toLongLong();
        fields.title = title.isEmpty() ? key : title;
        list.append(ContentPreview(fields));
    }
    return list;
}

QString keysOf(const ContentListModel &model)
{
    // Reads through data() and the key role, as a view does, so the result can be compared
    // directly with the text given to cards().
    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys.append(model.data(model.index(row), ContentListModel::ContentKeyRole).toString());
    return keys.join(QLatin1Char(' '));
}

} // namespace

class TestKeyedListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs are inclusive {first, last} pairs. Removed runs count rows of the old list; inserted
    // and kept runs count rows of the new one.
    void diff_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<Runs>("removed");
        QTest::addColumn<Runs>("inserted");
        QTest::addColumn<Runs>("kept");

        QTest::newRow("append") << "a b" << "a b c d" << false << Runs{} << Runs{{2, 3}} << Runs{{0, 1}};
        QTest::newRow("prepend") << "a b" << "x y a b" << false << Runs{} << Runs{{0, 1}} << Runs{{2, 3}};
        // Old rows 2 to 3 (c d) go and x enters at new row 0, so a and b, once rows 0 to 1, are
        // reported as kept at 1 to 2.
        QTest::newRow("prepend and cut the end")
            << "a b c d" << "x a b" << false << Runs{{2, 3}} << Runs{{0, 0}} << Runs{{1, 2}};
        QTest::newRow("cut the start and append")
            << "a b c d" << "c d e" << false << Runs{{0, 1}} << Runs{{2, 2}} << Runs{{0, 1}};
        // A move has no form of its own: c is removed from old row 2 and inserted again with x as
        // new rows 0 to 1, while a, b and d are kept at 2 to 4.
        QTest::newRow("an item moved to the front")
            << "a b c d" << "x c a b d" << false << Runs{{2, 2}} << Runs{{0, 1}} << Runs{{2, 4}};
        // With the last run first, removing rows 4, 2 and 0 in turn never shifts a row that is
        // still to be removed.
        QTest::newRow("removals are listed last run first")
            << "a b c d e" << "b d" << false << Runs{{4, 4}, {2, 2}, {0, 0}} << Runs{} << Runs{{0, 1}};
        QTest::newRow("from nothing") << "" << "a b" << false << Runs{} << Runs{{0, 1}} << Runs{};
        QTest::newRow("to nothing") << "a b" << "" << false << Runs{{0, 1}} << Runs{} << Runs{};
        // No key in common means a reset, and then all three run lists are empty. An empty list on
        // either side, as in the two rows above, is not a reset.
        QTest::newRow("unrelated") << "a b" << "c d" << true << Runs{} << Runs{} << Runs{};
        // Copies are matched one to one: the first a and the one b stay, the second a (old row 1)
        // goes, and the second b (new row 2) is inserted.
        QTest::newRow("repeated keys") << "a a b" << "a b b" << false << Runs{{1, 1}} << Runs{{2, 2}}
                                       << Runs{{0, 1}};
    }
    void diff()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        // Without SkipEmptyParts, splitting "" would give one empty key, and the "from nothing"
        // row would start with an item.
        const KeyedListDiff diff = KeyedListDiff::between(before.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                                                          after.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        QTEST(diff.reset, "reset");
        QTEST(diff.removed, "removed");
        QTEST(diff.inserted, "inserted");
        QTEST(diff.kept, "kept");
    }

    // Views keep their place: an append or a prepend inserts rows, only an unrelated list resets, and a row
    // that stays keeps its persistent index while its value is refreshed.
    void applyByKey_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("insertions");
        QTest::addColumn<int>("removals");
        QTest::addColumn<int>("resets");

        // The two new rows are adjacent, so they must arrive as a single insertion.
        QTest::newRow("append") << "1:1 1:2 1:3" << "1:1 1:2 1:3 1:4 0:4" << 1 << 0 << 0;
        QTest::newRow("prepend") << "1:1 1:2" << "1:9 0:9 1:1 1:2" << 1 << 0 << 0;
        QTest::newRow("moving window") << "1:1 1:2 1:3" << "1:2 1:3 1:4" << 1 << 1 << 0;
        // The ids are the same and only the type differs, which is enough to make the lists
        // unrelated.
        QTest::newRow("unrelated") << "1:1 1:2" << "0:1 0:2" << 0 << 0 << 1;
    }
    void applyByKey()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);

        ContentListModel model;
        // Watches the model during each update and fails the test if its signals and its row count
        // or data disagree.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems(cards(before));
        // Row 1 is "1:2", which survives in each table row that does not reset, so this index can
        // be followed through the update.
        const QPersistentModelIndex second(model.index(1));
        const QString secondKey = second.data(ContentListModel::ContentKeyRole).toString();

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The new title on cards with old keys shows whether kept rows take over the new values
        // instead of the stale ones.
        model.setItems(cards(after, QStringLiteral("refreshed")));

        QCOMPARE(keysOf(model), after);
        // QTEST compares with the column's exact type, so the spy's size is cast to the int
        // declared in the table.
        QTEST(int(inserted.size()), "insertions");
        QTEST(int(removed.size()), "removals");
        QTEST(int(reset.size()), "resets");
        // A model reset invalidates persistent indexes, so the checks on the surviving row apply
        // only without one.
        if (reset.isEmpty()) {
            QVERIFY(second.isValid());
            QCOMPARE(second.data(ContentListModel::ContentKeyRole).toString(), secondKey);
            QCOMPARE(second.data(ContentListModel::TitleRole).toString(), QStringLiteral("refreshed"));
            QVERIFY(!changed.isEmpty());
        }
    }

    void appendInsertsTheNewRowsAtTheEnd()
    {
        ContentListModel model;
        model.setItems(cards(QStringLiteral("1:1 1:2")));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy count(&model, &ContentListModel::countChanged);

        model.setItems(cards(QStringLiteral("1:1 1:2 1:3 1:4")));

        QCOMPARE(reset.size(), 0);
        QCOMPARE(inserted.size(), 1);
        // The arguments of rowsInserted are parent, first and last: rows 2 to 3 are new.
        QCOMPARE(inserted.at(0).at(1).toInt(), 2);
        QCOMPARE(inserted.at(0).at(2).toInt(), 3);
        // Two added rows announce one change of count, not one for each row.
        QCOMPARE(count.size(), 1);
        QCOMPARE(model.count(), 4);
    }

    // A record list's roles are the record's properties by name ("id" under the list's own name), its key and
    // the whole record; rows that repeat a key are rows of their own and still change by insertion.
    void recordListRoles()
    {
        const auto feed = [](qint64 id, const QString &author) {
            TimelineFeed::Fields fields;
            fields.id = id;
            fields.authorName = author;
            return TimelineFeed(fields);
        };
        TimelineFeedListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The last two records share the key "2", so the list holds a repeated key from the start.
        model.setItems({feed(1, QStringLiteral("甲")), feed(2, QStringLiteral("乙")), feed(2, QStringLiteral("乙"))});
        const QHash<int, QByteArray> roles = model.roleNames();
        QVERIFY(!roles.values().contains("id"));
        const QModelIndex second = model.index(1);
        // roles.key() looks a role number up by its name, as the test knows roles only by the
        // names a delegate would use.
        QCOMPARE(second.data(roles.key("feedId")), QVariant(qint64(2)));
        QCOMPARE(second.data(roles.key("key")), QVariant(QStringLiteral("2")));
        QCOMPARE(second.data(roles.key("authorName")), QVariant(QStringLiteral("乙")));
        QCOMPARE(second.data(roles.key("feed")).value<TimelineFeed>().id(), qint64(2));

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Keys go from 1 2 2 to 1 2 2 3 3: the three old rows are matched, copies included, and
        // both copies of 3 form one inserted run.
        model.setItems(
            {feed(1, QString()), feed(2, QString()), feed(2, QString()), feed(3, QString()), feed(3, QString())});
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(model.rowCount(), 5);

        LatestItemListModel latest;
        // Here the key joins type and id, "video" and 7 giving "video-7". The fields not named
        // keep their defaults, and markedByMe must then read false.
        latest.setItems({LatestKelvuItem(LatestKelvuItem::Fields{.id = 7, .type = QStringLiteral("video")})});
        const QHash<int, QByteArray> latestRoles = latest.roleNames();
        QCOMPARE(latest.index(0).data(latestRoles.key("key")), QVariant(QStringLiteral("video-7")));
        QCOMPARE(latest.index(0).data(latestRoles.key("itemId")), QVariant(qint64(7)));
        QCOMPARE(latest.index(0).data(latestRoles.key("markedByMe")), QVariant(false));
    }
};

KELVU_TEST_MAIN(TestKeyedListModel)
#include "tst_keyed_list_model.moc"
