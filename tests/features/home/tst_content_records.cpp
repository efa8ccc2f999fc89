/*
 * Checks how one JSON item becomes a ContentPreview and how a reply body becomes a list of them.
 * Each _data slot fills a table of fixtures and expected values, and Qt Test runs the slot of the
 * same name once per row. Preview rows are compared by property name through the meta-object, so a
 * row lists just the properties it is about; list rows compare the ids in order. The CDN base is
 * installed before the first row runs, because the expected cover is built from it.
 */
#include "core/network/service_config.h"
#include "features/home/content_preview.h"
#include "features/home/home_repository.h"
#include "support/test_main.h"

#include <QMetaProperty>

// Test columns travel through the meta-type system, so Json has to be declared to it before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Json)

namespace {
// Fixtures are written with single quotes, which read better inside C++ strings.
Json parsed(const char *text)
{
    // Every single quote is replaced, so a fixture text cannot contain an apostrophe.
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

const QString cdn = QStringLiteral("https://cdn.example.test");

// Goes through the local zone, so the expectation for a date text without a zone holds wherever
// the test runs.
qint64 localMsecs(int y, int mo, int d, int h, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toMSecsSinceEpoch();
}

// Compares the named properties of a gadget as QML reads them; an invalid expected value means undefined.
template<typename Gadget>
void compareProperties(const Gadget &gadget, const QVariantMap &expected)
{
    const QMetaObject &meta = Gadget::staticMetaObject;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const int index = meta.indexOfProperty(it.key().toUtf8().constData());
        // A property name that does not exist fails the row. QVERIFY2 returns from this helper
        // alone, not from the calling slot, so code placed after the call in the slot would still
        // run.
        QVERIFY2(index >= 0, qPrintable(it.key()));
        const QVariant actual = meta.property(index).readOnGadget(&gadget);
        if (!it.value().isValid()) {
            QVERIFY2(!actual.isValid(), qPrintable(it.key() + QStringLiteral(" should be undefined")));
            continue;
        }
        // Rows hold plain literals, such as the int 42 for an id, so they are converted to the
        // property's own type before comparing. If the property is undefined although a value is
        // expected, there is no type to convert to and the row fails here.
        QVariant wanted = it.value();
        QVERIFY2(wanted.convert(actual.metaType()), qPrintable(it.key()));
        QVERIFY2(actual == wanted, qPrintable(QStringLiteral("%1: %2 instead of %3")
                                                  .arg(it.key(), actual.toString(), wanted.toString())));
    }
}
} // namespace

class TestContentRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Starts from the current configuration so that the other settings keep their values.
        ServiceConfig config = ServiceConfig::current();
        config.cdnBase = cdn;
        ServiceConfig::setCurrent(config);
    }

    void preview_data()
    {
        QTest::addColumn<Json>("item");
        QTest::addColumn<QVariantMap>("expected");
        const QVariant none;
        // Numbers default to 0 and texts to empty, except the title, which gets a placeholder. An
        // author id or a time that is absent is undefined instead, so it cannot be mistaken for a
        // real value.
        QTest::newRow("defaults")
            << parsed("{}")
            << QVariantMap{{"id", 0}, {"title", "未命名内容"}, {"summary", ""}, {"cover", ""}, {"authorName", ""},
                           {"category", ""}, {"type", 0}, {"likeCount", 0}, {"commentCount", 0}, {"viewCount", 0},
                           {"authorId", none}, {"authorAvatar", ""}, {"createdAt", none}};
        QTest::newRow("not an object") << parsed("[1, 2]") << QVariantMap{{"id", 0}, {"title", "未命名内容"}};
        // resource_info has no id, so the outer resource_id 9 supplies it, while title and type
        // come from the inner object.
        QTest::newRow("resource info over the outer item")
            << parsed("{'resource_id': 9, 'title': 'B', 'resource_info': {'title': 'A', 'type': 1}}")
            << QVariantMap{{"id", 9}, {"title", "A"}, {"type", 1}};
        QTest::newRow("resource info id wins")
            << parsed("{'id': 3, 'resource_info': {'id': 30}}") << QVariantMap{{"id", 30}};
        // The entries of info are put over the item, so a null there hides the outer value.
        QTest::newRow("null in resource info hides the outer value")
            << parsed("{'id': 1, 'title': 'B', 'resource_info': {'title': null}}")
            << QVariantMap{{"title", "未命名内容"}};
        QTest::newRow("empty resource info")
            << parsed("{'id': 1, 'title': 'B', 'resource_info': {}}") << QVariantMap{{"title", "B"}};
        QTest::newRow("resource info not an object")
            << parsed("{'id': 1, 'title': 'B', 'resource_info': 'A'}") << QVariantMap{{"title", "B"}};
        QTest::newRow("user inside resource info")
            << parsed("{'id': 1, 'user': {'name': 'outer'}, 'resource_info': {'user': {'name': 'inner'}}}")
            << QVariantMap{{"authorName", "inner"}};
        // An empty title is a value and stays; the placeholder is for a missing or null one, as
        // the next row shows.
        QTest::newRow("empty title kept") << parsed("{'title': ''}") << QVariantMap{{"title", ""}};
        QTest::newRow("null title") << parsed("{'title': null}") << QVariantMap{{"title", "未命名内容"}};
        QTest::newRow("numeric title as text") << parsed("{'title': 12}") << QVariantMap{{"title", "12"}};
        QTest::newRow("summary falls back to content")
            << parsed("{'content': '<p>x</p>'}") << QVariantMap{{"summary", "<p>x</p>"}};
        QTest::newRow("type as text") << parsed("{'type': '3'}") << QVariantMap{{"type", 3}};
        // The word is recognised with a capital V and gives type 1.
        QTest::newRow("type Video") << parsed("{'type': 'Video'}") << QVariantMap{{"type", 1}};
        QTest::newRow("type feed") << parsed("{'type': 'feed'}") << QVariantMap{{"type", 0}};
        QTest::newRow("resource type") << parsed("{'resource_type': 1}") << QVariantMap{{"type", 1}};
        QTest::newRow("user name null falls to username")
            << parsed("{'user': {'name': null, 'username': 'u'}}") << QVariantMap{{"authorName", "u"}};
        QTest::newRow("user_name as text") << parsed("{'user_name': 5}") << QVariantMap{{"authorName", "5"}};
        QTest::newRow("author id and avatar")
            << parsed("{'user': {'user_id': '42', 'face': '//img.test/a.png'}}")
            << QVariantMap{{"authorId", 42}, {"authorAvatar", "https://img.test/a.png"}};
        QTest::newRow("author id from the item") << parsed("{'user_id': 7}") << QVariantMap{{"authorId", 7}};
        QTest::newRow("unreadable author id") << parsed("{'user': {'id': 'x'}}") << QVariantMap{{"authorId", none}};
        // The category is an object here and yields no text, so category_name is taken, ahead of
        // tag.
        QTest::newRow("category chain")
            << parsed("{'category': {'title': 'x'}, 'category_name': '动画', 'tag': 't'}")
            << QVariantMap{{"category", "动画"}};
        QTest::newRow("tag as category") << parsed("{'tag': '音乐'}") << QVariantMap{{"category", "音乐"}};
        // The blanks around the path are trimmed before the CDN base is put in front.
        QTest::newRow("cover paths")
            << parsed("{'cover': ' /static/c.png '}") << QVariantMap{{"cover", cdn + "/static/c.png"}};
        // 3.7 is cut to 3, not rounded to 4, and a text that is no number counts as 0.
        QTest::newRow("counts as text and mistyped")
            << parsed("{'like_count': '12', 'comment_count': 3.7, 'view_count': 'many'}")
            << QVariantMap{{"likeCount", 12}, {"commentCount", 3}, {"viewCount", 0}};
        QTest::newRow("local date text")
            << parsed("{'created_at': '2024-05-01 08:00:00'}")
            << QVariantMap{{"createdAt", QDateTime::fromMSecsSinceEpoch(localMsecs(2024, 5, 1, 8))}};
        // The value is in seconds: 1714521600 * 1000 = 1714521600000 milliseconds.
        QTest::newRow("seconds when created_at is missing")
            << parsed("{'time': 1714521600}")
            << QVariantMap{{"createdAt", QDateTime::fromMSecsSinceEpoch(1714521600000LL)}};
        QTest::newRow("unreadable time") << parsed("{'created_at': 'soon'}") << QVariantMap{{"createdAt", none}};
    }
    void preview()
    {
        QFETCH(Json, item);
        QFETCH(QVariantMap, expected);
        compareProperties(ContentPreview::fromJson(item), expected);
    }

    void previewList_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QList<qint64>>("ids");
        // An item needs an id other than 0 to be listed, so the first object and the text 'x' fall
        // out. Id 5 comes twice and stays twice: toPreviewList keeps the order of the reply and
        // removes no duplicates.
        QTest::newRow("array, id 0 and non-objects dropped")
            << parsed("[{'id': 0}, {'id': 5}, 'x', {'resource_id': 6}, {'id': 5}]") << QList<qint64>{5, 6, 5};
        QTest::newRow("list member") << parsed("{'list': [{'id': 2}, {'id': 1}]}") << QList<qint64>{2, 1};
        QTest::newRow("list not an array") << parsed("{'list': {'id': 2}}") << QList<qint64>{};
        QTest::newRow("text") << parsed("'abc'") << QList<qint64>{};
        QTest::newRow("unreadable id") << parsed("[{'id': 'abc'}]") << QList<qint64>{};
    }
    void previewList()
    {
        QFETCH(Json, data);
        QFETCH(QList<qint64>, ids);
        QList<qint64> read;
        for (const ContentPreview &card : HomeRepository::toPreviewList(data))
            read.append(card.id());
        QCOMPARE(read, ids);
    }
};

KELVU_TEST_MAIN(TestContentRecords)
#include "tst_content_records.moc"
