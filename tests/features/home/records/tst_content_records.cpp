/*
 * Feeds small hand-written JSON values to the readers of the home records and compares what they
 * return with expected values, one data row per rule. Qt Test calls each slot once for every row
 * of the slot of the same name ending in _data, and the test fetches the columns by name, so names
 * and types must agree between the two. Records with many properties are checked through a map
 * that lists just the properties a row is about; lists are flattened to ids or short texts first.
 * The service configuration is shared by the whole run and is set once before the first row,
 * because image paths are completed from it.
 */
#include "core/network/content_preview.h"
#include "core/network/service_config.h"
#include "features/home/records/community_comment.h"
#include "features/home/records/message_conversation.h"
#include "features/home/records/sign_rank_entry.h"
#include "features/home/records/timeline_feed.h"
#include "features/home/repository/home_repository.h"
#include "support/json_fixtures.h"
#include "support/test_main.h"

#include <QMetaProperty>
#include <QQmlEngine>

namespace {
using KelvuTest::parsed;
using KelvuTest::compareProperties;

// Prefix expected on image paths that carry no host: '/v.png' must come out as this text followed
// by "/v.png". initTestCase puts the same constant into the configuration, so both sides of a
// comparison change together.
const QString cdn = QStringLiteral("https://cdn.example.test");

// Turns a wall-clock time of the machine's own zone into epoch milliseconds. Service dates such as
// '2024-05-01 08:00:00' name no zone and are expected to be read as local time, so computing the
// expected value in the local zone too lets the rows pass wherever the tests run.
qint64 localMsecs(int y, int mo, int d, int h, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toMSecsSinceEpoch();
}

} // namespace

