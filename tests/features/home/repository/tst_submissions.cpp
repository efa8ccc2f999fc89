/*
 * Tests how submissions are listed, read, saved and deleted through HomeRepository, and how images
 * and videos are uploaded. Tests of the readers compare parsed values with a table. Tests of the
 * repository set a reply on the shared fake service, await the call and compare the recorded query
 * or body, byte for byte where the order of keys matters. The global ServiceConfig is shared as
 * well: the CDN address is set once for the whole run, and the last test points the API address at
 * a service of its own for its duration. That test takes one video from the upload credential
 * through storage and registration to a submission that is then deleted.
 */
#include "core/network/kelvu_api_client.h"
#include "core/network/service_config.h"
#include "core/network/video_upload_auth.h"
#include "core/network/vod_uploader.h"
#include "fake_service/fake_service.h"
#include "features/home/records/submission_detail.h"
#include "features/home/records/submission_item.h"
#include "features/home/records/submission_items_page.h"
#include "features/home/records/submission_video_part.h"
#include "features/home/repository/home_repository.h"
#include "support/await_task.h"
#include "support/json_fixtures.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>

using namespace std::chrono_literals;

// Installs the demo routes on the separate service that seededRoutes starts. All other tests set
// their replies themselves.
void installSubmissionRoutes(FakeService &api);

namespace {

// Fixtures are written with single quotes, which read better inside C++ strings; \\' stands for \".
QByteArray q(const char *text)
{
    // Every single quote is replaced, so a fixture cannot contain an apostrophe of its own. The
    // escaped form is needed wherever a JSON text is itself a string value inside JSON, as with
    // the parts of a video.
    return QByteArray(text).replace('\'', '"');
}

Json parsed(const char *text)
{
    return Json::parse(q(text).toStdString());
}

// Takes bytes rather than text, so that uploadAuth_data can also encode broken UTF-8 and text that
// is no JSON.
std::string base64Of(const QByteArray &bytes)
{
    return bytes.toBase64().toStdString();
}

// A list page of that many rows; the first zeroIds rows have identifier 0.
Json rows(int count, int zeroIds = 0)
{
    Json list = Json::array();
    // Identifiers follow the index: rows(20, 3) gives 0, 0, 0, 45003 and so on up to 45019.
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"id", i < zeroIds ? 0 : 45000 + i}, {"title", "投稿"}});
    return list;
}

// Takes the object by value and hands it back, so calls can be nested from the inside out:
// withMember("total", 45, withMember("list", rows(20))) holds the list first and then the total.
// Without a third argument it starts from an empty object.
Json withMember(const char *key, Json value, Json object = Json::object())
{
    object[key] = std::move(value);
    return object;
}

// Set as the CDN address in initTestCase and used again to build the expected cover addresses, so
// both sides change together.
const QString cdn = QStringLiteral("https://cdn.example.test");

// Points the client at another server for the length of a test.
class ApiBaseOverride
{
public:
    // The whole current configuration is saved and only apiBase is changed in a copy, so the CDN
    // address set in initTestCase stays in force meanwhile.
    explicit ApiBaseOverride(const QUrl &base) : m_saved(ServiceConfig::current())
    {
        ServiceConfig config = m_saved;
        config.apiBase = base;
        ServiceConfig::setCurrent(config);
    }
    // Restoring in the destructor also works when a failed check returns early from the test, so
    // the tests after it do not talk to a server that is gone.
    ~ApiBaseOverride() { ServiceConfig::setCurrent(m_saved); }

private:
    ServiceConfig m_saved;
};

// Selects which of the four save calls saveBodies makes; each has its own path and its own order
// of keys.
enum class Save { CreateVideo, UpdateVideo, CreateArticle, UpdateArticle };

} // namespace

// Lets a Save value travel in a test data column. The macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Save)

