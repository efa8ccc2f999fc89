/*
 * Checks how one item of the latest list is read from JSON and what is derived from it. The fields
 * rows read a single property by its QML name, the imageUrl and timeOf rows call those readers
 * directly, and the remaining slots cover the derived getters, the preview card and the copy with
 * changed marks. One rule runs through the tables: a fallback key counts when the first key is
 * missing or null, while a value that is present but unreadable gives the default or nothing.
 * Times come out in local time whatever form they arrived in.
 */
#include "core/network/service_config.h"
#include "features/latest/latest_kelvu_item.h"
#include "support/json_fixtures.h"
#include "support/test_main.h"

#include <QMetaProperty>

namespace {

// JSON fixtures are written with single quotes.
Json j(const char *text)
{
    // The parser returns nothing for malformed JSON. The run is then aborted, since a broken
    // fixture is a mistake in the table and not a result.
    const std::optional<Json> parsed = JsonText::parse(QByteArray(text).replace('\'', '"'));
    if (!parsed)
        qFatal("bad fixture %s", text);
    return *parsed;
}

// A field of the record by its QML name, as QML would read it.
QVariant readField(const LatestKelvuItem &item, const char *name)
{
    const QMetaObject &meta = LatestKelvuItem::staticMetaObject;
    const int index = meta.indexOfProperty(name);
    // Without this stop a misspelt name would read as an invalid QVariant, and the rows that
    // expect an undefined property would pass for the wrong reason.
    if (index < 0)
        qFatal("no property %s", name);
    return meta.property(index).readOnGadget(&item);
}

// Fills the {cdn} and {legacy} marks from the current configuration, so the address rows hold for
// whatever hosts are configured.
QString withHosts(QString text)
{
    const ServiceConfig &config = ServiceConfig::current();
    return text.replace(QStringLiteral("{cdn}"), config.cdnBase)
        .replace(QStringLiteral("{legacy}"), config.legacyResourceBase);
}

// The expected times are in UTC while the record gives local ones. QDateTime compares the instant,
// so the two can still be equal.
QDateTime at(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace

class TestLatestKelvuItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fields_data()
    {
        QTest::addColumn<Json>("item");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QVariant>("expected");

        // A default-constructed QVariant is invalid and stands for a property that must be
        // undefined.
        const QVariant none;
        QTest::newRow("empty object: type feed") << j("{}") << QByteArray("type") << QVariant(QStringLiteral("feed"));
        QTest::newRow("empty object: no time") << j("{}") << QByteArray("publishedAt") << none;
        QTest::newRow("empty object: no author id") << j("{}") << QByteArray("authorId") << none;
        QTest::newRow("null type: feed") << j("{'type':null}") << QByteArray("type") << QVariant(QStringLiteral("feed"));
        // Only a missing or null type becomes feed; an empty text is a value and is kept.
        QTest::newRow("empty type stays empty") << j("{'type':''}") << QByteArray("type") << QVariant(QString());
        QTest::newRow("numeric type as text") << j("{'type':3}") << QByteArray("type") << QVariant(QStringLiteral("3"));
        // Blanks around a number in a text are ignored, and in the next row 12.9 is cut to 12, not
        // rounded to 13.
        QTest::newRow("id as text") << j("{'id':' 12 '}") << QByteArray("id") << QVariant(qint64(12));
        QTest::newRow("real id truncated") << j("{'id':12.9}") << QByteArray("id") << QVariant(qint64(12));
        QTest::newRow("numeric title as text") << j("{'title':12}") << QByteArray("title") << QVariant(QStringLiteral("12"));
        QTest::newRow("null title is empty, never 'null'")
            << j("{'title':null}") << QByteArray("title") << QVariant(QString());
        QTest::newRow("content falls back to description")
            << j("{'content':null,'description':'旧描述'}") << QByteArray("content") << QVariant(QStringLiteral("旧描述"));
        // An empty content is present, so the description is not consulted; in the row above
        // content is null and the description is used.
        QTest::newRow("content wins over description")
            << j("{'content':'','description':'旧描述'}") << QByteArray("content") << QVariant(QString());

        // The flat author keys count only when there is no user object to speak of.
        const Json flat = j("{'user':{},'author':'旧作者','author_id':'77','author_avatar':'//img.example/a.png'}");
        QTest::newRow("empty user: flat name") << flat << QByteArray("authorName") << QVariant(QStringLiteral("旧作者"));
        // The id is read from the text '77', and the avatar in the next row gains https: in front
        // of its two slashes.
        QTest::newRow("empty user: flat id") << flat << QByteArray("authorId") << QVariant(qint64(77));
        QTest::newRow("empty user: flat avatar")
            << flat << QByteArray("authorAvatar") << QVariant(QStringLiteral("https://img.example/a.png"));
        // A user that is not an object is treated like an empty one, so the flat author keys still
        // apply.
        QTest::newRow("user not an object counts as empty")
            << j("{'user':'x','author':'旧作者'}") << QByteArray("authorName") << QVariant(QStringLiteral("旧作者"));
        QTest::newRow("missing user: flat name")
            << j("{'author':'旧作者'}") << QByteArray("authorName") << QVariant(QStringLiteral("旧作者"));
        // A single key inside user is enough to switch the flat keys off. The name and avatar then
        // stay empty, so an author is not pieced together from two places.
        const Json idOnly = j("{'user':{'id':5},'author':'旧作者','author_avatar':'/static/a.png'}");
        QTest::newRow("user with only id: no flat name") << idOnly << QByteArray("authorName") << QVariant(QString());
        QTest::newRow("user with only id: no flat avatar") << idOnly << QByteArray("authorAvatar") << QVariant(QString());
        QTest::newRow("user with only id: its id") << idOnly << QByteArray("authorId") << QVariant(qint64(5));
        QTest::newRow("user name wins")
            << j("{'user':{'name':'新作者','id':'x'},'author':'旧作者','author_id':8}") << QByteArray("authorName")
            << QVariant(QStringLiteral("新作者"));
        // The user object is not empty, so author_id 8 is ignored even though the id 'x' cannot be
        // read, and the property is undefined.
        QTest::newRow("unreadable user id does not fall back")
            << j("{'user':{'name':'新作者','id':'x'},'author_id':8}") << QByteArray("authorId") << none;

        QTest::newRow("likes fall back") << j("{'likes':'9'}") << QByteArray("likeCount") << QVariant(qint64(9));
        // like_count is present, so likes is not consulted; the unreadable text counts as 0 and
        // not as 9.
        QTest::newRow("unreadable like_count does not fall back")
            << j("{'like_count':'many','likes':9}") << QByteArray("likeCount") << QVariant(qint64(0));
        QTest::newRow("comments fall back") << j("{'comments':4}") << QByteArray("commentCount") << QVariant(qint64(4));
        // A fraction is dropped: 4.7 views count as 4.
        QTest::newRow("views fall back") << j("{'views':4.7}") << QByteArray("viewCount") << QVariant(qint64(4));
        QTest::newRow("category_name wins")
            << j("{'category_name':'动画','category':'旧分类'}") << QByteArray("category") << QVariant(QStringLiteral("动画"));
        QTest::newRow("category falls back")
            << j("{'category':'旧分类'}") << QByteArray("category") << QVariant(QStringLiteral("旧分类"));
        QTest::newRow("url falls back")
            << j("{'url':'https://site/v/1'}") << QByteArray("sourceUrl") << QVariant(QStringLiteral("https://site/v/1"));
        QTest::newRow("mark count as text") << j("{'mark_count':'3'}") << QByteArray("markCount") << QVariant(qint64(3));
        // The mark has to be a JSON boolean. The next two rows show that neither the number 1 nor
        // the text 'true' sets it.
        QTest::newRow("marked only by the boolean true")
            << j("{'marked_by_me':true}") << QByteArray("markedByMe") << QVariant(true);
        QTest::newRow("marked 1 is not true") << j("{'marked_by_me':1}") << QByteArray("markedByMe") << QVariant(false);
        QTest::newRow("marked 'true' is not true")
            << j("{'marked_by_me':'true'}") << QByteArray("markedByMe") << QVariant(false);
        // Null counts as missing, so the second key is read: 1700000000.5 seconds are
        // 1700000000500 milliseconds.
        QTest::newRow("created_at_timestamp when created_at is null")
            << j("{'created_at':null,'created_at_timestamp':1700000000.5}") << QByteArray("publishedAt")
            << QVariant(at(1700000000500));
        QTest::newRow("an unreadable created_at does not fall back")
            << j("{'created_at':'soon','created_at_timestamp':1700000000}") << QByteArray("publishedAt") << none;
        // An array has no keys to read, so the type falls to feed and the id to 0, which join to
        // "feed-0".
        QTest::newRow("a non-object item reads as empty") << j("[1,2]") << QByteArray("stableId")
                                                          << QVariant(QStringLiteral("feed-0"));
    }
    void fields()
    {
        QFETCH(Json, item);
        QFETCH(QByteArray, field);
        QFETCH(QVariant, expected);

        const QVariant actual = readField(LatestKelvuItem::fromJson(item), field.constData());
        // An undefined property is checked on its own, because there is no value to compare in
        // that case.
        if (!expected.isValid()) {
            QVERIFY2(!actual.isValid(), qPrintable(actual.toString()));
            return;
        }
        // A time gets two checks: the same instant as the UTC expectation, and a local time spec.
        // The comparison of instants alone would accept a record that hands out UTC.
        if (expected.metaType() == QMetaType::fromType<QDateTime>()) {
            QCOMPARE(actual.toDateTime(), expected.toDateTime());
            QCOMPARE(actual.toDateTime().timeSpec(), Qt::LocalTime);
            return;
        }
        QCOMPARE(actual, expected);
    }

    void imageUrl_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << Json() << QString();
        // U+3000 is the ideographic space, which has to be trimmed like an ordinary blank for this
        // text to count as empty.
        QTest::newRow("blanks only") << Json(" \u3000 ") << QString();
        QTest::newRow("protocol-relative, trimmed") << Json("  //img.example/a.png ") << QStringLiteral("https://img.example/a.png");
        QTest::newRow("/static/ to the CDN") << Json("/static/a.png") << QStringLiteral("{cdn}/static/a.png");
        QTest::newRow("static/ to the CDN") << Json("static/a.png") << QStringLiteral("{cdn}/static/a.png");
        // The older host is replaced by the CDN when it begins the address and /static/ follows it
        // directly. Each of the next three rows breaks one part of that condition and must come
        // back unchanged.
        QTest::newRow("older host's /static/ to the CDN")
            << Json("{legacy}/static/covers/a.png") << QStringLiteral("{cdn}/static/covers/a.png");
        QTest::newRow("older host outside /static/ stays") << Json("{legacy}/upload/a.png") << QStringLiteral("{legacy}/upload/a.png");
        QTest::newRow("a look-alike of the older host stays")
            << Json("{legacy}.example/static/a.png") << QStringLiteral("{legacy}.example/static/a.png");
        QTest::newRow("older host later in the address stays")
            << Json("https://img.example/p?from={legacy}/static/a.png")
            << QStringLiteral("https://img.example/p?from={legacy}/static/a.png");
        // Unlike the cover rule, other relative paths are not completed.
        QTest::newRow("other root path stays") << Json("/upload/a.png") << QStringLiteral("/upload/a.png");
        QTest::newRow("relative path stays") << Json("img/a.png") << QStringLiteral("img/a.png");
        // A /static/ path on some other host is left alone, and http is not turned into https.
        QTest::newRow("absolute address stays") << Json("http://img.example/static/a.png") << QStringLiteral("http://img.example/static/a.png");
        QTest::newRow("a number as text") << Json(5) << QStringLiteral("5");
    }
    void imageUrl()
    {
        QFETCH(Json, value);
        QFETCH(QString, expected);
        // Only a text can contain the host marks; the null and the number go to imageUrl as they
        // are. The expected text is filled in the same way below.
        if (value.is_string())
            value = Json(JsonText::toStd(withHosts(JsonText::toQString(value.get<std::string>()))));
        QCOMPARE(LatestKelvuItem::imageUrl(value), withHosts(expected));
    }