// Qt Test finds tests by listing the private slots. A new test must therefore be declared in this
// section, and its rows must sit in a slot with exactly its name plus _data; initTestCase and the
// _data slots are not run as tests themselves.
class TestContentRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The current configuration is copied, changed in one member and put back whole, so the
        // other settings keep the values they had.
        ServiceConfig config = ServiceConfig::current();
        config.cdnBase = cdn;
        ServiceConfig::setCurrent(config);
    }

    // Rows for a card read from a list entry. The recurring distinction is between a field that is
    // missing or null, which takes the next source or a default, and one that is present but empty
    // or unreadable.
    void preview_data()
    {
        QTest::addColumn<Json>("item");
        QTest::addColumn<QVariantMap>("expected");
        // An invalid QVariant stands for an optional property without a value. It keeps an unknown
        // author or time apart from a real 0.
        const QVariant none;
        QTest::newRow("defaults")
            << parsed("{}")
            << QVariantMap{{"id", 0}, {"title", "未命名内容"}, {"summary", ""}, {"cover", ""}, {"authorName", ""},
                           {"category", ""}, {"type", 0}, {"likeCount", 0}, {"commentCount", 0}, {"viewCount", 0},
                           {"authorId", none}, {"authorAvatar", ""}, {"createdAt", none}};
        // An array is read as if it were an object with no members: the result is a default card,
        // not an error.
        QTest::newRow("not an object") << parsed("[1, 2]") << QVariantMap{{"id", 0}, {"title", "未命名内容"}};
        // Shows the merge member by member: resource_info has no id, so 9 survives from the outer
        // resource_id, while title 'B' is replaced by 'A' and type 1 is added.
        QTest::newRow("resource info over the outer item")
            << parsed("{'resource_id': 9, 'title': 'B', 'resource_info': {'title': 'A', 'type': 1}}")
            << QVariantMap{{"id", 9}, {"title", "A"}, {"type", 1}};
        QTest::newRow("resource info id wins")
            << parsed("{'id': 3, 'resource_info': {'id': 30}}") << QVariantMap{{"id", 30}};
        // The entries of info are put over the item, so a null there hides the outer value.
        QTest::newRow("null in resource info hides the outer value")
            << parsed("{'id': 1, 'title': 'B', 'resource_info': {'title': null}}")
            << QVariantMap{{"title", "未命名内容"}};
        // With nothing to put over the item, the outer title stays 'B'. The next row expects the
        // same when resource_info is text, so just an object takes part in the merge.
        QTest::newRow("empty resource info")
            << parsed("{'id': 1, 'title': 'B', 'resource_info': {}}") << QVariantMap{{"title", "B"}};
        QTest::newRow("resource info not an object")
            << parsed("{'id': 1, 'title': 'B', 'resource_info': 'A'}") << QVariantMap{{"title", "B"}};
        QTest::newRow("user inside resource info")
            << parsed("{'id': 1, 'user': {'name': 'outer'}, 'resource_info': {'user': {'name': 'inner'}}}")
            << QVariantMap{{"authorName", "inner"}};
        // An empty title is a delivered value and is kept. The placeholder is for a missing or
        // null title, as the next row shows, and a number is turned into text instead of being
        // refused.
        QTest::newRow("empty title kept") << parsed("{'title': ''}") << QVariantMap{{"title", ""}};
        QTest::newRow("null title") << parsed("{'title': null}") << QVariantMap{{"title", "未命名内容"}};
        QTest::newRow("numeric title as text") << parsed("{'title': 12}") << QVariantMap{{"title", "12"}};
        // The summary keeps its markup here: no plain text is made from the body on this path.
        QTest::newRow("summary falls back to content")
            << parsed("{'content': '<p>x</p>'}") << QVariantMap{{"summary", "<p>x</p>"}};
        // The type may come as a number, as digits in text or as a word. 'Video' with a capital
        // gives 1, while the word 'feed' gives 0 and not 3, so a feed has to be marked by its
        // number.
        QTest::newRow("type as text") << parsed("{'type': '3'}") << QVariantMap{{"type", 3}};
        QTest::newRow("type Video") << parsed("{'type': 'Video'}") << QVariantMap{{"type", 1}};
        QTest::newRow("type feed") << parsed("{'type': 'feed'}") << QVariantMap{{"type", 0}};
        QTest::newRow("resource type") << parsed("{'resource_type': 1}") << QVariantMap{{"type", 1}};
        // A null name counts as missing, so the search goes on to username.
        QTest::newRow("user name null falls to username")
            << parsed("{'user': {'name': null, 'username': 'u'}}") << QVariantMap{{"authorName", "u"}};
        QTest::newRow("user_name as text") << parsed("{'user_name': 5}") << QVariantMap{{"authorName", "5"}};
        // Two conversions at once: the id '42' becomes the number 42, and an address starting with
        // two slashes has its own host, so it gains just the https scheme and not the CDN prefix.
        QTest::newRow("author id and avatar")
            << parsed("{'user': {'user_id': '42', 'face': '//img.test/a.png'}}")
            << QVariantMap{{"authorId", 42}, {"authorAvatar", "https://img.test/a.png"}};
        QTest::newRow("author id from the item") << parsed("{'user_id': 7}") << QVariantMap{{"authorId", 7}};
        // An id that cannot be read gives no value. A 0 here would look like an id that was
        // delivered.
        QTest::newRow("unreadable author id") << parsed("{'user': {'id': 'x'}}") << QVariantMap{{"authorId", none}};
        // The category object has no name, and its title is not used in place of one, so the
        // search moves on to category_name and stops before tag.
        QTest::newRow("category chain")
            << parsed("{'category': {'title': 'x'}, 'category_name': '动画', 'tag': 't'}")
            << QVariantMap{{"category", "动画"}};
        QTest::newRow("tag as category") << parsed("{'tag': '音乐'}") << QVariantMap{{"category", "音乐"}};
        // The blanks around the path must be removed before its first character is examined,
        // otherwise ' /static/c.png ' would not be recognised as starting with a slash.
        QTest::newRow("cover paths")
            << parsed("{'cover': ' /static/c.png '}") << QVariantMap{{"cover", cdn + "/static/c.png"}};
        // Counts never make a card fail: '12' is read as 12, 3.7 is cut to 3 and not rounded to 4,
        // and 'many' becomes 0.
        QTest::newRow("counts as text and mistyped")
            << parsed("{'like_count': '12', 'comment_count': 3.7, 'view_count': 'many'}")
            << QVariantMap{{"likeCount", 12}, {"commentCount", 3}, {"viewCount", 0}};
        QTest::newRow("local date text")
            << parsed("{'created_at': '2024-05-01 08:00:00'}")
            << QVariantMap{{"createdAt", QDateTime::fromMSecsSinceEpoch(localMsecs(2024, 5, 1, 8))}};
        // A numeric time is in seconds and is multiplied by 1000: 1714521600 becomes 1714521600000
        // milliseconds. Unlike the date text above it names a fixed instant, so no local
        // conversion is involved.
        QTest::newRow("seconds when created_at is missing")
            << parsed("{'time': 1714521600}")
            << QVariantMap{{"createdAt", QDateTime::fromMSecsSinceEpoch(1714521600000LL)}};
        QTest::newRow("unreadable time") << parsed("{'created_at': 'soon'}") << QVariantMap{{"createdAt", none}};
    }
    void preview()
    {
        QFETCH(Json, item);
        QFETCH(QVariantMap, expected);
        // Just the properties named in the row are compared, which is why most rows can leave out
        // the rest of the card.
        compareProperties(ContentPreview::fromJson(item), expected);
    }

    // Rows for a whole list of cards, given either as a bare array or under the member list. Any
    // other shape yields an empty list.
    void previewList_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QList<qint64>>("ids");
        // Five entries give three cards. Id 0 and the text are dropped, resource_id counts as an
        // id, and the second 5 stays, so the reader neither removes duplicates nor sorts.
        QTest::newRow("array, id 0 and non-objects dropped")
            << parsed("[{'id': 0}, {'id': 5}, 'x', {'resource_id': 6}, {'id': 5}]") << QList<qint64>{5, 6, 5};
        QTest::newRow("list member") << parsed("{'list': [{'id': 2}, {'id': 1}]}") << QList<qint64>{2, 1};
        QTest::newRow("list not an array") << parsed("{'list': {'id': 2}}") << QList<qint64>{};
        QTest::newRow("text") << parsed("'abc'") << QList<qint64>{};
        // An unreadable id ends up like a missing one, and the entry is dropped with it.
        QTest::newRow("unreadable id") << parsed("[{'id': 'abc'}]") << QList<qint64>{};
    }
    void previewList()
    {
        QFETCH(Json, data);
        QFETCH(QList<qint64>, ids);
        QList<qint64> read;
        for (const ContentPreview &card : HomeRepository::toPreviewList(data))
            read.append(card.id());
        // Comparing the complete list checks order and length too, so an entry that should have
        // been dropped fails the test as much as a missing one.
        QCOMPARE(read, ids);
    }

    // An id past 64 bits reaches the reader as a real near ±2^63 and one written as a real past 2^53 has lost its
    // last digits: either would name someone else, so the entry is dropped as one without an id is.
    void unrepresentableIdsAreDropped_data()
    {
        // Each row names a reader and gives a template for one entry. The letters ID in the
        // template are replaced by every number under test, so one set of numbers serves all five
        // readers.
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("entry");
        QTest::newRow("content cards") << "preview" << "{'id': ID}";
        QTest::newRow("conversations") << "conversation" << "{'user': {'id': ID, 'name': '对方'}}";
        QTest::newRow("comments") << "comment" << "{'id': ID}";
        QTest::newRow("timeline feeds") << "feed" << "{'id': ID}";
        QTest::newRow("sign-in ranking") << "signRank" << "{'user': {'id': ID}}";
    }
    void unrepresentableIdsAreDropped()
    {
        QFETCH(QString, reader);
        QFETCH(QString, entry);
        // The limits are crossed by the smallest possible step: one below the lowest qint64, one
        // above the highest (which still fits an unsigned 64-bit integer), and 2^64.
        // 9007199254740993.0 is 2^53 + 1, which a double can hold only as 9007199254740992. The
        // valid 5 and 7 enclose them to show that reading goes on after a dropped entry.
        const QStringList ids{"5", "-9223372036854775809", "9223372036854775808", "18446744073709551616", "1e19",
                              "9007199254740993.0", "-9007199254740993.0", "7"};
        QStringList entries;
        // replace() changes the string it is called on, so each round works on a copy and the
        // template keeps its ID for the next number.
        for (const QString &id : ids)
            entries.append(QString(entry).replace(QStringLiteral("ID"), id));
        // The numbers are inserted as text so that the JSON parser meets the digits exactly as
        // written; going through a C++ double would have rounded them beforehand. The temporary
        // byte array lives until the end of this statement, so the pointer stays valid during the
        // call.
        const Json data = parsed((u'[' + entries.join(u',') + u']').toUtf8().constData());
        QList<qint64> read;
        // The reader is chosen by the name in the row. The last branch takes every name not
        // matched before it, so a row for a new reader needs its own branch ahead of that one.
        if (reader == u"preview") {
            for (const ContentPreview &card : HomeRepository::toPreviewList(data))
                read.append(card.id());
        } else if (reader == u"conversation") {
            // A conversation is identified by the user on the other side, so the id under test
            // sits in the user object and is read back through userId().
            for (const MessageConversation &conversation : MessageConversation::listFromJson(data))
                read.append(conversation.userId());
        } else if (reader == u"comment") {
            for (const CommunityComment &comment : CommunityComment::listFromJson(data))
                read.append(comment.id());
        } else if (reader == u"feed") {
            for (const TimelineFeed &feed : TimelineFeed::listFromJson(data))
                read.append(feed.id());
        } else {
            for (const SignRankEntry &rank : SignRankEntry::listFromJson(data))
                read.append(rank.userId());
        }
        // The outer parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the comma inside the braces.
        QCOMPARE(read, (QList<qint64>{5, 7}));
    }

    // Rows for a detail page, which is read from the response together with the card it was opened
    // from. Fields the response lacks are taken from the card, and cardType decides whether the
    // body is the response itself or its article member.
    void detail_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<int>("cardType");
        QTest::addColumn<QVariantMap>("preview");
        QTest::addColumn<QVariantMap>("detail");
        const QVariant none;
        // The expected form of the card that detail() builds. Both must be changed together, or
        // the rows that keep the card fail. The type is left out because it differs from row to
        // row.
        const QVariantMap theCard{{"id", 5},
                                  {"title", "卡片"},
                                  {"summary", "卡片简介"},
                                  {"cover", "https://img.test/card.png"},
                                  {"authorName", "卡片作者"},
                                  {"category", "卡片分类"},
                                  {"likeCount", 1},
                                  {"commentCount", 2},
                                  {"viewCount", 3},
                                  {"authorId", 77},
                                  {"authorAvatar", "https://img.test/avatar.png"},
                                  {"createdAt", QDateTime::fromMSecsSinceEpoch(localMsecs(2024, 1, 1, 0))}};
        // With no body the content is empty but the plain text is a placeholder, so the two
        // properties cannot be expected to match.
        const QVariantMap emptyBody{
            {"content", ""}, {"plainText", "暂无简介"}, {"tags", QStringList{}}, {"commentAreaId", none}};

        QTest::newRow("not an object keeps the card") << parsed("'x'") << 1 << theCard << emptyBody;
        // For card type 0 the body is looked for under article. Without it, a title and content
        // lying directly in the response are ignored and the card stays as it was.
        QTest::newRow("article without an article body keeps the card")
            << parsed("{'title': 'outer', 'content': 'outer'}") << 0 << theCard << emptyBody;
        // For card type 1 the response is its own body. The tag text 'a, b,' is split at commas,
        // each part is trimmed and the empty part after the last comma is dropped, which leaves a
        // and b.
        QTest::newRow("video read from data")
            << parsed("{'id': 9, 'title': 'T', 'summary': 'S', 'cover': '/v.png', 'user': {'id': 3, 'name': 'U',"
                      " 'avatar': '/u.png'}, 'category': {'name': 'C'}, 'view_count': 10, 'like_count': 9,"
                      " 'comment_count': 4, 'created_at': '2024-05-01 08:00:00', 'content': '<p>Hello</p>',"
                      " 'tags': 'a, b,', 'comment_area_id': 55}")
            << 1
            << QVariantMap{{"id", 9},          {"title", "T"},          {"summary", "S"},
                           {"cover", cdn + "/v.png"}, {"authorName", "U"}, {"authorId", 3},
                           {"authorAvatar", cdn + "/u.png"}, {"category", "C"}, {"likeCount", 9},
                           {"commentCount", 4}, {"viewCount", 10}, {"type", 1},
                           {"createdAt", QDateTime::fromMSecsSinceEpoch(localMsecs(2024, 5, 1, 8))}}
            << QVariantMap{{"content", "<p>Hello</p>"},
                           {"plainText", "Hello"},
                           {"tags", QStringList{"a", "b"}},
                           {"commentAreaId", 55}};
        // Mixes both levels on purpose. The view count 100 comes from beside the article, the
        // empty outer user gives way to the article's own, and the article's comment_area_id 7 is
        // taken before the outer commentId 8.
        Json article = parsed("{'article': {'id': 9, 'title': 'T', 'tag': 'x,y', 'comment_area_id': 7,"
                              " 'user': {'username': 'B', 'user_id': 4}}, 'user': {}, 'view_count': 100, 'commentId': 8}");
        // This text is itself JSON and full of double quotes, so it is assigned to the parsed
        // object directly. It must stay one string: content and summary are expected to return it
        // unchanged, while the plain text is 'Hi' without the closing line break.
        const char *quill = "{\"ops\": [{\"insert\": \"Hi\\n\"}]}";
        article["article"]["content"] = quill;
        QTest::newRow("article read from its body")
            << article << 0
            << QVariantMap{{"id", 9}, {"title", "T"}, {"authorName", "B"}, {"authorId", 4}, {"viewCount", 100},
                           {"type", 0}, {"summary", quill}}
            << QVariantMap{{"content", quill}, {"plainText", "Hi"}, {"tags", QStringList{"x", "y"}}, {"commentAreaId", 7}};
        // Type 3 also reads its body from article, yet the resulting card keeps type 3, and id 5
        // is retained because the article brings none. An empty map in the last column means
        // nothing is checked there.
        QTest::newRow("feed card fetched as an article keeps its type")
            << parsed("{'article': {'title': 'T'}}") << 3 << QVariantMap{{"type", 3}, {"title", "T"}, {"id", 5}}
            << QVariantMap{};
        QTest::newRow("video without user keeps the card's author")
            << parsed("{'title': 'T'}") << 1
            << QVariantMap{{"authorName", "卡片作者"}, {"authorId", 77}, {"authorAvatar", "https://img.test/avatar.png"}}
            << QVariantMap{};
        // For user and category the outer level comes first, the reverse of how title and content
        // are found.
        QTest::newRow("outer user and category over the body's")
            << parsed("{'user': {'name': 'outer'}, 'category': {'name': 'outerC'},"
                      " 'article': {'user': {'name': 'inner'}, 'category': {'name': 'innerC'}}}")
            << 0 << QVariantMap{{"authorName", "outer"}, {"category", "outerC"}} << QVariantMap{};
        // An empty user object does not count as an author, otherwise it would hide the one in the
        // article.
        QTest::newRow("empty outer user falls to the body's")
            << parsed("{'user': {}, 'article': {'user': {'name': 'inner'}}}") << 0
            << QVariantMap{{"authorName", "inner"}} << QVariantMap{};
        QTest::newRow("like status count over like_count")
            << parsed("{'like_status': {'like': {'count': '7'}}, 'like_count': 9}") << 1
            << QVariantMap{{"likeCount", 7}} << QVariantMap{};
        // The text 'x' gives no count, so like_count 9 is used. This differs from a card in a
        // list, where an unreadable count ends as 0.
        QTest::newRow("unreadable like status falls to like_count")
            << parsed("{'like_status': {'like': {'count': 'x'}}, 'like_count': 9}") << 1
            << QVariantMap{{"likeCount", 9}} << QVariantMap{};
        QTest::newRow("floor count of the comments")
            << parsed("{'comments': {'floor_num': 12}}") << 1 << QVariantMap{{"commentCount", 12}} << QVariantMap{};
        QTest::newRow("floor_num beside the body")
            << parsed("{'article': {'floor_num': 6}}") << 0 << QVariantMap{{"commentCount", 6}} << QVariantMap{};
        // comment_count is tried before the floor number, so 2 wins over 12.
        QTest::newRow("comment_count first")
            << parsed("{'comment_count': 2, 'comments': {'floor_num': 12}}") << 1 << QVariantMap{{"commentCount", 2}}
            << QVariantMap{};
        // Null means not delivered and keeps the card's title; an empty summary is a delivered
        // value and replaces the card's.
        QTest::newRow("null title keeps the card's, an empty one does not")
            << parsed("{'title': null, 'summary': ''}") << 1 << QVariantMap{{"title", "卡片"}, {"summary", ""}}
            << QVariantMap{};
        // For pictures a blank address is as good as none, so here empty values do keep what the
        // card had, unlike the empty summary in the row above.
        QTest::newRow("empty cover and avatar keep the card's")
            << parsed("{'cover': ' ', 'user': {'name': 'U', 'avatar': ''}}") << 1
            << QVariantMap{{"cover", "https://img.test/card.png"}, {"authorAvatar", "https://img.test/avatar.png"}}
            << QVariantMap{};
        QTest::newRow("numeric time in data")
            << parsed("{'time': 1714521600}") << 1
            << QVariantMap{{"createdAt", QDateTime::fromMSecsSinceEpoch(1714521600000LL)}} << QVariantMap{};
        // The fallback runs from content to summary. Both keep the markup, and the tags disappear
        // just in the plain text.
        QTest::newRow("content falls back to the summary")
            << parsed("{'summary': '<b>x</b>'}") << 1 << QVariantMap{{"summary", "<b>x</b>"}}
            << QVariantMap{{"content", "<b>x</b>"}, {"plainText", "x"}};
        // The order of sources is comment_area_id of the body, then commentId, then
        // comment_area_id of the response. The article is empty, so '8' is reached before the
        // outer 9.
        QTest::newRow("comment area of an article from commentId")
            << parsed("{'commentId': '8', 'comment_area_id': 9, 'article': {}}") << 0 << QVariantMap{}
            << QVariantMap{{"commentAreaId", 8}};
        // For a video the body is data itself, so its comment_area_id comes first.
        QTest::newRow("comment area of a video")
            << parsed("{'commentId': '8', 'comment_area_id': 9}") << 1 << QVariantMap{}
            << QVariantMap{{"commentAreaId", 9}};
        // An entry may be an object, in which case its name is the tag. The lists are not joined:
        // the outer one replaces the article's.
        QTest::newRow("tags of data over the body's")
            << parsed("{'tags': [{'name': 'outer'}], 'article': {'tags': ['inner']}}") << 0 << QVariantMap{}
            << QVariantMap{{"tags", QStringList{"outer"}}};
    }
    void detail()
    {
        QFETCH(Json, data);
        QFETCH(int, cardType);
        QFETCH(QVariantMap, preview);
        QFETCH(QVariantMap, detail);
        // The same values as theCard in the data slot, with the type taken from the row. They
        // differ from the defaults, so a field that was wrongly reset is noticed.
        ContentPreview::Fields fields;
        fields.id = 5;
        fields.title = QStringLiteral("卡片");
        fields.summary = QStringLiteral("卡片简介");
        fields.cover = QStringLiteral("https://img.test/card.png");
        fields.authorName = QStringLiteral("卡片作者");
        fields.category = QStringLiteral("卡片分类");
        fields.type = cardType;
        fields.likeCount = 1;
        fields.commentCount = 2;
        fields.viewCount = 3;
        fields.authorId = 77;
        fields.authorAvatar = QStringLiteral("https://img.test/avatar.png");
        fields.createdAt = QDateTime::fromMSecsSinceEpoch(localMsecs(2024, 1, 1, 0));
        const ContentDetail read = ContentDetail::fromJson(data, ContentPreview(fields));
        // The merged card and the detail's own properties are compared separately, since content,
        // plain text, tags and comment area are not part of the card.
        compareProperties(read.preview(), preview);
        compareProperties(read, detail);
    }

    // Checks the records from the script side, where a property that works in C++ could still be
    // unreadable. One string gathers the values as script sees them, so conversions of dates,
    // lists and missing values show up in the comparison.
    void readableFromQml()
    {
        QQmlEngine engine;
        // The outer parentheses make the text an expression whose value is the function. getTime()
        // works just on a script date and join() just on something array-like, so both calls also
        // test the converted types.
        const QJSValue describe = engine.evaluate(QStringLiteral(
            "(function (d) { var p = d.preview; return [p.id, p.title, p.type, typeof p.authorId, p.createdAt.getTime(),"
            " d.tags.join(','), d.commentAreaId, d.plainText].join('|'); })"));
        // A syntax error in the script returns an error object instead of a function, and the test
        // stops here before calling it.
        QVERIFY(describe.isCallable());
        ContentPreview::Fields fields;
        fields.id = 7;
        fields.type = 1;
        const ContentDetail detail = ContentDetail::fromJson(
            parsed("{'title': '视频', 'time': 1714521600, 'tags': 'a,b', 'comment_area_id': 9, 'content': 'x'}"),
            ContentPreview(fields));
        // Script errors do not arrive as C++ exceptions but as the returned value, hence the check
        // for isError() with its text as the message.
        const QJSValue result = describe.call({engine.toScriptValue(detail)});
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        // The id 7 and type 1 come from the card, the other values from the response. Neither
        // supplies an author id, and script must see undefined for it, not 0 or null.
        QCOMPARE(result.toString(), QStringLiteral("7|视频|1|undefined|1714521600000|a,b|9|x"));
    }

    // A category converts text to numbers and numbers to text as needed: '4' becomes id 4 and the
    // name 5 becomes "5". A missing parent has no value, which is not the same as parent 0.
    void categoryNode_data()
    {
        QTest::addColumn<Json>("object");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("fields") << parsed("{'id': '4', 'name': 5, 'parent_id': 1}")
                                << QVariantMap{{"id", 4}, {"name", "5"}, {"parentId", 1}};
        QTest::newRow("defaults") << parsed("{}") << QVariantMap{{"id", 0}, {"name", ""}, {"parentId", QVariant()}};
    }
    void categoryNode()
    {
        QFETCH(Json, object);
        QFETCH(QVariantMap, expected);
        compareProperties(CategoryNode::fromJson(object), expected);
    }

    // Rows for flattening nested categories into one list sorted by name. Nodes are looked for
    // under both children and list at each level; a node without a usable id or name is left out,
    // but its descendants are still visited.
    void categoryWalk_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QStringList>("nodes"); // "id name parent"
        // Id 1 appears twice and the later 'B2' replaces 'B'. Id 0 and the empty name are dropped,
        // and sorting by name puts A before B2. The 2 keeps parent 1 because it states it.
        QTest::newRow("tree, drops and the last of an id")
            << parsed("[{'id': 1, 'name': 'B', 'children': [{'id': 2, 'name': 'A', 'parent_id': 1}]},"
                      " {'id': 0, 'name': 'C'}, {'id': 3, 'name': ''}, {'list': [{'id': 1, 'name': 'B2'}]}]")
            << QStringList{"2 A 1", "1 B2 -"};
        // The parent is taken from parent_id alone: E lies inside node 4 but has no such member,
        // so it is printed with a dash.
        QTest::newRow("node without a name still has its children walked")
            << parsed("{'list': [{'id': 4, 'children': [{'id': 5, 'name': 'E'}]}]}") << QStringList{"5 E -"};
        QTest::newRow("null name is present but empty") << parsed("[{'id': 6, 'name': null}]") << QStringList{};
        // One node may carry both members, and neither hides the other: all three nodes are
        // returned.
        QTest::newRow("children before list")
            << parsed("{'id': 1, 'name': 'x', 'list': [{'id': 3, 'name': 'z'}], 'children': [{'id': 2, 'name': 'y'}]}")
            << QStringList{"1 x -", "2 y -", "3 z -"};
        // UTF-16 order puts a surrogate pair (0xD83D...) before a full-width letter (0xFF21).
        QTest::newRow("names in UTF-16 code unit order")
            << parsed("[{'id': 1, 'name': 'b'}, {'id': 2, 'name': 'B'}, {'id': 3, 'name': 'ab'}, {'id': 4, 'name': 'a'},"
                      " {'id': 5, 'name': '\\uFF21'}, {'id': 6, 'name': '\\uD83D\\uDE00'}]")
            << QStringList{"2 B -", "4 a -", "3 ab -", "1 b -", QString::fromUtf8("6 \xF0\x9F\x98\x80 -"),
                           QString::fromUtf8("5 \xEF\xBC\xA1 -")};
        QTest::newRow("text") << parsed("'abc'") << QStringList{};
    }
    void categoryWalk()
    {
        QFETCH(Json, data);
        QFETCH(QStringList, nodes);
        QStringList read;
        for (const CategoryNode &node : HomeRepository::collectCategories(data)) {
            // Name and parent are filled in by one call of arg(). Two separate calls would let a
            // name containing a percent mark and a digit be taken for a placeholder. The parent is
            // tested before it is dereferenced because it may have no value.
            read.append(QStringLiteral("%1 %2 %3").arg(node.id()).arg(node.name(),
                        node.parentId() ? QString::number(*node.parentId()) : QStringLiteral("-")));
        }
        QCOMPARE(read, nodes);
    }

    // Rows for the play addresses of a video with several parts. Each address is listed with the
    // number of its part, which counts from 1 by position in videos.
    void qualities_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QStringList>("qualities"); // "part|name|label|url"
        // The null name of the first entry becomes the default name, whereas the empty name of the
        // last one is kept. The entry with an empty address and the text entry are skipped, and
        // the address 5 is turned into text.
        QTest::newRow("parts and entries in order")
            << parsed("{'videos': [{'video_url': [{'url': 'u1', 'name': null, 'label': 'L'}, {'url': '', 'name': 'x'},"
                      " 'bad', {'url': 5, 'name': ''}]}, {'video_url': [{'url': 'u2', 'name': '720P'}]}]}")
            << QStringList{"1|默认清晰度|L|u1", "1|||5", "2|720P||u2"};
        // Parts 1 and 2 produce nothing, yet the third keeps number 3. Counting just the readable
        // parts would shift the numbers.
        QTest::newRow("a part without entries still counts")
            << parsed("{'videos': [{'video_url': 'x'}, 'bad', {'video_url': [{'url': 'u3'}]}]}")
            << QStringList{"3|默认清晰度||u3"};
        QTest::newRow("null url is skipped") << parsed("{'videos': [{'video_url': [{'url': null}]}]}") << QStringList{};
        QTest::newRow("videos not an array") << parsed("{'videos': {'video_url': []}}") << QStringList{};
        // The array must sit under videos; the same entries given without it are not read.
        QTest::newRow("bare array") << parsed("[{'video_url': [{'url': 'u'}]}]") << QStringList{};
    }
    void qualities()
    {
        QFETCH(Json, data);
        QFETCH(QStringList, qualities);
        QStringList read;
        for (const VideoQuality &quality : VideoQuality::listFromData(data))
            read.append(QStringLiteral("%1|%2|%3|%4").arg(quality.part()).arg(quality.name(), quality.label(), quality.url()));
        QCOMPARE(read, qualities);
    }

    // A danmaku entry is an array read by position: time in seconds, mode, colour, an element that
    // has no effect, text and size. Each element falls back on its own, so one bad value does not
    // spoil the others.
    void danmaku_data()
    {
        QTest::addColumn<Json>("element");
        // Rows must wrap this value in qint64(), because Qt Test refuses data whose type differs
        // from that of its column.
        QTest::addColumn<qint64>("timeMs");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        // 12.3456 seconds are 12345.6 milliseconds, rounded to 12346. The array ends before the
        // size, which therefore takes its default 25.
        QTest::newRow("five elements") << parsed("[12.3456, 1, 255, 0, 'hi']") << qint64(12346) << 1 << 255 << "hi" << 25;
        QTest::newRow("time only") << parsed("[5]") << qint64(5000) << 1 << 0xFFFFFF << "" << 25;
        QTest::newRow("null text") << parsed("[1, 2, 3, 4, null]") << qint64(1000) << 2 << 3 << "" << 25;
        QTest::newRow("not an array") << parsed("'abc'") << qint64(0) << 1 << 0xFFFFFF << "" << 25;
        QTest::newRow("empty array") << parsed("[]") << qint64(0) << 1 << 0xFFFFFF << "" << 25;
        // All numbers may come as text, and the colour also in hexadecimal: '0xff' is 255. The
        // number 7 in the text position becomes "7".
        QTest::newRow("texts converted")
            << parsed("['1.5', '4', '0xff', 'unused', 7, '30']") << qint64(1500) << 4 << 255 << "7" << 30;
        QTest::newRow("nulls take the defaults")
            << parsed("[null, null, null, 0, 'a', null]") << qint64(0) << 1 << 0xFFFFFF << "a" << 25;
        // 0.0005 seconds are half a millisecond and give 1. The next row gives -2.5 milliseconds
        // and expects -3, which rules out rounding halves upwards or to the even number.
        QTest::newRow("half a millisecond rounds away from zero")
            << parsed("[0.0005, 1, 1, 0, 'a']") << qint64(1) << 1 << 1 << "a" << 25;
        QTest::newRow("negative half") << parsed("[-0.0025, 1, 1, 0, 'a']") << qint64(-3) << 1 << 1 << "a" << 25;
        // 'NaN' can be converted to a floating-point number, so a successful conversion is not
        // enough: the value must also be finite before it is made an integer.
        QTest::newRow("not a finite time") << parsed("['NaN', 1, 1, 0, 'a']") << qint64(0) << 1 << 1 << "a" << 25;
        // 1e300 is finite but far beyond a 64-bit count of milliseconds. Converting it unchecked
        // would be undefined behaviour in C++, so the time becomes 0.
        QTest::newRow("time beyond any video") << parsed("[1e300, 1, 1, 0, 'a']") << qint64(0) << 1 << 1 << "a" << 25;
        // 99999999999 does not fit an int. The mode takes its default 1 instead of a truncated
        // number, and the time next to it is still read.
        QTest::newRow("mode beyond an integer") << parsed("[1, 99999999999, 1, 0, 'a']") << qint64(1000) << 1 << 1
                                                << "a" << 25;
    }
    void danmaku()
    {
        QFETCH(Json, element);
        QFETCH(qint64, timeMs);
        QFETCH(int, mode);
        QFETCH(int, color);
        QFETCH(QString, text);
        QFETCH(int, size);
        const DanmakuItem item = DanmakuItem::fromJson(element);
        QCOMPARE(item.time().count(), timeMs);
        QCOMPARE(item.mode(), mode);
        QCOMPARE(item.color(), color);
        QCOMPARE(item.text(), text);
        QCOMPARE(item.size(), size);
    }

    void favoriteFolder_data()
    {
        QTest::addColumn<Json>("object");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("fields") << parsed("{'id': 3, 'name': '稍后再看', 'desc': 5, 'count': '2'}")
                                << QVariantMap{{"id", 3}, {"name", "稍后再看"}, {"desc", "5"}, {"count", 2}};
        // As with card titles, null takes the placeholder name and an empty text, in the next row,
        // is kept.
        QTest::newRow("null name") << parsed("{'name': null}") << QVariantMap{{"name", "未命名收藏夹"}};
        QTest::newRow("empty name kept") << parsed("{'name': ''}") << QVariantMap{{"name", ""}};
        QTest::newRow("defaults") << parsed("{}")
                                  << QVariantMap{{"id", 0}, {"name", "未命名收藏夹"}, {"desc", ""}, {"count", 0}};
    }
    void favoriteFolder()
    {
        QFETCH(Json, object);
        QFETCH(QVariantMap, expected);
        compareProperties(FavoriteFolder::fromJson(object), expected);
    }

    // Rows for whether the user has liked or disliked something. Just the boolean true and a
    // number equal to 1 mean active, so the text '1' and the number 2 both read as inactive.
    void reactionStatus_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("number 1 and true are active")
            << parsed("{'status': {'like': {'is_active': 1, 'count': '3'}, 'dislike': {'is_active': true, 'count': 2}}}")
            << QVariantMap{{"liked", true}, {"disliked", true}, {"likeCount", 3}, {"dislikeCount", 2}};
        QTest::newRow("text 1 and false are not")
            << parsed("{'status': {'like': {'is_active': '1'}, 'dislike': {'is_active': false}}}")
            << QVariantMap{{"liked", false}, {"disliked", false}};
        // The comparison is by value, so 1.0 counts although it is stored as a real number.
        QTest::newRow("1.0 is the number 1, 2 is not")
            << parsed("{'status': {'like': {'is_active': 1.0}, 'dislike': {'is_active': 2}}}")
            << QVariantMap{{"liked", true}, {"disliked", false}};
        // Both reactions are looked up inside status; a like placed beside it is ignored, and the
        // result is inactive with counts of 0.
        QTest::newRow("missing status")
            << parsed("{'like': {'is_active': true}}")
            << QVariantMap{{"liked", false}, {"disliked", false}, {"likeCount", 0}, {"dislikeCount", 0}};
        QTest::newRow("not an object") << parsed("[1]") << QVariantMap{{"liked", false}, {"likeCount", 0}};
    }
    void reactionStatus()
    {
        QFETCH(Json, data);
        QFETCH(QVariantMap, expected);
        compareProperties(ResourceReactionStatus::fromJson(data), expected);
    }
};

// The class is declared in a source file, so the code moc generates for it has to be included
// below, after the full declaration; without it the Q_OBJECT members would have no definition.
KELVU_TEST_MAIN(TestContentRecords)
#include "tst_content_records.moc"