class TestSubmissions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests. It starts from the current configuration and changes one field,
    // so the API address keeps pointing to the shared fake service.
    void initTestCase()
    {
        ServiceConfig config = ServiceConfig::current();
        config.cdnBase = cdn;
        ServiceConfig::setCurrent(config);
    }
    // Runs before every data row as well. Replies set with setReply stay in place for further
    // requests, so without this a row could be answered by the one before it.
    void init() { KelvuTest::api().reset(); }

    // Codes without a label of their own, here 7 and -1, show the number itself instead of an
    // empty text.
    void statusLabel_data()
    {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << qint64(0) << QStringLiteral("草稿");
        QTest::newRow("1") << qint64(1) << QStringLiteral("已发布");
        QTest::newRow("2") << qint64(2) << QStringLiteral("审核中");
        QTest::newRow("3") << qint64(3) << QStringLiteral("驳回");
        QTest::newRow("4") << qint64(4) << QStringLiteral("被驳回修改");
        QTest::newRow("5") << qint64(5) << QStringLiteral("定时发布");
        QTest::newRow("7") << qint64(7) << QStringLiteral("状态 7");
        QTest::newRow("-1") << qint64(-1) << QStringLiteral("状态 -1");
    }
    void statusLabel()
    {
        QFETCH(qint64, status);
        QFETCH(QString, label);
        // The free function, the list item and the detail have to agree, so a label changed in
        // just one of them fails here.
        QCOMPARE(submissionStatusLabel(status), label);
        QCOMPARE(SubmissionItem::fromJson(Json{{"status", status}}).statusLabel(), label);
        QCOMPARE(SubmissionDetail::fromData(Json{{"status", status}}).statusLabel(), label);
    }

    void item_data()
    {
        QTest::addColumn<Json>("item");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QDateTime>("createdAt"); // invalid: none

        // An invalid date marks rows where the item must have no creation time.
        const QDateTime none;
        QTest::newRow("empty") << parsed("{}") << qint64(0) << QString() << QString() << none;
        // The identifier may come as text. Title and cover of the item win over those of its
        // resource, and a date given as text is taken as local time.
        QTest::newRow("own values over the resource")
            << parsed("{'id': '45001', 'title': 'A', 'cover': '/c.jpg', 'resource': {'title': 'B', 'cover': '/d.jpg'},"
                      " 'created_at': '2024-05-03 20:15:00'}")
            << qint64(45001) << QStringLiteral("A") << cdn + QStringLiteral("/c.jpg")
            << QDateTime(QDate(2024, 5, 3), QTime(20, 15), Qt::LocalTime);
        // A null title counts as absent and is taken from the resource, as is the cover, which
        // gains "https:". A number as the date means seconds since the epoch, so this row does not
        // depend on the time zone.
        QTest::newRow("resource fills in")
            << parsed("{'id': 2, 'title': null, 'resource': {'title': 'B', 'cover': '//img.example.test/d.jpg'},"
                      " 'created_at': 1714738500}")
            << qint64(2) << QStringLiteral("B") << QStringLiteral("https://img.example.test/d.jpg")
            << QDateTime::fromSecsSinceEpoch(1714738500);
        // Unlike null, an empty text is a value of its own and is not replaced by the resource's
        // title.
        QTest::newRow("an empty own title stays") << parsed("{'id': 3, 'title': '', 'resource': {'title': 'B'}}")
                                                  << qint64(3) << QString() << QString() << none;
        // A relative cover without a leading slash gets one when joined to the CDN address.
        QTest::newRow("resource not an object")
            << parsed("{'id': 4, 'resource': 'B', 'cover': 'static/e.png'}") << qint64(4) << QString()
            << cdn + QStringLiteral("/static/e.png") << none;
    }
    void item()
    {
        QFETCH(Json, item);
        QFETCH(qint64, id);
        QFETCH(QString, title);
        QFETCH(QString, cover);
        QFETCH(QDateTime, createdAt);
        const SubmissionItem read = SubmissionItem::fromJson(item);
        QCOMPARE(read.id(), id);
        QCOMPARE(read.title(), title);
        QCOMPARE(read.cover(), cover);
        // The date is optional, so its presence is compared first and it is dereferenced only when
        // the row expects one.
        QCOMPARE(read.createdAt().has_value(), createdAt.isValid());
        if (createdAt.isValid())
            QCOMPARE(*read.createdAt(), createdAt);
    }

    // With a readable total, more pages follow as long as page times 20 is below it. Without one,
    // a full page of 20 delivered rows is taken as a sign that more follow.
    void listPage_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("hasMore");

        // Two pages cover 40 of 45, so more follow; in the next row three pages cover 60 and
        // nothing is left.
        QTest::newRow("total 45, page 2") << withMember("total", 45, withMember("list", rows(20))) << 2 << 20 << true;
        QTest::newRow("total 45, page 3") << withMember("total", 45, withMember("list", rows(20))) << 3 << 20 << false;
        // The boundary from below: two pages cover 40, and the text "41" read as a number leaves
        // one more row.
        QTest::newRow("total as text") << withMember("total", "41", withMember("list", rows(20))) << 2 << 20 << true;
        // Here the total equals one full page. Going by the 20 rows alone would announce a second,
        // empty page, so the total has to win.
        QTest::newRow("total over a full page") << withMember("total", 20, withMember("list", rows(20))) << 1 << 20
                                                << false;
        QTest::newRow("no total, 20 rows") << withMember("list", rows(20)) << 1 << 20 << true;
        QTest::newRow("no total, 19 rows") << withMember("list", rows(19)) << 1 << 19 << false;
        // Rows without an identifier are dropped from the items, 20 - 3 = 17, but the page still
        // counts as full because the delivered rows are counted.
        QTest::newRow("no total, 20 rows, 3 without id") << withMember("list", rows(20, 3)) << 1 << 17 << true;
        // A total that cannot be read is treated as absent, so the 20 rows decide, whatever the
        // page number.
        QTest::newRow("total that is no number") << withMember("total", "many", withMember("list", rows(20))) << 9
                                                 << 20 << true;
        QTest::newRow("bare array") << rows(20) << 1 << 20 << true;
        QTest::newRow("items") << withMember("items", rows(2)) << 1 << 2 << false;
        QTest::newRow("inner data with its total")
            << withMember("data", withMember("total", 30, withMember("list", rows(20)))) << 1 << 20 << true;
        QTest::newRow("inner items") << withMember("data", withMember("items", rows(5))) << 1 << 5 << false;
        // The outer list has one row and is used although the inner one has 20: one item, and no
        // further page.
        QTest::newRow("outer list wins over inner")
            << withMember("data", withMember("list", rows(20)), withMember("list", rows(1))) << 1 << 1 << false;
        // An object under "list" gives no rows; the list inside that object is not searched for.
        QTest::newRow("list is an object") << withMember("list", withMember("list", rows(20))) << 1 << 0 << false;
        QTest::newRow("text") << Json("list") << 1 << 0 << false;
        QTest::newRow("non-objects skipped") << withMember("list", parsed("[1, 'a', {'id': 5}]")) << 1 << 1 << false;
    }
    void listPage()
    {
        QFETCH(Json, data);
        QFETCH(int, page);
        QFETCH(int, items);
        QFETCH(bool, hasMore);
        const SubmissionItemsPage read = SubmissionItemsPage::fromData(data, page);
        QCOMPARE(read.items().size(), items);
        QCOMPARE(read.hasMore(), hasMore);
    }

    // One reply serves both calls, which shows that setReply is not used up by the first request.
    void listRequests()
    {
        KelvuApiClient client;
        HomeRepository repository(client);
        KelvuTest::api().setReply(QStringLiteral("/v1/contribute/list"),
                                  FakeReply::envelope(withMember("total", 45, withMember("list", rows(20)))));

        const SubmissionItemsPage page = KELVU_AWAIT(repository.getSubmissionsPage(3, 1));
        QCOMPARE(page.items().size(), 20);
        // Page 3 of 45 rows: 3 times 20 is 60, which is past the end.
        QVERIFY(!page.hasMore());
        QCOMPARE(KelvuTest::api().lastRequest(QStringLiteral("/v1/contribute/list")).rawQuery,
                 QByteArray("type=1&page=3&size=20"));

        // Only the count is wanted, so a single row is requested. The fake still delivers 20 rows,
        // so the 45 can only come from "total".
        QCOMPARE(KELVU_AWAIT(repository.getSubmissionTotal(0)), qint64(45));
        QCOMPARE(KelvuTest::api().lastRequest(QStringLiteral("/v1/contribute/list")).rawQuery,
                 QByteArray("type=0&page=1&size=1"));
    }

    // The count is "total" if present, otherwise the length of the list or of a bare array, and 0
    // for anything else.
    void total_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<qint64>("total");
        QTest::newRow("total") << parsed("{'total': 12, 'list': []}") << qint64(12);
        QTest::newRow("total as text") << parsed("{'total': ' 7 '}") << qint64(7);
        QTest::newRow("list of one, no total") << parsed("{'list': [{'id': 1}]}") << qint64(1);
        // The elements are counted as delivered, so the 3 that is no submission counts too.
        QTest::newRow("array") << parsed("[{'id': 1}, {'id': 2}, 3]") << qint64(3);
        // A nested "data" is not opened here, unlike in the list page, where it is.
        QTest::newRow("only the top level counts") << parsed("{'data': {'total': 9}}") << qint64(0);
        QTest::newRow("text") << Json("12") << qint64(0);
        QTest::newRow("null") << Json() << qint64(0);
    }
    void total()
    {
        QFETCH(Json, data);
        QFETCH(qint64, total);
        KelvuApiClient client;
        HomeRepository repository(client);
        KelvuTest::api().setReply(QStringLiteral("/v1/contribute/list"), FakeReply::envelope(data));
        QCOMPARE(KELVU_AWAIT(repository.getSubmissionTotal(1)), total);
    }

    // Each row names only the properties it is about; detail() does not check the others.
    void detail_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<QStringList>("partTitles");

        // An invalid value means that the property must be empty, which differs from 0 or an empty
        // text.
        const QVariant none;
        QTest::newRow("defaults")
            << parsed("{}")
            << QVariantMap{{"resourceId", none}, {"title", ""}, {"summary", "暂无简介"}, {"status", 0},
                           {"categoryId", none}, {"cover", ""}, {"content", ""}}
            << QStringList();
        // The contribute object wins over the outer title, and category_id over cid. Tags are
        // split at commas, trimmed and freed of empty pieces. With no summary given, the text of
        // the HTML content is used.
        QTest::newRow("from the contribute object")
            << parsed("{'title': 'outer', 'contribute': {'resource_id': 45901, 'title': 'T', 'status': 1,"
                      " 'category_id': 12, 'cid': 99, 'tags': 'a, b,,c', 'cover': '/c.jpg',"
                      " 'content': '<p>正文</p>'}}")
            << QVariantMap{{"resourceId", 45901}, {"title", "T"}, {"summary", "正文"}, {"status", 1},
                           {"categoryId", 12}, {"tags", QStringList{"a", "b", "c"}},
                           {"cover", cdn + QStringLiteral("/c.jpg")}, {"content", "<p>正文</p>"}}
            << QStringList();
        // An empty contribute object counts as none, so the outer values are read. cid then serves
        // as the category, and the summary also stands in for the absent content.
        QTest::newRow("an empty contribute object reads data itself")
            << parsed("{'contribute': {}, 'title': 'T', 'cid': 7, 'summary': '摘要'}")
            << QVariantMap{{"title", "T"}, {"categoryId", 7}, {"content", "摘要"}, {"summary", "摘要"}}
            << QStringList();
        // The content is a JSON text inside JSON. After the quotes are swapped and the outer level
        // is parsed, it reads as a Quill document with one insert, whose closing line break is not
        // part of the summary.
        QTest::newRow("a Quill body")
            << parsed("{'content': '{\\'ops\\':[{\\'insert\\':\\'简介\\\\n\\'}]}'}")
            << QVariantMap{{"summary", "简介"}} << QStringList();
        // The whole list is a JSON text. Of its four elements only the first remains: the second
        // has an empty content, the third has none and the last is no object.
        QTest::newRow("parts as JSON text, one without content")
            << parsed("{'videos': '[{\\'content\\': 1, \\'title\\': \\'一\\'}, {\\'content\\': \\'\\', \\'title\\': "
                      "\\'二\\'}, {\\'title\\': \\'三\\'}, 5]'}")
            << QVariantMap{} << QStringList{"一"};
        QTest::newRow("parts text that is no JSON") << parsed("{'videos': '[{'}") << QVariantMap{} << QStringList();
        QTest::newRow("blank parts text") << parsed("{'videos': '  '}") << QVariantMap{} << QStringList();
        QTest::newRow("parts text of an object") << parsed("{'videos': '{}'}") << QVariantMap{} << QStringList();
        // The contribute object has no parts, so they are taken from the outer data. A content of
        // 0 is a value and keeps its part, unlike the empty text above.
        QTest::newRow("parts under video, in the outer data")
            << parsed("{'contribute': {'title': 'T'}, 'video': [{'content': 'v1', 'title': '甲'},"
                      " {'content': 0, 'title': '乙'}]}")
            << QVariantMap{{"title", "T"}} << QStringList{"甲", "乙"};
        // Parts are looked for inside the contribute object under both names before the outer data
        // is considered, so the outer "videos" is ignored.
        QTest::newRow("the contribute object's parts first")
            << parsed("{'contribute': {'video': [{'content': 1, 'title': '内'}]}, 'videos': [{'content': 2}]}")
            << QVariantMap{} << QStringList{"内"};
        QTest::newRow("data not an object") << Json("x") << QVariantMap{{"summary", "暂无简介"}} << QStringList();
    }
    void detail()
    {
        QFETCH(Json, data);
        QFETCH(QVariantMap, expected);
        QFETCH(QStringList, partTitles);

        const SubmissionDetail read = SubmissionDetail::fromData(data);
        // The properties are read by name through the meta-object, so one loop serves every row
        // and the names in the table have to match the Q_PROPERTY names exactly.
        const QMetaObject &meta = SubmissionDetail::staticMetaObject;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QVariant actual = meta.property(meta.indexOfProperty(qPrintable(it.key()))).readOnGadget(&read);
            if (!it.value().isValid()) {
                QVERIFY2(!actual.isValid(), qPrintable(it.key()));
                continue;
            }
            // The table holds plain ints and texts, while a property may have another type. The
            // copy is converted to the property's type first, so the comparison is between equal
            // types; a value that cannot be converted fails under its key.
            QVariant wanted = it.value();
            QVERIFY2(wanted.convert(actual.metaType()), qPrintable(it.key()));
            QVERIFY2(actual == wanted, qPrintable(it.key() + QStringLiteral(": ") + actual.toString()));
        }
        // Only the titles are compared, which is enough to show which parts were kept and in what
        // order.
        QStringList titles;
        for (const SubmissionVideoPart &part : read.videos())
            titles.append(part.title());
        QCOMPARE(titles, partTitles);
    }

    // The order written is fixed: unknown keys first, in the order they were read, then type,
    // content, title and finally meta.
    void partRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("part");
        QTest::addColumn<QByteArray>("written");

        // duration is the only unknown key, so it moves to the front although it was read last,
        // and no meta is written.
        QTest::newRow("unknown key first, no meta")
            << q("{'type':'direct','content':46001,'title':'第一集','duration':312}")
            << q("{'duration':312,'type':'direct','content':46001,'title':'第一集'}");
        // Unknown values are kept whole, including a null and the order of keys inside nested
        // objects: 'b' stays before 'a'.
        QTest::newRow("unknown keys keep their order and values")
            << q("{'z':[1,{'b':2,'a':1}],'type':'link','a':null,'content':{'url':'x'},'meta':{'w':1},'title':'t'}")
            << q("{'z':[1,{'b':2,'a':1}],'a':null,'type':'link','content':{'url':'x'},'title':'t','meta':{'w':1}}");
        // A part without content is still written with a null content, so the key is present in
        // the output.
        QTest::newRow("defaults") << q("{}") << q("{'type':'direct','content':null,'title':''}");
        QTest::newRow("empty meta is left out") << q("{'meta':{},'content':1}")
                                                << q("{'type':'direct','content':1,'title':''}");
        // An array is not accepted as meta and is left out, and a null type falls back to
        // "direct".
        QTest::newRow("meta that is no object") << q("{'meta':[1],'content':1,'type':null}")
                                                << q("{'type':'direct','content':1,'title':''}");
    }
    void partRoundTrip()
    {
        QFETCH(QByteArray, part);
        QFETCH(QByteArray, written);
        // The parsed result is dereferenced without a check, so each fixture in the table has to
        // be valid JSON.
        const SubmissionVideoPart read = SubmissionVideoPart::fromJson(*JsonText::parse(part));
        // Compares bytes instead of Json values, so that a changed order of keys shows up as well.
        QCOMPARE(JsonText::dumpUtf8(read.toJson()), written);
        // Written twice, nothing moves any more.
        QCOMPARE(JsonText::dumpUtf8(SubmissionVideoPart::fromJson(read.toJson()).toJson()), written);
    }

    // The content has to remain a JSON integer. Written as text it would appear in quotes, and as
    // a real it would fail the last check.
    void directPart()
    {
        const SubmissionVideoPart part = SubmissionVideoPart::direct(46007, QStringLiteral("第三集"));
        QCOMPARE(JsonText::dumpUtf8(part.toJson()), q("{'type':'direct','content':46007,'title':'第三集'}"));
        QVERIFY(part.content().is_number_integer());
    }

    // Only kind 1 goes to the video path; every other value, shown by 3, ends at the article path.
    void detailAndDeleteRequests_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("video") << 1 << QStringLiteral("/v1/contribute/video/delete");
        QTest::newRow("article") << 0 << QStringLiteral("/v1/contribute/article/delete");
        QTest::newRow("any other kind") << 3 << QStringLiteral("/v1/contribute/article/delete");
    }
    void detailAndDeleteRequests()
    {
        QFETCH(int, kind);
        QFETCH(QString, path);
        KelvuApiClient client;
        HomeRepository repository(client);

        // The detail request does not depend on the kind, so it is the same in each row.
        KelvuTest::api().setReply(QStringLiteral("/v1/contribute/get"),
                                  FakeReply::envelope(parsed("{'contribute': {'title': '标题'}}")));
        QCOMPARE(KELVU_AWAIT(repository.getSubmissionDetail(45001)).title(), QStringLiteral("标题"));
        QCOMPARE(KelvuTest::api().lastRequest(QStringLiteral("/v1/contribute/get")).rawQuery,
                 QByteArray("contribute_id=45001"));

        KelvuTest::api().setReply(path, FakeReply::envelope(nullptr));
        KELVU_AWAIT(repository.deleteSubmission(45001, kind));
        QCOMPARE(KelvuTest::api().lastRequest(path).body, q("{'contribute_id':45001}"));

        // Replaces the success set for the same path, so the second deletion is refused. Its text
        // and its code 0 must both reach the caller.
        KelvuTest::api().setReply(path, FakeReply::failure(0, QStringLiteral("投稿不存在")));
        const auto error = KELVU_AWAIT_FAILURE(KelvuApiException, repository.deleteSubmission(45001, kind));
        QCOMPARE(error.message(), QStringLiteral("投稿不存在"));
        QCOMPARE(error.code(), std::optional<int>(0));
    }

    // The expected bodies are complete texts, so a key that is added, dropped or moved fails the
    // row.
    void saveBodies_data()
    {
        QTest::addColumn<Save>("save");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");

        const QString cover = QStringLiteral("/uploads/images/c.png");
        const QStringList tags = {QStringLiteral("美食"), QStringLiteral("家常菜")};
        // The summary and the parts are JSON texts inside the body.
        const char *summary = "'content':'{\\'ops\\':[{\\'insert\\':\\'好吃\\\\n\\'}]}'";
        // The first part carries the unknown key 'note', which must survive a save and comes
        // first, as partRoundTrip demands.
        const char *video = "'video':'[{\\'note\\':\\'keep\\',\\'type\\':\\'direct\\',\\'content\\':46001,"
                            "\\'title\\':\\'上\\'},{\\'type\\':\\'direct\\',\\'content\\':46002,\\'title\\':\\'下\\'}]'";
        // Joins the pieces into one object. A size above 1 means that something already follows
        // the opening brace, so a comma is needed first.
        const auto body = [](std::initializer_list<const char *> pieces) {
            QByteArray text = "{";
            for (const char *piece : pieces) {
                if (text.size() > 1)
                    text += ',';
                text += q(piece);
            }
            return text + '}';
        };

        // Creating a video sends the cover even when it is empty, while tags are left out when
        // there are none.
        QTest::newRow("video create, empty cover, no tags")
            << Save::CreateVideo << QString() << QStringList() << QStringLiteral("/v1/contribute/video/create")
            << body({"'cid':21", "'title':'番茄炒蛋'", summary, "'cover':''", video, "'copyright':2"});
        QTest::newRow("video create with cover and tags")
            << Save::CreateVideo << cover << tags << QStringLiteral("/v1/contribute/video/create")
            << body({"'cid':21", "'title':'番茄炒蛋'", summary, "'cover':'/uploads/images/c.png'", video,
                     "'copyright':2", "'tags':'美食,家常菜'"});
        // An update leaves out an empty cover. With a cover, as in the next row, the key comes at
        // the very end, not after the content as when creating.
        QTest::newRow("video update, empty cover")
            << Save::UpdateVideo << QString() << QStringList() << QStringLiteral("/v1/contribute/video/update")
            << body({"'contribute_id':45101", "'cid':21", "'title':'番茄炒蛋'", summary, video, "'copyright':2"});
        QTest::newRow("video update with cover and tags")
            << Save::UpdateVideo << cover << tags << QStringLiteral("/v1/contribute/video/update")
            << body({"'contribute_id':45101", "'cid':21", "'title':'番茄炒蛋'", summary, video, "'copyright':2",
                     "'tags':'美食,家常菜'", "'cover':'/uploads/images/c.png'"});
        // An article's text is sent as it is, marked as markdown, while a video's summary is
        // wrapped as a Quill document. The draft flag is part of every article body here.
        QTest::newRow("article create, no tags, no cover")
            << Save::CreateArticle << QString() << QStringList() << QStringLiteral("/v1/contribute/article/create")
            << body({"'cid':21", "'title':'番茄炒蛋'", "'content':'# 做法\\n\\n先炒蛋。'",
                     "'content_format':'markdown'", "'copyright':2", "'draft':true"});
        QTest::newRow("article create with tags and cover")
            << Save::CreateArticle << cover << tags << QStringLiteral("/v1/contribute/article/create")
            << body({"'cid':21", "'title':'番茄炒蛋'", "'content':'# 做法\\n\\n先炒蛋。'",
                     "'content_format':'markdown'", "'copyright':2", "'draft':true", "'tags':'美食,家常菜'",
                     "'cover':'/uploads/images/c.png'"});
        QTest::newRow("article update")
            << Save::UpdateArticle << cover << QStringList() << QStringLiteral("/v1/contribute/article/update")
            << body({"'contribute_id':45101", "'cid':21", "'title':'番茄炒蛋'", "'content':'# 做法\\n\\n先炒蛋。'",
                     "'content_format':'markdown'", "'copyright':2", "'draft':true",
                     "'cover':'/uploads/images/c.png'"});
    }
    void saveBodies()
    {
        QFETCH(Save, save);
        QFETCH(QString, cover);
        QFETCH(QStringList, tags);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);

        KelvuApiClient client;
        HomeRepository repository(client);
        // The reply is set on the expected path, and the request is later read from that same
        // path, so a save sent elsewhere does not satisfy the checks.
        KelvuTest::api().setReply(path, FakeReply::envelope(nullptr));
        // One part as read from the service and one newly made, as when a part is added to an
        // existing submission.
        const QList<SubmissionVideoPart> parts = {
            SubmissionVideoPart::fromJson(parsed("{'note': 'keep', 'type': 'direct', 'content': 46001, 'title': '上'}")),
            SubmissionVideoPart::direct(46002, QStringLiteral("下")),
        };
        const QString title = QStringLiteral("番茄炒蛋");
        const QString article = QStringLiteral("# 做法\n\n先炒蛋。");
        // The identifier 45101 is passed only to the two updates, and only their expected bodies
        // start with contribute_id.
        switch (save) {
        case Save::CreateVideo:
            KELVU_AWAIT(repository.createVideoSubmission(21, QStringLiteral("好吃"), 2, cover, tags, title, parts));
            break;
        case Save::UpdateVideo:
            KELVU_AWAIT(
                repository.updateVideoSubmission(21, QStringLiteral("好吃"), 45101, 2, cover, tags, title, parts));
            break;
        case Save::CreateArticle:
            KELVU_AWAIT(repository.createArticleSubmission(21, article, 2, cover, true, tags, title));
            break;
        case Save::UpdateArticle:
            KELVU_AWAIT(repository.updateArticleSubmission(21, article, 45101, 2, cover, true, tags, title));
            break;
        }
        const FakeRequest request = KelvuTest::api().lastRequest(path);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(request.body, body);
    }

    void uploadImage()
    {
        KelvuApiClient client;
        HomeRepository repository(client);
        const QString path = QStringLiteral("/v1/media/upload_image");

        KelvuTest::api().setReply(path, FakeReply::envelope(parsed("{'file': {'file_path': '/uploads/a.png'}}")));
        // The length is given explicitly because the bytes are image data rather than text. The
        // extension is in capitals on purpose: the type has to be found regardless of case.
        QCOMPARE(KELVU_AWAIT(repository.uploadImage(QByteArray("\x89PNG", 4), QStringLiteral("封面.PNG"))),
                 QStringLiteral("/uploads/a.png"));
        const QByteArray body = KelvuTest::api().lastRequest(path).body;
        // Checks the file's section of the multipart body in one piece: the name in UTF-8, the
        // type, a blank line, then the bytes unchanged.
        QVERIFY(body.contains("filename=\"封面.PNG\"\r\nContent-Type: image/png\r\n\r\n\x89PNG\r\n"));

        // An empty path, a path at the wrong level and a "file" that is no object all arrive as
        // successful replies, yet none of them yields a usable path, so each has to fail with the
        // same text.
        for (const char *data : {"{'file': {'file_path': ''}}", "{'file_path': '/uploads/a.png'}", "{'file': 'x'}"}) {
            KelvuTest::api().setReply(path, FakeReply::envelope(parsed(data)));
            const auto error = KELVU_AWAIT_FAILURE(KelvuApiException, 
                repository.uploadImage(QByteArray("x"), QStringLiteral("a.jpg")));
            QCOMPARE(error.message(), QStringLiteral("图片上传响应中没有 file_path"));
        }
    }

    // Both UploadAuth and UploadAddress are Base64 of a JSON object. A text that cannot be decoded
    // gives the format error; one that decodes but lacks a needed value gives the other error.
    void uploadAuth_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("error"); // empty for a credential
        QTest::addColumn<QStringList>("values"); // videoId, key id, secret, token, endpoint, bucket, object key

        // A null video id leaves the key out, so a row can test its absence.
        const auto data = [](const Json &videoId, const std::string &auth, const std::string &address) {
            Json value = Json::object();
            if (!videoId.is_null())
                value["VideoId"] = videoId;
            value["UploadAuth"] = auth;
            value["UploadAddress"] = address;
            return value;
        };
        const std::string auth = base64Of(q("{'AccessKeyId':'STS.key','AccessKeySecret':'s3cr3t',"
                                            "'SecurityToken':'tok=='}"));
        const std::string address = base64Of(q("{'Endpoint':'https://oss-cn-shanghai.example.test',"
                                               "'Bucket':'outin-1','FileName':'sv/1/a.mp4'}"));
        const QString unusable = QStringLiteral("未获取到有效的上传凭证");
        const QString badFormat = QStringLiteral("上传凭证格式异常");

        QTest::newRow("valid") << data("v-1", auth, address) << QString()
                               << QStringList{"v-1", "STS.key", "s3cr3t", "tok==", "oss-cn-shanghai.example.test",
                                              "outin-1", "sv/1/a.mp4"};
        // A numeric video id becomes the text "12", blanks around the Base64 are ignored, and an
        // absent token reads as empty. ObjectName serves as the object key because there is no
        // FileName.
        QTest::newRow("object name, http endpoint, no token, padded with blanks")
            << data(12, "  " + base64Of(q("{'AccessKeyId':'k','AccessKeySecret':'s'}")) + "\n",
                    base64Of(q("{'Endpoint':'http://oss.example.test','Bucket':'b','ObjectName':'o.mp4'}")))
            << QString() << QStringList{"12", "k", "s", "", "oss.example.test", "b", "o.mp4"};
        // This address has no endpoint and is still accepted, so an empty endpoint does not make
        // the credential unusable.
        QTest::newRow("file name before object name")
            << data("v", auth, base64Of(q("{'Bucket':'b','FileName':'f','ObjectName':'o'}"))) << QString()
            << QStringList{"v", "STS.key", "s3cr3t", "tok==", "", "b", "f"};
        QTest::newRow("no access key id")
            << data("v-1", base64Of(q("{'AccessKeySecret':'s'}")), address) << unusable << QStringList();
        QTest::newRow("no video id") << data(nullptr, auth, address) << unusable << QStringList();
        QTest::newRow("no bucket")
            << data("v-1", auth, base64Of(q("{'Endpoint':'e','FileName':'f'}"))) << unusable << QStringList();
        QTest::newRow("no object key")
            << data("v-1", auth, base64Of(q("{'Endpoint':'e','Bucket':'b'}"))) << unusable << QStringList();
        // The array is valid JSON, so the format is fine; read as an object without members, it
        // lacks the access key.
        QTest::newRow("decoded array counts as an empty object")
            << data("v-1", base64Of("[1]"), address) << unusable << QStringList();
        QTest::newRow("bad Base64") << data("v-1", "not*base64!", address) << badFormat << QStringList();
        QTest::newRow("Base64 of no JSON") << data("v-1", auth, base64Of("Endpoint=e")) << badFormat << QStringList();
        // After the byte C3 a continuation byte would have to follow, and 28 is none. The Base64
        // itself is correct, so the error comes from the decoded text.
        QTest::newRow("Base64 of bad UTF-8")
            << data("v-1", base64Of("{\"AccessKeyId\":\"\xC3\x28\"}"), address) << badFormat << QStringList();
        QTest::newRow("empty text") << data("v-1", "", address) << badFormat << QStringList();
        // The given UploadAuth decodes to an empty object, which alone would count as unusable.
        // The format error wins here because the address cannot be decoded at all.
        QTest::newRow("no upload address") << parsed("{'VideoId': 'v', 'UploadAuth': 'e30='}") << badFormat
                                           << QStringList();
        QTest::newRow("data not an object") << Json("x") << badFormat << QStringList();
    }
    void uploadAuth()
    {
        QFETCH(Json, data);
        QFETCH(QString, error);
        QFETCH(QStringList, values);

        KelvuApiClient client;
        HomeRepository repository(client);
        const QString path = QStringLiteral("/v1/contribute/video/get_upload_auth");
        KelvuTest::api().setReply(path, FakeReply::envelope(data));

        if (!error.isEmpty()) {
            const auto failure = KELVU_AWAIT_FAILURE(KelvuApiException, 
                repository.getVideoUploadAuth(QStringLiteral("a.mp4"), 1048576));
            QCOMPARE(failure.message(), error);
            // The service itself answered with success and the client rejected the content, so
            // there is no service code. A refusal by the service would carry one, even if it is 0.
            QCOMPARE(failure.code(), std::nullopt);
            return;
        }
        const VideoUploadAuth auth = KELVU_AWAIT(repository.getVideoUploadAuth(QStringLiteral("夜景.mp4"), 1048576));
        QCOMPARE(KelvuTest::api().lastRequest(path).body, q("{'file_name':'夜景.mp4','file_size':1048576}"));
        // The values are listed in the order of the table's last column; only the position tells
        // which one differs.
        QCOMPARE((QStringList{auth.videoId(), auth.accessKeyId(), auth.accessKeySecret(), auth.securityToken(),
                              auth.endpoint(), auth.bucket(), auth.fileName()}),
                 values);
    }

    // The confirmation is asked again while no id has come, up to twelve times. Both a success
    // without an id and the failure saying the video is not finished count as "not yet"; other
    // failures end it.
    void completeUpload_data()
    {
        QTest::addColumn<QList<QByteArray>>("replies"); // in turn; the last one answers every further ask
        QTest::addColumn<qint64>("mediaId");             // -1 for a failure
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");

        const QByteArray id88 = q("{'code':1,'data':{'id':88}}");
        const QByteArray noId = q("{'code':1,'data':{'status':1}}");
        const QByteArray notFinished = q("{'code':0,'msg':'视频转码未完成'}");
        QTest::newRow("an id at once") << QList<QByteArray>{id88} << qint64(88) << QString() << 1;
        // Three answers in turn: an object without an id, an array in place of the object, and
        // finally the id as a text, which is read as 88.
        QTest::newRow("an id as text at the third try")
            << QList<QByteArray>{noId, q("{'code':1,'data':[]}"), q("{'code':1,'data':{'id':'88'}}")} << qint64(88)
            << QString() << 3;
        QTest::newRow("not finished twice, then an id")
            << QList<QByteArray>{notFinished, notFinished, id88} << qint64(88) << QString() << 3;
        // A single reply answers all twelve tries. The last message of the service is passed on,
        // whereas replies that merely lack an id end with the client's own text, as the final row
        // shows.
        QTest::newRow("not finished twelve times") << QList<QByteArray>{notFinished} << qint64(-1)
                                                   << QStringLiteral("视频转码未完成") << 12;
        // The third reply holds an id but must not be asked for: the second one ends the attempt,
        // hence two requests.
        QTest::newRow("another failure ends at once")
            << QList<QByteArray>{noId, q("{'code':0,'msg':'参数错误'}"), id88} << qint64(-1)
            << QStringLiteral("参数错误") << 2;
        QTest::newRow("never an id") << QList<QByteArray>{noId} << qint64(-1)
                                     << QStringLiteral("视频上传完成确认失败，请稍后重试") << 12;
    }
    void completeUpload()
    {
        QFETCH(QList<QByteArray>, replies);
        QFETCH(qint64, mediaId);
        QFETCH(QString, error);
        QFETCH(int, requests);

        const QString path = QStringLiteral("/v1/contribute/video/upload_complete");
        // All replies but the last are queued and used up one by one; the last stays in place for
        // further requests. With a single reply the loop does not run and that reply answers
        // everything.
        for (qsizetype i = 0; i + 1 < replies.size(); ++i)
            KelvuTest::api().enqueueReply(path, FakeReply::raw(replies[i], 200, "application/json"));
        KelvuTest::api().setReply(path, FakeReply::raw(replies.last(), 200, "application/json"));

        KelvuApiClient client;
        HomeRepository repository(client);
        if (mediaId >= 0) {
            QCOMPARE(KELVU_AWAIT(repository.completeVideoUpload(QStringLiteral("vid-1"), 10ms)), mediaId);
        } else {
            const auto failure =
                KELVU_AWAIT_FAILURE(KelvuApiException, repository.completeVideoUpload(QStringLiteral("vid-1"), 10ms));
            QCOMPARE(failure.message(), error);
        }
        // The count shows both that asking goes on long enough and that it stops at once after an
        // id or a final failure.
        QCOMPARE(KelvuTest::api().requestCount(path), requests);
        QCOMPARE(KelvuTest::api().lastRequest(path).body, q("{'videoId':'vid-1'}"));
    }

    // The demo's routes: a list of both kinds, saves that show in it, and the upload handshake.
    void seededRoutes()
    {
        // A service of its own, because these routes keep state and the shared one serves the
        // other tests.
        FakeService demo;
        QVERIFY(demo.start());
        installSubmissionRoutes(demo);
        // Declared after the service, so it is destroyed before it: the old API address is back
        // before this service ends.
        const ApiBaseOverride pointed(demo.baseUrl());
        KelvuApiClient client;
        HomeRepository repository(client);

        for (const int kind : {0, 1}) {
            const SubmissionItemsPage page = KELVU_AWAIT(repository.getSubmissionsPage(1, kind));
            QVERIFY(!page.items().isEmpty());
            QVERIFY(!page.hasMore());
            const SubmissionDetail detail = KELVU_AWAIT(repository.getSubmissionDetail(page.items().first().id()));
            QCOMPARE(detail.title(), page.items().first().title());
            // Kind 0 is an article and has no parts; kind 1 is a video and must have some.
            QCOMPARE(detail.videos().isEmpty(), kind == 0);
        }
        // The starting count, against which the count is compared after creating and again after
        // deleting.
        const qint64 videos = KELVU_AWAIT(repository.getSubmissionTotal(1));

        const VideoUploadAuth auth = KELVU_AWAIT(repository.getVideoUploadAuth(QStringLiteral("a.mp4"), 10));
        QVERIFY(auth.isUsable());
        // Asked before the file has landed, the service has nothing to register; once it is stored, the first
        // ask answers.
        const auto early = KELVU_AWAIT_FAILURE(KelvuApiException, repository.completeVideoUpload(auth.videoId(), 1ms));
        QCOMPARE(early.message(), QStringLiteral("视频处理未完成"));
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("a.mp4")));
        // The file holds exactly the 10 bytes announced when the credential was requested.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(10, 'v')) == 10);
        // Closing writes out buffered data, so the uploader, which opens the file by name, finds
        // all of it.
        file.close();
        VodUploadSettings storage;
        // Directs the upload to the demo service instead of the storage host named in the
        // credential.
        storage.origin = demo.baseUrl();
        KELVU_AWAIT(uploadVideoToOss(auth, file.fileName(), {}, storage));
        // The early attempt above has already made requests to this path, so the count is taken
        // now and only the difference is checked.
        const int asked = demo.requestCount(QStringLiteral("/v1/contribute/video/upload_complete"));
        const qint64 mediaId = KELVU_AWAIT(repository.completeVideoUpload(auth.videoId(), 1ms));
        QCOMPARE(demo.requestCount(QStringLiteral("/v1/contribute/video/upload_complete")), asked + 1);
        // The media id from the confirmation is what ties the uploaded file to the submission.
        const QList<SubmissionVideoPart> parts = {SubmissionVideoPart::direct(mediaId, QStringLiteral("正片"))};
        KELVU_AWAIT(repository.createVideoSubmission(21, QStringLiteral("简介"), 2, QString(),
                                                          {QStringLiteral("生活")}, QStringLiteral("新投稿"), parts));
        QCOMPARE(KELVU_AWAIT(repository.getSubmissionTotal(1)), videos + 1);
        // Relies on the demo listing the newest submission first.
        const SubmissionItem created = KELVU_AWAIT(repository.getSubmissionsPage(1, 1)).items().first();
        QCOMPARE(created.title(), QStringLiteral("新投稿"));
        const SubmissionDetail detail = KELVU_AWAIT(repository.getSubmissionDetail(created.id()));
        // The summary goes out wrapped as a Quill document and comes back as plain text, so
        // writing and reading are checked against each other.
        QCOMPARE(detail.summary(), QStringLiteral("简介"));
        QCOMPARE(detail.videos().size(), 1);
        // Compared as Json, so the id has to come back as a number and not as a text.
        QCOMPARE(detail.videos().first().content(), Json(mediaId));

        KELVU_AWAIT(repository.deleteSubmission(created.id(), 1));
        // Back to the starting count: the deletion removed one video from the list.
        QCOMPARE(KELVU_AWAIT(repository.getSubmissionTotal(1)), videos);
        QVERIFY(!KELVU_AWAIT(repository.uploadImage("x", QStringLiteral("c.webp"))).isEmpty());
    }
};

KELVU_TEST_MAIN(TestSubmissions)
#include "tst_submissions.moc"