    void timeOf_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QDateTime>("expected"); // invalid: none

        QTest::newRow("seconds") << Json(1700000000) << at(1700000000000);
        QTest::newRow("fraction kept") << Json(1700000000.25) << at(1700000000250);
        // 0.0625 seconds are 62.5 milliseconds, which become 63. The fraction is 1/16 and exact in
        // binary, so the row tests the rounding rule and not a floating-point error.
        QTest::newRow("half a millisecond rounds away from zero") << Json(1700000000.0625) << at(1700000000063);
        QTest::newRow("seconds as text") << Json("1700000000") << at(1700000000000);
        QTest::newRow("seconds with a fraction as text") << Json(" 1700000000.5 ") << at(1700000000500);
        // A thirteen-digit number is still seconds here, never milliseconds.
        QTest::newRow("thirteen digits are seconds") << Json(1700000000000LL) << at(1700000000000000LL);
        // 8640000000000 seconds are 100000000 days of 86400 seconds. One second more, in the next
        // row, is out of range and gives no time.
        QTest::newRow("last representable instant") << Json(8640000000000.0) << at(8640000000000000LL);
        QTest::newRow("past the representable range") << Json(8640000000001.0) << QDateTime();
        QTest::newRow("date, blank and time without a zone is local")
            << Json("2024-05-01 08:00:00") << QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::LocalTime);
        QTest::newRow("date and time in UTC")
            << Json("2024-05-01T08:00:00Z") << QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
        // An offset in the text is honoured: 08:00 at +08:00 is 00:00 UTC.
        QTest::newRow("date with an offset")
            << Json("2024-05-01T08:00:00+08:00") << QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("date alone is local midnight") << Json("2024-05-01") << QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::LocalTime);
        // Zero and negative seconds count as no time, so an unset 0 does not turn into a date in
        // 1970.
        QTest::newRow("zero") << Json(0) << QDateTime();
        QTest::newRow("negative") << Json(-5) << QDateTime();
        QTest::newRow("not a number") << Json("abc") << QDateTime();
        // Number parsers may accept this word and the one in the next row as floating-point
        // values, but neither is a point in time.
        QTest::newRow("NaN text") << Json("NaN") << QDateTime();
        QTest::newRow("Infinity text") << Json("Infinity") << QDateTime();
        // A boolean is not taken as the number 1, which would be one second after the epoch.
        QTest::newRow("boolean") << Json(true) << QDateTime();
        QTest::newRow("null") << Json() << QDateTime();
    }
    void timeOf()
    {
        QFETCH(Json, value);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> actual = LatestKelvuItem::timeOf(value);
        // A row with an invalid QDateTime expects an empty optional, so the value is looked at
        // only when there is one.
        QCOMPARE(actual.has_value(), expected.isValid());
        if (actual) {
            QCOMPARE(*actual, expected);
            // Equality compares instants and ignores the zone, so the local time spec needs a
            // check of its own.
            QCOMPARE(actual->timeSpec(), Qt::LocalTime);
        }
    }

    void derived_data()
    {
        QTest::addColumn<Json>("item");
        QTest::addColumn<QString>("stableId");
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<bool>("isArticle");
        QTest::addColumn<int>("previewType");
        QTest::addColumn<QString>("previewTitle");

        // The stable id joins type and id, which keeps a video and an article with the same id
        // apart. The preview type is 1 for a video and 0 for the article and the feed below.
        QTest::newRow("video") << j("{'id':123,'type':'video','title':'视频'}") << QStringLiteral("video-123") << true
                               << false << 1 << QStringLiteral("视频");
        QTest::newRow("article") << j("{'id':7,'type':'article','title':'文章'}") << QStringLiteral("article-7")
                                 << false << true << 0 << QStringLiteral("文章");
        // The content stands in for the missing title as it is, with its markup.
        QTest::newRow("feed without a title takes its content")
            << j("{'id':9,'content':'<p>今天</p>'}") << QStringLiteral("feed-9") << false << false << 0
            << QStringLiteral("<p>今天</p>");
        // With a capital V the item is neither a video nor an article, and its preview type is 0.
        // The spelling is kept in the stable id. With no title and no content, the preview title
        // is empty.
        QTest::newRow("types compare exactly") << j("{'id':2,'type':'Video'}") << QStringLiteral("Video-2") << false
                                               << false << 0 << QString();
    }
    void derived()
    {
        QFETCH(Json, item);
        QFETCH(QString, stableId);
        QFETCH(bool, isVideo);
        QFETCH(bool, isArticle);
        QFETCH(int, previewType);
        QFETCH(QString, previewTitle);

        const LatestKelvuItem latest = LatestKelvuItem::fromJson(item);
        QCOMPARE(latest.stableId(), stableId);
        QCOMPARE(latest.isVideo(), isVideo);
        QCOMPARE(latest.isArticle(), isArticle);
        QCOMPARE(latest.contentPreview().type(), previewType);
        QCOMPARE(latest.contentPreview().title(), previewTitle);
    }

    // The card keeps the item's content and counts but none of its author's links or its time.
    void contentPreviewCarriesTheCard()
    {
        // The fixture sets an author id, an avatar and a time, so the last three checks below show
        // that the card leaves them out and not that the item lacked them.
        const LatestKelvuItem item = LatestKelvuItem::fromJson(
            j("{'id':41,'type':'video','title':'标题','content':'简介','cover':'//img.example/c.png',"
              "'user':{'id':5,'name':'作者','avatar':'//img.example/a.png'},'like_count':1,'comment_count':2,"
              "'view_count':3,'category_name':'动画','created_at':1700000000}"));
        const ContentPreview preview = item.contentPreview();
        QCOMPARE(preview.id(), qint64(41));
        QCOMPARE(preview.summary(), QStringLiteral("简介"));
        QCOMPARE(preview.cover(), QStringLiteral("https://img.example/c.png"));
        QCOMPARE(preview.authorName(), QStringLiteral("作者"));
        QCOMPARE(preview.category(), QStringLiteral("动画"));
        QCOMPARE(preview.likeCount(), qint64(1));
        QCOMPARE(preview.commentCount(), qint64(2));
        QCOMPARE(preview.viewCount(), qint64(3));
        QVERIFY(preview.authorAvatar().isEmpty());
        QVERIFY(!preview.authorId());
        QVERIFY(!preview.createdAt());
    }

    void copyWithChangesOnlyTheMarks()
    {
        const LatestKelvuItem item = LatestKelvuItem::fromJson(
            j("{'id':5104,'type':'feed','content':'抽奖','mark_count':4,'marked_by_me':false,"
              "'user':{'id':9,'name':'作者'},'created_at':1700000000,'source_url':'https://site/f/5104'}"));
        // copyWith takes the new count and the new flag and returns a new record; the fields
        // compared below must match those of the source.
        const LatestKelvuItem marked = item.copyWith(5, true);
        QCOMPARE(marked.markCount(), qint64(5));
        QVERIFY(marked.markedByMe());
        QCOMPARE(marked.stableId(), item.stableId());
        QCOMPARE(marked.content(), item.content());
        QCOMPARE(marked.authorId(), item.authorId());
        QCOMPARE(marked.publishedAt(), item.publishedAt());
        QCOMPARE(marked.sourceUrl(), item.sourceUrl());
        // The source record still reads 4 and unmarked, so its holder can go back to it after
        // making a marked copy.
        QCOMPARE(item.markCount(), qint64(4));
        QVERIFY(!item.markedByMe());
    }
};

KELVU_TEST_MAIN(TestLatestKelvuItem)
#include "tst_latest_kelvu_item.moc"
