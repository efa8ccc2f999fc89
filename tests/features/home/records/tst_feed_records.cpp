/*
 * Checks how timeline posts, their detail pages and comments are read from JSON, and how the JSON
 * for forwarding something is built. The reading tests share one pattern: a row holds an input and
 * a map of expected properties, and the test reads a record and compares the two. A property name
 * with a dot, such as resource.id, reaches into the card nested in a post. The forwarding tests go
 * the other way, from arguments to bytes or to a refusal. The CDN base set before the first test
 * is what the expected image addresses build on.
 */
#include "core/network/service_config.h"
#include "features/home/records/community_comment.h"
#include "features/home/records/feed_detail.h"
#include "features/home/records/feed_forward_payload.h"
#include "features/home/records/timeline_feed.h"
#include "features/home/repository/invalid_argument_error.h"
#include "gadget_properties.h"
#include "support/json_fixtures.h"
#include "support/test_main.h"

using GadgetProperties::parsed;

namespace {

// Expected in front of image paths without a host of their own. It has to equal the base set in
// initTestCase, so both use this constant.
const QString cdn = QStringLiteral("https://cdn.example.test");

// Gives the expected value for dates sent without a zone, which are read as local time. Building
// it in the same zone keeps the rows independent of where the machine stands.
QDateTime local(int y, int mo, int d, int h, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// Reduces records to their ids so that a list test can compare which entries were kept and in what
// order. It works for any record type with an id() that fits a qint64; order and duplicates are
// preserved.
template<typename Record>
QList<qint64> idsOf(const QList<Record> &records)
{
    QList<qint64> ids;
    for (const Record &record : records)
        ids.append(record.id());
    return ids;
}

} // namespace

class TestFeedRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Works on a copy of the current configuration so that just the CDN base changes when it
        // is set again.
        ServiceConfig config = ServiceConfig::current();
        config.cdnBase = cdn;
        ServiceConfig::setCurrent(config);
    }

    // Rows for a post on its own. For most fields several member names are tried in turn, and the
    // rows pin down which comes first and whether an unusable value ends the search.
    void feed_data()
    {
        QTest::addColumn<Json>("item");
        QTest::addColumn<QVariantMap>("expected");
        const QVariant none;
        // Even an empty object gives a complete post. Its text is a placeholder and not empty,
        // while author id, time and resource have no value at all.
        QTest::newRow("defaults")
            << parsed("{}")
            << QVariantMap{{"id", 0}, {"authorName", ""}, {"authorId", none}, {"authorAvatar", ""},
                           {"text", "暂无简介"}, {"createdAt", none}, {"likeCount", 0}, {"commentCount", 0},
                           {"viewCount", 0}, {"images", QStringList()}, {"resource", none}, {"isAutoSync", false}};
        // The nested feed is laid over the outer item: id 7 and its content replace the outer
        // ones, and the user survives because the nested object has none.
        QTest::newRow("nested feed wins over the outer item")
            << parsed("{'id': 1, 'content': 'outer', 'feed': {'id': 7, 'content': '<p>inner</p>'}, "
                      "'user': {'name': 'a'}}")
            << QVariantMap{{"id", 7}, {"text", "inner"}, {"authorName", "a"}};
        QTest::newRow("id only in the nested feed") << parsed("{'feed': {'id': 7}}") << QVariantMap{{"id", 7}};
        // Laying an empty object over the item changes nothing, so id 2 remains.
        QTest::newRow("empty nested feed") << parsed("{'id': 2, 'feed': {}}") << QVariantMap{{"id", 2}};
        QTest::newRow("feed_id") << parsed("{'feed_id': '8'}") << QVariantMap{{"id", 8}};
        QTest::newRow("user_info when user is null")
            << parsed("{'user': null, 'user_info': {'name': 'b', 'user_id': 3, 'face': '//h/f.png'}}")
            << QVariantMap{{"authorName", "b"}, {"authorId", 3}, {"authorAvatar", "https://h/f.png"}};
        // The text 'x' is present, and presence ends the search even though no name can be read
        // from it. Just a null or missing user lets user_info be used, as in the row above.
        QTest::newRow("a user that is not an object hides user_info")
            << parsed("{'user': 'x', 'user_info': {'name': 'b'}}") << QVariantMap{{"authorName", ""}};
        QTest::newRow("author fields of the item")
            << parsed("{'author': 'c', 'author_id': '12', 'user_avatar': '/a.png'}")
            << QVariantMap{{"authorName", "c"}, {"authorId", 12}, {"authorAvatar", cdn + "/a.png"}};
        // A post with no text of its own borrows from what it forwards. The resource has no
        // summary here, so its title is used.
        QTest::newRow("text from the forwarded resource")
            << parsed("{'extra': {'resource': {'id': 4, 'type': 1, 'title': 'T'}}}") << QVariantMap{{"text", "T"}};
        QTest::newRow("own text before the resource's")
            << parsed("{'summary': 's', 'extra': {'resource': {'id': 4, 'summary': 'r'}}}")
            << QVariantMap{{"text", "s"}};
        // The body is a Quill document stored as text inside the JSON, so it is decoded twice. The
        // four backslashes before n are two after the C++ compiler, one after the outer JSON, and
        // a line break after the inner one. That closing break is not part of the expected text.
        QTest::newRow("quill body")
            << parsed("{'content': '{\\'ops\\':[{\\'insert\\':\\'Hello\\\\n\\'}]}'}") << QVariantMap{{"text", "Hello"}};
        // Other names for the same counts, with text converted and 5.5 cut to 5.
        QTest::newRow("alternative counts")
            << parsed("{'likes': 3, 'comments': '4', 'views': 5.5}")
            << QVariantMap{{"likeCount", 3}, {"commentCount", 4}, {"viewCount", 5}};
        // The post's own like status, 9, wins over the resource's 1. Comments and views are not
        // given by the post, so the resource's 2 and 3 are used.
        QTest::newRow("counts from the like status and the resource")
            << parsed("{'like_status': {'like': {'count': 9}}, "
                      "'extra': {'resource': {'id': 1, 'like_count': 1, 'comment_count': 2, 'view_count': 3}}}")
            << QVariantMap{{"likeCount", 9}, {"commentCount", 2}, {"viewCount", 3}};
        // like_count is present, so its unreadable value becomes 0 and likes is not consulted.
        // Reading 3 here would mean that the search had gone on.
        QTest::newRow("an unreadable count does not fall through")
            << parsed("{'like_count': 'many', 'likes': 3}") << QVariantMap{{"likeCount", 0}};
        // The image list may itself be JSON in a string and is then parsed a second time. An entry
        // is either an address or an object with src.
        QTest::newRow("images as JSON text")
            << parsed("{'images': '[\\'/a.png\\', {\\'src\\': \\'//h/b.png\\'}]'}")
            << QVariantMap{{"images", QStringList{cdn + "/a.png", "https://h/b.png"}}};
        QTest::newRow("pictures when images is null")
            << parsed("{'images': null, 'pictures': ['/p.png']}") << QVariantMap{{"images", QStringList{cdn + "/p.png"}}};
        QTest::newRow("images of the extra object")
            << parsed("{'extra': {'images': ['/e.png']}}") << QVariantMap{{"images", QStringList{cdn + "/e.png"}}};
        QTest::newRow("time in seconds") << parsed("{'time': 1700000000}")
                                         << QVariantMap{{"createdAt", QDateTime::fromSecsSinceEpoch(1700000000)}};
    }
    void feed()
    {
        QFETCH(Json, item);
        QFETCH(QVariantMap, expected);
        // Just the properties in the map are compared, so a row can concentrate on one rule.
        GadgetProperties::compare(TimelineFeed::fromJson(item), expected);
    }

    void feedSpans()
    {
        // The body mixes text, a mention, a sticker and the closing line break, to see each become
        // a span of its own kind.
        const TimelineFeed feed = TimelineFeed::fromJson(parsed(
            "{'id': 1, 'content': '{\\'ops\\':[{\\'insert\\':\\'Hi \\'},{\\'insert\\':{\\'mention\\':{\\'id\\':\\'12\\',"
            "\\'value\\':\\'Bob\\'}}},{\\'insert\\':{\\'sticker\\':\\'ac-3\\'}},{\\'insert\\':\\'\\\\n\\'}]}'}"));
        // The closing line break yields no span. The blank after 'Hi' is kept, because it
        // separates the text from the mention when the spans are shown in a row.
        const CommentSpans expected{CommentSpan::plain(QStringLiteral("Hi ")),
                                    CommentSpan::mention(QStringLiteral("12"), QStringLiteral("Bob")),
                                    CommentSpan::sticker(QStringLiteral("ac-3"))};
        QCOMPARE(feed.spans(), expected);
        // The text of a post is trimmed and leaves out the mention and the sticker. Comments
        // differ: their text does include '@Bob'.
        QCOMPARE(feed.text(), QStringLiteral("Hi"));
    }

    // The flag is true for the number 1 and for true, not for any other non-zero number or for
    // text. It matters beyond itself, since it decides whether a post can stand for a resource.
    void autoSyncFlag_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << parsed("1") << true;
        QTest::newRow("true") << parsed("true") << true;
        QTest::newRow("text 1") << parsed("'1'") << false;
        QTest::newRow("2") << parsed("2") << false;
        QTest::newRow("false") << parsed("false") << false;
    }
    void autoSyncFlag()
    {
        QFETCH(Json, value);
        QFETCH(bool, expected);
        Json item = parsed("{'id': 1}");
        // The value is placed into a fresh item for each row, so the rows need to state nothing
        // but the value.
        item["is_auto_sync"] = value;
        QCOMPARE(TimelineFeed::fromJson(item).isAutoSync(), expected);
    }

    // The article, video or feed a post forwards or stands for.
    void feedResource_data()
    {
        QTest::addColumn<Json>("item");
        QTest::addColumn<QVariantMap>("expected");
        const QVariant none;
        // A forwarded resource is read like a card in a list, which is why the word 'video' is
        // accepted and becomes type 1.
        QTest::newRow("forwarded video read as a card")
            << parsed("{'extra': {'resource': {'id': 5, 'type': 'video', 'title': 'V', 'user': {'name': 'n'}}}}")
            << QVariantMap{{"resource.id", 5}, {"resource.type", 1}, {"resource.title", "V"},
                           {"resource.authorName", "n"}, {"resource.category", ""}};
        // resource_id and resource_type serve when id and type are missing, and an absent title
        // takes the card's placeholder.
        QTest::newRow("forwarded article")
            << parsed("{'extra': {'resource': {'resource_id': 6, 'resource_type': 0}}}")
            << QVariantMap{{"resource.id", 6}, {"resource.type", 0}, {"resource.title", "未命名内容"}};
        // Type 3 is read as a post first and then turned into a card. Title and summary both come
        // from the trimmed body, the cover is the first image and not the cover member, the
        // category is a fixed word, and floor_num supplies the comment count.
        QTest::newRow("forwarded feed")
            << parsed("{'extra': {'resource': {'type': '3', 'resource_id': 9, 'content': '<p> hi </p>', "
                      "'user': {'id': 2, 'name': 'n', 'face': '/f.png'}, 'extra': {'images': ['/c.png']}, "
                      "'cover': '/x.png', 'like_status': {'like': {'count': 4}}, 'floor_num': 6, 'views': 7, "
                      "'created_at': '2026-01-02 03:04:05'}}}")
            << QVariantMap{{"resource.id", 9}, {"resource.type", 3}, {"resource.title", "hi"},
                           {"resource.summary", "hi"}, {"resource.cover", cdn + "/c.png"},
                           {"resource.authorName", "n"}, {"resource.authorId", 2},
                           {"resource.authorAvatar", cdn + "/f.png"}, {"resource.category", "动态"},
                           {"resource.likeCount", 4}, {"resource.commentCount", 6}, {"resource.viewCount", 7},
                           {"resource.createdAt", local(2026, 1, 2, 3, 4, 5)}};
        // A title of blanks and a missing title end differently: this row expects the fixed feed
        // title with an empty summary, the next one the placeholder text in both.
        QTest::newRow("forwarded feed with a blank title")
            << parsed("{'extra': {'resource': {'type': 3, 'id': 9, 'title': '   '}}}")
            << QVariantMap{{"resource.title", "动态内容"}, {"resource.summary", ""}};
        QTest::newRow("forwarded feed without any text")
            << parsed("{'extra': {'resource': {'type': 3, 'id': 9}}}")
            << QVariantMap{{"resource.title", "暂无简介"}, {"resource.summary", "暂无简介"},
                           {"resource.authorId", none}, {"resource.createdAt", none}};
        // An empty array is still a delivered list, so the search for images stops there and the
        // card has no cover.
        QTest::newRow("forwarded feed's own empty image list keeps it from the extra images")
            << parsed("{'extra': {'resource': {'type': 3, 'id': 1, 'images': [], 'extra': {'images': ['/e.png']}}}}")
            << QVariantMap{{"resource.cover", ""}};
        // A relative path without a leading slash gets one between the CDN base and itself.
        QTest::newRow("forwarded feed's cover when it has no image")
            << parsed("{'extra': {'resource': {'type': 3, 'id': 1, 'cover': 'static/x.png'}}}")
            << QVariantMap{{"resource.cover", cdn + "/static/x.png"}};
        // comment_count 1 is preferred to floor_count 9, and without a user object the author id
        // comes from the item's own user_id.
        QTest::newRow("forwarded feed's counts from the user object and like count")
            << parsed("{'extra': {'resource': {'type': 3, 'id': 1, 'like_count': 3, 'comment_count': 1, "
                      "'floor_count': 9, 'user_id': 44}}}")
            << QVariantMap{{"resource.likeCount", 3}, {"resource.commentCount", 1}, {"resource.authorId", 44}};
        // An automatic post forwards nothing but announces an item, so the card is made from the
        // post's own fields with resource_id 12 as its id, not the post's 1. The creation time is
        // not passed on, even though the post has one.
        QTest::newRow("automatic post stands for its item")
            << parsed("{'id': 1, 'is_auto_sync': 1, 'resource_id': 12, 'resource_type': 1, 'title': 'T', "
                      "'content': '<p>c</p>', 'cover': '/v.png', 'user': {'user_id': 3, 'username': 'u', "
                      "'avatar': '/u.png'}, 'like_count': 2, 'comment_count': '5', 'view_count': 8, "
                      "'created_at': '2026-01-02 03:04:05'}")
            << QVariantMap{{"resource.id", 12}, {"resource.type", 1}, {"resource.title", "T"},
                           {"resource.summary", "c"}, {"resource.cover", cdn + "/v.png"},
                           {"resource.authorName", "u"}, {"resource.authorId", 3},
                           {"resource.authorAvatar", cdn + "/u.png"}, {"resource.category", ""},
                           {"resource.likeCount", 2}, {"resource.commentCount", 5}, {"resource.viewCount", 8},
                           {"resource.createdAt", none}};
        // Id and type may be digits in text. The missing title stays empty here, while the summary
        // takes over the post's placeholder text.
        QTest::newRow("automatic post without a title or body")
            << parsed("{'is_auto_sync': true, 'resource_id': '12', 'resource_type': '0'}")
            << QVariantMap{{"resource.id", 12}, {"resource.type", 0}, {"resource.title", ""},
                           {"resource.summary", "暂无简介"}};
        // The type is passed on as it came; there is no check against the known types.
        QTest::newRow("automatic post keeps an unusual type")
            << parsed("{'is_auto_sync': 1, 'resource_id': 12, 'resource_type': 7}") << QVariantMap{{"resource.type", 7}};
        // This row and the two after it show what such a card requires: an id other than 0 and a
        // type that is present and numeric. The word 'video' is refused here although a forwarded
        // resource may use it. Otherwise the post simply has no resource.
        QTest::newRow("automatic post with identifier 0")
            << parsed("{'is_auto_sync': 1, 'resource_id': 0, 'resource_type': 1}") << QVariantMap{{"resource", none}};
        QTest::newRow("automatic post without a type")
            << parsed("{'is_auto_sync': 1, 'resource_id': 12}") << QVariantMap{{"resource", none}};
        QTest::newRow("automatic post whose type is a word")
            << parsed("{'is_auto_sync': 1, 'resource_id': 12, 'resource_type': 'video'}")
            << QVariantMap{{"resource", none}};
        // The text '1' does not mark an automatic post, so its resource members are ignored.
        QTest::newRow("ordinary post naming a resource")
            << parsed("{'is_auto_sync': '1', 'resource_id': 12, 'resource_type': 1}") << QVariantMap{{"resource", none}};
        // A resource that is really forwarded comes first: 30 is used and the post's own 12 is
        // not.
        QTest::newRow("extra resource before the automatic item")
            << parsed("{'is_auto_sync': 1, 'resource_id': 12, 'resource_type': 1, "
                      "'extra': {'resource': {'id': 30, 'type': 0}}}")
            << QVariantMap{{"resource.id", 30}, {"resource.type", 0}};
        // An empty object is treated as nothing forwarded, so no card full of defaults is attached
        // to the post.
        QTest::newRow("empty extra resource") << parsed("{'extra': {'resource': {}}}") << QVariantMap{{"resource", none}};
    }
    void feedResource()
    {
        QFETCH(Json, item);
        QFETCH(QVariantMap, expected);
        GadgetProperties::compare(TimelineFeed::fromJson(item), expected);
    }

    // Rows for a page of posts, which may be a bare array or sit under list, feeds or data.
    void feedList_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QList<qint64>>("ids");
        // The last entry has its id just in the nested feed and is kept, so the check for id 0
        // comes after the nested object has been merged.
        QTest::newRow("array; identifier 0 and non-objects dropped")
            << parsed("[{'id': 3}, {'id': 0}, 5, {'feed': {'id': 1}}]") << QList<qint64>{3, 1};
        QTest::newRow("list") << parsed("{'list': [{'id': 2}, {'id': 1}]}") << QList<qint64>{2, 1};
        QTest::newRow("feeds") << parsed("{'feeds': [{'id': 4}]}") << QList<qint64>{4};
        QTest::newRow("data") << parsed("{'data': [{'id': 6}]}") << QList<qint64>{6};
        QTest::newRow("list not an array") << parsed("{'list': 'x'}") << QList<qint64>{};
        // The first present member decides, array or not.
        QTest::newRow("list not an array hides feeds") << parsed("{'list': 'x', 'feeds': [{'id': 4}]}") << QList<qint64>{};
        // Null counts as absent, in contrast to the row above, where the text 'x' ends the search
        // and gives an empty list.
        QTest::newRow("null list gives way to feeds")
            << parsed("{'list': null, 'feeds': [{'id': 4}]}") << QList<qint64>{4};
        QTest::newRow("text") << parsed("'x'") << QList<qint64>{};
    }
    void feedList()
    {
        QFETCH(Json, data);
        QFETCH(QList<qint64>, ids);
        // Compared in the order of the input: the result must not be sorted by id.
        QCOMPARE(idsOf(TimelineFeed::listFromJson(data)), ids);
    }

    void feedDetail()
    {
        // The outer object has the id and the nested feed has another body, so the checks can tell
        // from which level each part of the detail was taken.
        const FeedDetail detail = FeedDetail::fromJson(
            parsed("{'id': 3, 'feed': {'content': '<p>inner</p>'}, 'content': '<p>outer</p>', "
                   "'tags': 'a, ,b', 'comment_area_id': '25003'}"));
        // The merged post has id 3 from outside, since the nested feed has none, and the text from
        // inside.
        QCOMPARE(detail.feed().id(), 3);
        QCOMPARE(detail.feed().text(), QStringLiteral("inner"));
        // The body as delivered, not the merged post's.
        QCOMPARE(detail.content(), QStringLiteral("<p>outer</p>"));
        // 'a, ,b' has three parts, and the blank one is dropped after trimming.
        QCOMPARE(detail.tags(), (QStringList{"a", "b"}));
        // The comment area id arrives as text and becomes a number. It is optional, so that a
        // missing one can be told from 0.
        QCOMPARE(detail.commentAreaId(), std::optional<qint64>(25003));

        // An array in place of the object must still give a usable detail: id 0, no content, no
        // tags and no comment area.
        const FeedDetail empty = FeedDetail::fromJson(parsed("[1]"));
        QCOMPARE(empty.feed().id(), 0);
        QCOMPARE(empty.content(), QString());
        QVERIFY(empty.tags().isEmpty());
        QVERIFY(!empty.commentAreaId());
    }

    // Rows for a single comment. Author data is searched for in the item, in user and in
    // user_info, and text and likes have several forms as well.
    void comment_data()
    {
        QTest::addColumn<Json>("item");
        QTest::addColumn<QVariantMap>("expected");
        const QVariant none;
        // Differs from a post in two defaults: the missing author is user id 0 and not an absent
        // value, and the missing text stays empty without a placeholder.
        QTest::newRow("defaults")
            << parsed("{}")
            << QVariantMap{{"id", 0}, {"userId", 0}, {"userName", ""}, {"avatar", ""}, {"text", ""},
                           {"images", QStringList()}, {"likeCount", 0}, {"liked", false}, {"replyCount", 0},
                           {"createdAt", none}};
        // An empty user object is passed over. Were it accepted, the author in user_info would be
        // lost.
        QTest::newRow("author from user_info when user is empty")
            << parsed("{'user': {}, 'user_info': {'id': 5, 'nickname': 'n', 'user_avatar': '/a.png'}}")
            << QVariantMap{{"userId", 5}, {"userName", "n"}, {"avatar", cdn + "/a.png"}};
        QTest::newRow("user before user_info")
            << parsed("{'user': {'name': 'u'}, 'user_info': {'name': 'i'}}") << QVariantMap{{"userName", "u"}};
        // An unreadable user_id does not end the search, so 9 is taken from the user object. When
        // it can be read, as in the next row, the item's own id comes first.
        QTest::newRow("user id that is not a number")
            << parsed("{'user_id': 'abc', 'user': {'id': 9}}") << QVariantMap{{"userId", 9}};
        QTest::newRow("user id of the item first")
            << parsed("{'user_id': '4', 'user': {'id': 9}}") << QVariantMap{{"userId", 4}};
        QTest::newRow("names and avatars of the item")
            << parsed("{'nickname': 'k', 'avatar': '//h/a.png'}")
            << QVariantMap{{"userName", "k"}, {"avatar", "https://h/a.png"}};
        QTest::newRow("user_name before nickname")
            << parsed("{'user_name': 'm', 'nickname': 'k'}") << QVariantMap{{"userName", "m"}};
        // Stickers add nothing to the text, so a comment made of them alone has an empty one.
        QTest::newRow("only stickers")
            << parsed("{'content': '{\\'ops\\':[{\\'insert\\':{\\'sticker\\':\\'ac-1\\'}},{\\'insert\\':\\'\\\\n\\'}]}'}")
            << QVariantMap{{"text", ""}};
        // The mention becomes '@Bob', the sticker vanishes, and the blanks around 'hi' are trimmed
        // just at the outer end: '@Bob' and ' hi ' give '@Bob hi'.
        QTest::newRow("mention and text")
            << parsed("{'content': '{\\'ops\\':[{\\'insert\\':{\\'mention\\':{\\'id\\':\\'1\\',\\'value\\':\\'Bob\\'}}},"
                      "{\\'insert\\':\\' hi \\'},{\\'insert\\':{\\'sticker\\':\\'ac-1\\'}},{\\'insert\\':\\'\\\\n\\'}]}'}")
            << QVariantMap{{"text", "@Bob hi"}};
        // A line break tag becomes a real line break, so the text keeps its lines when the markup
        // is removed.
        QTest::newRow("html body") << parsed("{'content': '<p>a<br>b</p>'}") << QVariantMap{{"text", "a\nb"}};
        // The images of content_ext are used alone and not joined with those of the item. Here too
        // the list may be JSON in a string.
        QTest::newRow("images of content_ext first")
            << parsed("{'content_ext': {'images': '[\\'/a.png\\']'}, 'images': ['/b.png']}")
            << QVariantMap{{"images", QStringList{cdn + "/a.png"}}};
        QTest::newRow("images of the item") << parsed("{'images': ['/b.png']}")
                                            << QVariantMap{{"images", QStringList{cdn + "/b.png"}}};
        QTest::newRow("like status")
            << parsed("{'like_status': {'like': {'count': '3', 'is_active': 1}}, 'like_count': 8}")
            << QVariantMap{{"likeCount", 3}, {"liked", true}};
        // Count and state are read independently: the unreadable 'x' sends the count to like_count
        // 8, while is_active still makes the comment liked.
        QTest::newRow("unreadable like status count falls back")
            << parsed("{'like_status': {'like': {'count': 'x', 'is_active': true}}, 'like_count': 8}")
            << QVariantMap{{"likeCount", 8}, {"liked", true}};
        QTest::newRow("liked as text is not liked")
            << parsed("{'like_status': {'like': {'is_active': '1'}}}") << QVariantMap{{"liked", false}};
        QTest::newRow("replies and time")
            << parsed("{'reply_count': '2', 'created_at': '2026-03-04 05:06:07'}")
            << QVariantMap{{"replyCount", 2}, {"createdAt", local(2026, 3, 4, 5, 6, 7)}};
    }
    void comment()
    {
        QFETCH(Json, item);
        QFETCH(QVariantMap, expected);
        GadgetProperties::compare(CommunityComment::fromJson(item), expected);
    }

    // Comments are accepted as a bare array or under list. Unlike posts, no other member name is
    // tried.
    void commentList_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QList<qint64>>("ids");
        // 3 comes before 1 in the result, so the order of the response is kept while id 0 and the
        // text entry are dropped.
        QTest::newRow("array in the service's order")
            << parsed("[{'id': 3}, {'id': 0}, 'x', {'id': 1}]") << QList<qint64>{3, 1};
        QTest::newRow("list") << parsed("{'list': [{'id': 2}]}") << QList<qint64>{2};
        QTest::newRow("no other member") << parsed("{'comments': [{'id': 2}]}") << QList<qint64>{};
        QTest::newRow("list not an array") << parsed("{'list': {'id': 2}}") << QList<qint64>{};
    }
    void commentList()
    {
        QFETCH(Json, data);
        QFETCH(QList<qint64>, ids);
        QCOMPARE(idsOf(CommunityComment::listFromJson(data)), ids);
    }

    // Each row holds three arguments and the name, message and value the refusal must carry. The
    // checks run in a fixed order, text, then id, then type, and just the first failure is
    // reported.
    void forwardPayloadRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("resourceId");
        QTest::addColumn<int>("resourceType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariant>("value");
        // Includes the ideographic space U+3000 and a line break, so a check that trims just ASCII
        // blanks would let this text through. The error must return it untrimmed.
        const QString blanks = QStringLiteral(" \u3000\n ");
        QTest::newRow("blank text") << blanks << qint64(9) << 0 << "content" << "转发内容不能为空" << QVariant(blanks);
        // All three arguments are wrong here, which proves that the text is checked first; the row
        // after it does the same for the id before the type.
        QTest::newRow("blank text first of all")
            << blanks << qint64(0) << 2 << "content" << "转发内容不能为空" << QVariant(blanks);
        QTest::newRow("identifier 0 before a wrong type")
            << "看看" << qint64(0) << 2 << "resourceId" << "资源 ID 必须大于 0" << QVariant(qint64(0));
        QTest::newRow("negative identifier")
            << "看看" << qint64(-3) << 1 << "resourceId" << "资源 ID 必须大于 0" << QVariant(qint64(-3));
        // The accepted types are 0, 1 and 3. The refused 2 lies between them and 4 just above, so
        // a simple range check would not be enough.
        QTest::newRow("type 2") << "看看" << qint64(9) << 2 << "resourceType" << "仅支持文章、视频或动态" << QVariant(2);
        QTest::newRow("comment type")
            << "看看" << qint64(9) << 4 << "resourceType" << "仅支持文章、视频或动态" << QVariant(4);
    }
    void forwardPayloadRefusals()
    {
        QFETCH(QString, text);
        QFETCH(qint64, resourceId);
        QFETCH(int, resourceType);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QVariant, value);
        // Another kind of exception is not caught here and would end the test as an unexpected
        // error.
        try {
            buildFeedForwardPayload(text, resourceId, resourceType);
            // Reached just when the call above did not throw. Without it a builder that accepts
            // bad arguments would pass, because the comparisons are all in the handler.
            QFAIL("the payload was built");
        } catch (const InvalidArgumentError &error) {
            QCOMPARE(error.name(), name);
            QCOMPARE(error.message(), message);
            QCOMPARE(error.value(), value);
        }
    }

    void forwardPayload_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("resourceType");
        // The payload is compared as bytes, which fixes the order of the members as well as the
        // escaping. The content member is a Quill document in a string, so its quotes are escaped
        // in the payload and once more in these C++ literals.
        QTest::addColumn<QByteArray>("expected");
        // Trimmed, and sent as one plain run: the composer's tokens stay text.
        QTest::newRow("feed") << " 好看 [ac-3] [@12:Bob] " << 3
                              << QByteArray("{\"content\":\"{\\\"ops\\\":[{\\\"insert\\\":\\\"好看 [ac-3] [@12:Bob]\\\\n\\\"}]}\","
                                            "\"resource_type\":3,\"resource_id\":9}");
        // Each line becomes an insert of its own that ends with a line break: 'a' and 'b' give two
        // operations, and the last one gets its break although the input has none.
        QTest::newRow("two lines of an article")
            << "a\nb" << 0
            << QByteArray("{\"content\":\"{\\\"ops\\\":[{\\\"insert\\\":\\\"a\\\\n\\\"},{\\\"insert\\\":\\\"b\\\\n\\\"}]}\","
                          "\"resource_type\":0,\"resource_id\":9}");
        QTest::newRow("video") << "x" << 1
                               << QByteArray("{\"content\":\"{\\\"ops\\\":[{\\\"insert\\\":\\\"x\\\\n\\\"}]}\","
                                             "\"resource_type\":1,\"resource_id\":9}");
    }
    void forwardPayload()
    {
        QFETCH(QString, text);
        QFETCH(int, resourceType);
        QFETCH(QByteArray, expected);
        // The id is always 9, the number at the end of each expected text; just text and type
        // vary.
        QCOMPARE(JsonText::dumpUtf8(buildFeedForwardPayload(text, 9, resourceType)), expected);
    }
};

// The generated include after this line supplies the meta-object code of the class. It must follow
// the class, because the generated code needs its full declaration.
KELVU_TEST_MAIN(TestFeedRecords)
#include "tst_feed_records.moc"
