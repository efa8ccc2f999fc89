/*
 * Covers notices and private messages at two levels: the readers that turn JSON of many shapes
 * into records, and the repository calls that fetch or send them. The first tables feed fixtures
 * straight to the fromJson, listFromJson and fromData functions without any request. Later tables
 * name a repository operation as text and pass it to run(), which drops the result, so requests
 * and failures can be checked alike. The seeded tests at the end install message routes and follow
 * state across calls, such as unread counts falling after a read. The service is reset and the
 * member signed in again before each row.
 */
#include "core/network/kelvu_api_client.h"
#include "fake_service/fake_service.h"
#include "features/home/repository/home_repository.h"
#include "features/home/rich_text/comment_delta.h"
#include "support/await_task.h"
#include "support/json_fixtures.h"
#include "support/test_main.h"

#include <QMetaProperty>
#include <QSet>

// The seeded tests call this after init() has reset the service; the other tests queue single
// replies.
void installMessageRoutes(FakeService &api);

namespace {
using KelvuTest::parsed;
using KelvuTest::compareProperties;

// A Quill document as the text of a JSON value, for bodies nested in fixtures.
std::string quill(const char *ops)
{
    // Parsing and dumping turns the loosely quoted fixture into strict JSON text. Assigned to a
    // key it becomes a string value, which is how a document travels inside a message.
    return JsonText::toStd(JsonText::dump(parsed(ops)));
}

QString cdn(const QString &path)
{
    // Relative paths in the fixtures are expected to come back resolved against the service's own
    // address.
    return KelvuTest::api().baseUrl().toString() + path;
}

qint64 localMsecs(int y, int mo, int d, int h, int mi = 0, int s = 0)
{
    // Date texts in the fixtures carry no zone and are read as local time. Building the expected
    // value the same way keeps the tests independent of the machine's time zone.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toMSecsSinceEpoch();
}

// "id uid text" of each record, in page order.
QStringList describe(const QList<MessageRecord> &records)
{
    // One row of text per record makes identifier, member, text and order comparable in a single
    // step.
    QStringList rows;
    for (const MessageRecord &record : records)
        rows.append(QStringLiteral("%1 %2 %3").arg(record.id()).arg(record.uid()).arg(record.text()));
    return rows;
}

QStringList idsOf(const QList<MessageRecord> &records)
{
    QStringList ids;
    for (const MessageRecord &record : records)
        ids.append(record.id());
    return ids;
}

// The cursor as a table reads it: undefined for none.
QVariant cursorValue(const std::optional<QString> &cursor)
{
    // A missing cursor and an empty one stay distinct: the first is an invalid QVariant, the
    // second would be a valid one holding an empty string.
    return cursor ? QVariant(*cursor) : QVariant();
}

// Shared by the request, reply and failure tests, which must all script the same path.
const QString recordPath = QStringLiteral("/v1/message/record");
} // namespace

// Each table slot is paired with the test of the same name, which runs once per row.
class TestMessages : public QObject
{
    Q_OBJECT

    KelvuApiClient m_client;
    // Built from m_client, so the client has to be declared first and is destroyed last.
    HomeRepository m_repository{m_client};

    // Each operation with its result dropped, so requests and failures can be checked in tables.
    QCoro::Task<> run(QString operation)
    {
        // The name is taken by value, so the coroutine owns a copy that survives its suspensions.
        // The texts here must match the operation column of the tables.
        if (operation == u"getNotifyCounts") {
            co_await m_repository.getNotifyCounts();
        } else if (operation == u"getNotifications") {
            co_await m_repository.getNotifications(2, 3);
        } else if (operation == u"getSiteNotifications") {
            co_await m_repository.getSiteNotifications(4);
        } else if (operation == u"getMessageConversations") {
            co_await m_repository.getMessageConversations(2);
        } else if (operation == u"getMessageRecord newest") {
            co_await m_repository.getMessageRecord(10004);
        } else if (operation == u"getMessageRecord empty cursor") {
            // An empty cursor has to behave like none: the request table expects the same query
            // for both.
            co_await m_repository.getMessageRecord(10004, QString());
        } else if (operation == u"getMessageRecord older") {
            co_await m_repository.getMessageRecord(10004, QStringLiteral("1717000000000-2"));
        } else if (operation == u"sendMessage") {
            // No blank check is met here, so the failure the tables expect comes from the service.
            const CommentSpans spans{CommentSpan::plain(QStringLiteral("在吗"))};
            co_await m_repository.sendMessage(7, spans, {});
        } else if (operation == u"removeMessageConversation") {
            co_await m_repository.removeMessageConversation(7);
        } else {
            // Ends the run at once, so a misspelt operation in a table cannot pass as a call that
            // did nothing.
            qFatal("unknown operation");
        }
    }

private Q_SLOTS:
    void init()
    {
        KelvuTest::api().reset();
        // Set again for each row because seededNotices() clears it. requests() checks that this
        // exact text arrives in the header.
        m_client.setAccessToken(QStringLiteral("token-10001"));
    }

    // The expected numbers are in the order like, comment, mention, system, message.
    void notifyCounts_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QList<qint64>>("counts");
        QTest::newRow("all given")
            << parsed("{'like': 1, 'comment': 2, 'mention': 3, 'system': 4, 'message': 5}")
            << QList<qint64>{1, 2, 3, 4, 5};
        // Digits sent as text count as a number, and a missing counter is 0.
        QTest::newRow("text counter, missing counter") << parsed("{'like': '3'}") << QList<qint64>{3, 0, 0, 0, 0};
        // A fraction is cut, not rounded: 2.9 gives 2. Words and null both give 0.
        QTest::newRow("unreadable counters")
            << parsed("{'comment': 'many', 'mention': null, 'system': 2.9}") << QList<qint64>{0, 0, 0, 2, 0};
        // Five usable numbers, but counters are found by key and not by position.
        QTest::newRow("data not an object") << parsed("[1, 2, 3, 4, 5]") << QList<qint64>{0, 0, 0, 0, 0};
    }

    void notifyCounts()
    {
        QFETCH(Json, data);
        QFETCH(QList<qint64>, counts);
        const NotifyCounts read = NotifyCounts::fromJson(data);
        // The outer parentheses keep the commas of the list from being taken as separate macro
        // arguments.
        QCOMPARE((QList<qint64>{read.like(), read.comment(), read.mention(), read.system(), read.message()}), counts);
    }

    // The rows follow the order in which the reader tries its keys. The defaults row lists all
    // nine properties; the others name only those they are about.
    void notifyItem_data()
    {
        QTest::addColumn<Json>("item");
        QTest::addColumn<QVariantMap>("expected");
        // An invalid QVariant stands for a property without a value, as opposed to 0 or an empty
        // text.
        const QVariant none;
        QTest::newRow("defaults")
            << parsed("{}")
            << QVariantMap{{"senderId", 0}, {"senderName", ""}, {"senderAvatar", ""}, {"time", none},
                           {"body", ""}, {"commentId", none}, {"areaId", none}, {"resourceId", none},
                           {"resourceType", none}};
        // The user object serves when there is no sender, with user_id, username and face as
        // alternative names. An address that starts with // gets https in front.
        QTest::newRow("sender from user, second keys")
            << parsed("{'user': {'user_id': 7, 'username': 'u', 'face': '//img.test/a.png'}}")
            << QVariantMap{{"senderId", 7}, {"senderName", "u"}, {"senderAvatar", "https://img.test/a.png"}};
        // The identifier and the rest may come from different places: 9 is taken from the item,
        // while name and picture still come from the sender object, whose own identifier 7 is
        // ignored.
        QTest::newRow("sender_user_id before the sender object")
            << parsed("{'sender_user_id': '9', 'sender': {'id': 7, 'name': 'n', 'avatar': '/a.png'}}")
            << QVariantMap{{"senderId", 9}, {"senderName", "n"}, {"senderAvatar", cdn("/a.png")}};
        // A null value is treated as if the key were absent, so the search goes on to the user
        // object.
        QTest::newRow("null sender_user_id falls through")
            << parsed("{'sender_user_id': null, 'user_info': {'id': 8}}") << QVariantMap{{"senderId", 8}};
        // reply_text is tried before text, and both before anything on the item itself.
        QTest::newRow("params when notify_params is absent")
            << parsed("{'params': {'reply_text': 'hi', 'text': 'no'}, 'content': 'no'}")
            << QVariantMap{{"body", "hi"}};
        // Being present is enough to claim the role: once notify_params exists, params is not
        // looked at, even when notify_params is unusable.
        QTest::newRow("notify_params that is not an object hides params")
            << parsed("{'notify_params': 'x', 'params': {'text': 'hi'}}") << QVariantMap{{"body", ""}};
        // Here the parameters are usable but hold no text, so the item's own title is taken and
        // trimmed.
        QTest::newRow("body of the item when params have none")
            << parsed("{'notify_params': {'comment_id': 1}, 'title': '  社区公约更新  '}")
            << QVariantMap{{"body", "社区公约更新"}};
        // The document is stored as a string. A sticker is shown as a fixed word, a mention as @
        // and the name, and the closing line end is dropped.
        Json quillItem = Json::object();
        quillItem["notify_params"]["content"] =
            quill("{'ops': [{'insert': 'Hi '}, {'insert': {'sticker': 'ac-1'}}, {'insert': {'mention': "
                  "{'id': '12', 'value': 'Bob'}}}, {'insert': '\\n'}]}");
        QTest::newRow("Quill body") << quillItem << QVariantMap{{"body", "Hi [表情]@Bob"}};
        // Tags are removed, entities are decoded, and the two paragraphs end up on separate lines.
        QTest::newRow("HTML body")
            << parsed("{'content': '<p>社区公约<b>已更新</b></p><p>a &amp; b</p>'}")
            << QVariantMap{{"body", "社区公约已更新\na & b"}};
        // A lone < does not make a text HTML; treating it so could swallow the rest of the line.
        QTest::newRow("plain body keeps a less-than sign")
            << parsed("{'text': ' 1 < 2 '}") << QVariantMap{{"body", "1 < 2"}};
        // created_at is tried before time. Taking time instead would give a moment just after the
        // start of 1970.
        QTest::newRow("time text")
            << parsed("{'created_at': '2024-05-01 08:00:00', 'time': 1}")
            << QVariantMap{{"time", QDateTime::fromMSecsSinceEpoch(localMsecs(2024, 5, 1, 8))}};
        // A plain number counts seconds, so 1714521600 becomes 1714521600000 milliseconds.
        QTest::newRow("time in seconds")
            << parsed("{'time': 1714521600}")
            << QVariantMap{{"time", QDateTime::fromMSecsSinceEpoch(1714521600000LL)}};
        // Each value exists twice, and the one in the parameters wins: area 5 and not 6, type 3
        // and not 1.
        QTest::newRow("comment, area and resource from params")
            << parsed("{'notify_params': {'comment_id': '31', 'area_id': 5, 'resource_id': 20011, 'resource_type': 3},"
                      " 'area_id': 6, 'resource_id': 1, 'resource_type': 1}")
            << QVariantMap{{"commentId", 31}, {"areaId", 5}, {"resourceId", 20011}, {"resourceType", 3}};
        // Empty parameters let the item's own values through. Type 0 is a real type and must not
        // be mistaken for none.
        QTest::newRow("area and resource of the item")
            << parsed("{'notify_params': {}, 'area_id': 6, 'resource_id': '12', 'resource_type': 0}")
            << QVariantMap{{"commentId", none}, {"areaId", 6}, {"resourceId", 12}, {"resourceType", 0}};
        // A nested resource object is also accepted, with the same key names inside it.
        QTest::newRow("resource object")
            << parsed("{'params': {'resource': {'resource_id': 44, 'resource_type': 1}}}")
            << QVariantMap{{"resourceId", 44}, {"resourceType", 1}};
        // These names are a last resort for items that have neither resource keys nor a resource
        // object.
        QTest::newRow("content id and type last")
            << parsed("{'content_id': 45, 'content_type': 0}") << QVariantMap{{"resourceId", 45}, {"resourceType", 0}};
        QTest::newRow("camel-case keys")
            << parsed("{'params': {'resourceId': 46, 'resourceType': '1'}}")
            << QVariantMap{{"resourceId", 46}, {"resourceType", 1}};
    }

    void notifyItem()
    {
        QFETCH(Json, item);
        QFETCH(QVariantMap, expected);
        compareProperties(NotifyItem::fromJson(item), expected);
    }

    // Resources named in words: the numeric keys first, then the words of params or the resource object.
    void resourceTypeFromText_data()
    {
        // Only the type is compared in this table. An invalid QVariant means that no type could be
        // told.
        QTest::addColumn<Json>("item");
        QTest::addColumn<QVariant>("type");
        const QVariant none;
        QTest::newRow("number") << parsed("{'params': {'resource_type': 3}}") << QVariant(3);
        // Trimmed and read as a number, so no word is looked for.
        QTest::newRow("number as text") << parsed("{'params': {'resource_type': ' 3 '}}") << QVariant(3);
        // Words are matched as parts of the text and without regard to case, so " Short_VIDEO "
        // contains video and gives 1.
        QTest::newRow("video in any case") << parsed("{'params': {'resource_type': ' Short_VIDEO '}}") << QVariant(1);
        QTest::newRow("article") << parsed("{'params': {'resource_type': 'article'}}") << QVariant(0);
        QTest::newRow("post") << parsed("{'params': {'resource_type': 'Post'}}") << QVariant(0);
        QTest::newRow("feed") << parsed("{'params': {'resource_type': 'feed'}}") << QVariant(4);
        QTest::newRow("dynamic") << parsed("{'params': {'resource_type': 'dynamic'}}") << QVariant(4);
        QTest::newRow("comment") << parsed("{'params': {'resource_type': 'comment'}}") << QVariant(4);
        // The text contains two known words, and their fixed order decides: video is tried before
        // comment, giving 1 and not 4.
        QTest::newRow("video wins over comment") << parsed("{'params': {'resource_type': 'video_comment'}}")
                                                 << QVariant(1);
        // Feed stands first in the text, yet post is tried first and gives 0. The order of the
        // checks matters, not the order in the text.
        QTest::newRow("post wins over feed") << parsed("{'params': {'resource_type': 'feed_post'}}") << QVariant(0);
        QTest::newRow("no known word") << parsed("{'params': {'resource_type': 'music'}}") << none;
        QTest::newRow("word of the resource object") << parsed("{'params': {'resource': {'type': 'Dynamic'}}}")
                                                     << QVariant(4);
        // The numeric chain stops at the first present key, even when it holds words.
        QTest::newRow("words before a number")
            << parsed("{'params': {'resource_type': 'video'}, 'resource_type': 0}") << QVariant(1);
        // Words count only in the parameters or the resource object; on the item itself only a
        // number does.
        QTest::newRow("words of the item itself are not read") << parsed("{'resource_type': 'video'}") << none;
        QTest::newRow("no type at all") << parsed("{'params': {}}") << none;
    }

    void resourceTypeFromText()
    {
        QFETCH(Json, item);
        QFETCH(QVariant, type);
        compareProperties(NotifyItem::fromJson(item), QVariantMap{{"resourceType", type}});
    }

    // The rows give the identifiers of the senders that must survive, in order.
    void notificationList_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QList<qint64>>("senders");
        // Entries that are not objects are skipped without ending the list.
        QTest::newRow("array") << parsed("[{'sender_user_id': 1}, 'x', {'sender_user_id': 2}]")
                               << QList<qint64>{1, 2};
        QTest::newRow("list") << parsed("{'list': [{'sender_user_id': 1}]}") << QList<qint64>{1};
        QTest::newRow("items") << parsed("{'items': [{'sender_user_id': 2}]}") << QList<qint64>{2};
        QTest::newRow("data") << parsed("{'data': [{'sender_user_id': 3}]}") << QList<qint64>{3};
        QTest::newRow("notifications") << parsed("{'notifications': [{'sender_user_id': 4}]}") << QList<qint64>{4};
        // Null counts as absent, so the next container name is tried.
        QTest::newRow("null list falls through") << parsed("{'list': null, 'items': [{'sender_user_id': 5}]}")
                                                 << QList<qint64>{5};
        // The first key with a value settles the matter. It holds an object and not a list, so the
        // result is empty: neither the list inside it nor items is used.
        QTest::newRow("first present not a list")
            << parsed("{'list': {'list': [{'sender_user_id': 6}]}, 'items': [{'sender_user_id': 6}]}")
            << QList<qint64>{};
        // An item without a sender is kept with 0, unlike a conversation without a member, which
        // conversationList() expects to be dropped.
        QTest::newRow("nothing dropped") << parsed("[{}, {'sender_user_id': 0}]") << QList<qint64>{0, 0};
        // The data is a text that looks like a list; it is not parsed a second time.
        QTest::newRow("text") << parsed("'[{}]'") << QList<qint64>{};
    }

    void notificationList()
    {
        QFETCH(Json, data);
        QFETCH(QList<qint64>, senders);
        QList<qint64> read;
        for (const NotifyItem &item : NotifyItem::listFromJson(data))
            read.append(item.senderId());
        QCOMPARE(read, senders);
    }

    // Rows cover one entry of the conversation overview, above all how the last message is reduced
    // to a single line.
    void conversation_data()
    {
        QTest::addColumn<Json>("item");
        QTest::addColumn<QVariantMap>("expected");
        const QVariant none;
        // The entry has two times, and the last message's wins over updated_at, whose value 1
        // would be visibly wrong. The unread count arrives as text under no_read.
        Json full = parsed("{'user': {'id': 10005, 'name': '半糖去冰', 'avatar': '/a/5.jpg'}, 'no_read': '2',"
                           " 'updated_at': 1, 'last_msg': {'data': {'time': 1714521600}}}");
        full["last_msg"]["data"]["message"] = quill("{'ops': [{'insert': '在吗 '}, {'insert': {'sticker': 'ac-2'}}]}");
        QTest::newRow("all fields")
            << full
            << QVariantMap{{"userId", 10005}, {"name", "半糖去冰"}, {"avatar", cdn("/a/5.jpg")},
                           {"lastMessage", "在吗 [表情]"}, {"unread", 2},
                           {"time", QDateTime::fromMSecsSinceEpoch(1714521600000LL)}};
        // Without a name the fixed word and the identifier form one, even when the identifier is
        // itself only the default 0.
        QTest::newRow("defaults")
            << parsed("{}")
            << QVariantMap{{"userId", 0}, {"name", "用户 0"}, {"avatar", ""}, {"lastMessage", ""}, {"unread", 0},
                           {"time", none}};
        // A null name is treated like a missing one.
        QTest::newRow("user without a name")
            << parsed("{'user': {'id': 7, 'name': null}}") << QVariantMap{{"userId", 7}, {"name", "用户 7"}};
        // Exercises the alternative names in one go: user_id, username, face, unread, time,
        // last_message and msg.
        QTest::newRow("second keys")
            << parsed("{'user': {'user_id': 8, 'username': 'u', 'face': '//img.test/8.png'}, 'unread': 3,"
                      " 'time': '2024-05-01 08:00:00', 'last_message': {'data': {'msg': 'hello'}}}")
            << QVariantMap{{"userId", 8}, {"name", "u"}, {"avatar", "https://img.test/8.png"}, {"unread", 3},
                           {"lastMessage", "hello"},
                           {"time", QDateTime::fromMSecsSinceEpoch(localMsecs(2024, 5, 1, 8))}};
        // Without a user object the member's identifier is taken from the entry, and the name is
        // built from it.
        QTest::newRow("member of the item")
            << parsed("{'user_id': '12'}") << QVariantMap{{"userId", 12}, {"name", "用户 12"}};
        // A message with images and no text is shown as a fixed word, so the line is not empty.
        QTest::newRow("images only")
            << parsed("{'user': {'id': 1}, 'last_msg': {'data': {'message': '', 'images': ['/m/1.jpg']}}}")
            << QVariantMap{{"lastMessage", "[图片]"}};
        // The list of images may itself be JSON written into a string, and is then parsed before
        // it is counted.
        QTest::newRow("images as a JSON text")
            << parsed("{'user': {'id': 1}, 'last_msg': {'data': {'images': '[\\\"/m/1.jpg\\\"]'}}}")
            << QVariantMap{{"lastMessage", "[图片]"}};
        // Here the only image is part of the document, with no separate list, and it must count as
        // well.
        Json embedded = parsed("{'user': {'id': 1}}");
        embedded["last_msg"]["data"]["message"] =
            quill("{'ops': [{'insert': {'image': '/m/2.jpg'}}, {'insert': '\\n'}]}");
        QTest::newRow("image embed only") << embedded << QVariantMap{{"lastMessage", "[图片]"}};
        // Blanks are not text and an empty list is not an image, so nothing is left to show.
        QTest::newRow("empty text, no image")
            << parsed("{'user': {'id': 1}, 'last_msg': {'data': {'message': '  ', 'images': []}}}")
            << QVariantMap{{"lastMessage", ""}};
        QTest::newRow("text with an image shows the text")
            << parsed("{'user': {'id': 1}, 'last_msg': {'data': {'message': '看图', 'images': ['/m/1.jpg']}}}")
            << QVariantMap{{"lastMessage", "看图"}};
    }

    void conversation()
    {
        QFETCH(Json, item);
        QFETCH(QVariantMap, expected);
        compareProperties(MessageConversation::fromJson(item), expected);
    }

    void conversationList()
    {
        // Reduces a list to its members' identifiers, so order and dropped entries show in one
        // comparison.
        const auto ids = [](const QList<MessageConversation> &list) {
            QList<qint64> read;
            for (const MessageConversation &conversation : list)
                read.append(conversation.userId());
            return read;
        };
        // Of the four entries two survive: one has no identifier and one is a number. The last
        // shows that the identifier may also stand on the entry itself.
        const Json rows = parsed("[{'user': {'id': 3}}, {'user': {'name': 'no id'}}, 5, {'user_id': 2}]");
        QCOMPARE(ids(MessageConversation::listFromJson(rows)), (QList<qint64>{3, 2}));
        Json wrapped = Json::object();
        wrapped["list"] = rows;
        QCOMPARE(ids(MessageConversation::listFromJson(wrapped)), (QList<qint64>{3, 2}));
        // Only list is accepted as a container here, though notices may also come under items.
        QVERIFY(MessageConversation::listFromJson(parsed("{'items': [{'user_id': 2}]}")).isEmpty());
    }

    void messageRecord()
    {
        // The empty string in the list must not turn into an address. The path /m/2.jpg appears
        // again in the document below, to test that images are not repeated.
        Json inData = parsed("{'id': '1717000000000-1', 'uid': 10004,"
                             " 'data': {'time': 1714521600, 'images': ['/m/1.jpg', '', '/m/2.jpg']}}");
        inData["data"]["message"] =
            quill("{'ops': [{'insert': '看 '}, {'insert': {'mention': {'id': '10003', 'value': '晨跑的猫'}}},"
                  " {'insert': ' '}, {'insert': {'sticker': 'ac-5'}}, {'insert': '\\n'},"
                  " {'insert': {'image': '/m/2.jpg'}}, {'insert': {'image': '//img.test/3.jpg'}}]}");
        const MessageRecord record = MessageRecord::fromJson(inData);
        QCOMPARE(record.id(), QStringLiteral("1717000000000-1"));
        QCOMPARE(record.uid(), 10004);
        // The plain text is trimmed at its end, and a sticker is again shown as a fixed word.
        QCOMPARE(record.text(), QStringLiteral("看 @晨跑的猫 [表情]"));
        // The spans keep the blanks between the parts, while the line end after the sticker and
        // the embedded images leave no span.
        QCOMPARE(record.spans(), (CommentSpans{CommentSpan::plain(QStringLiteral("看 ")),
                                              CommentSpan::mention(QStringLiteral("10003"), QStringLiteral("晨跑的猫")),
                                              CommentSpan::plain(QStringLiteral(" ")),
                                              CommentSpan::sticker(QStringLiteral("ac-5"))}));
        // The listed images first, then the embedded ones, each once.
        QCOMPARE(record.images(), (QStringList{cdn("/m/1.jpg"), cdn("/m/2.jpg"), "https://img.test/3.jpg"}));
        QCOMPARE(record.time(), std::optional(QDateTime::fromMSecsSinceEpoch(1714521600000LL)));

        // Everything beside the message's own keys, the body as HTML.
        Json besideJson = parsed(
            "{'msg_id': 99, 'data': {'user_id': '7'}, 'images': '/m/5.jpg', 'created_at': '2024-05-01 08:00:00'}");
        besideJson["msg"] = "<p>你好</p><img src=\"/m/4.jpg\">";
        const MessageRecord beside = MessageRecord::fromJson(besideJson);
        // A numeric identifier becomes text, since identifiers are compared and sent as strings.
        QCOMPARE(beside.id(), QStringLiteral("99"));
        QCOMPARE(beside.uid(), 7);
        // text() gives an HTML body unchanged; only the spans have the tags removed.
        QCOMPARE(beside.text(), QStringLiteral("<p>你好</p><img src=\"/m/4.jpg\">"));
        QCOMPARE(beside.spans(), (CommentSpans{CommentSpan::plain(QStringLiteral("你好"))}));
        // The listed image precedes the one found in the img tag.
        QCOMPARE(beside.images(), (QStringList{cdn("/m/5.jpg"), cdn("/m/4.jpg")}));
        QCOMPARE(beside.time(), std::optional(QDateTime::fromMSecsSinceEpoch(localMsecs(2024, 5, 1, 8))));

        // The message's data wins over its own keys.
        const MessageRecord both = MessageRecord::fromJson(
            parsed("{'id': 'a', 'uid': 1, 'message': 'outer', 'data': {'id': 'b', 'uid': 2, 'message': 'inner'}}"));
        // For identifier and member the outer keys win, giving a and 1. Only the body is taken
        // from data.
        QCOMPARE(both.id(), QStringLiteral("a"));
        QCOMPARE(both.uid(), 1);
        QCOMPARE(both.text(), QStringLiteral("inner"));

        // Something other than an object gives an empty record and no failure.
        const MessageRecord empty = MessageRecord::fromJson(parsed("[]"));
        QCOMPARE(empty.id(), QString());
        QVERIFY(empty.spans().isEmpty());
        QVERIFY(empty.images().isEmpty());
        QVERIFY(!empty.time());
    }

    // Every shape the service delivers messages in gives the same records, oldest first.
    void messageShapes_data()
    {
        // The records column holds rows as describe() writes them: identifier, member, text.
        QTest::addColumn<Json>("data");
        QTest::addColumn<QStringList>("records");
        // Sorted by both numbers of the identifier. As text 17-10 would come before 17-2, so a
        // plain string sort fails this table.
        const QStringList three{"16-5 10001 早", "17-2 10004 在吗", "17-10 10001 在的"};
        // Deliberately out of order, newest first and then mixed, so the sorting has something to
        // do.
        const char *list = "[{'id': '17-10', 'uid': 10001, 'data': {'message': '在的'}},"
                           " {'id': '16-5', 'uid': 10001, 'data': {'message': '早'}},"
                           " {'id': '17-2', 'uid': 10004, 'data': {'message': '在吗'}}]";
        QTest::newRow("list of messages") << parsed(list) << three;
        Json wrapped = Json::object();
        wrapped["list"] = parsed(list);
        QTest::newRow("object holding the list") << wrapped << three;
        // Two layers, data and then list, must be opened before the messages appear.
        Json nested = Json::object();
        nested["data"] = wrapped;
        QTest::newRow("data holding that object") << nested << three;
        // Each entry is a pair of identifier and message; the message has no identifier of its own
        // and takes the pair's.
        QTest::newRow("stream entries")
            << parsed("[['17-10', {'uid': 10001, 'data': {'message': '在的'}}],"
                      " ['16-5', {'uid': 10001, 'data': {'message': '早'}}],"
                      " ['17-2', {'uid': 10004, 'data': {'message': '在吗'}}]]")
            << three;
        // The key serves as the identifier after its blanks are trimmed.
        QTest::newRow("keyed by identifiers")
            << parsed("{'17-10': {'uid': 10001, 'data': {'message': '在的'}},"
                      " ' 16-5 ': {'uid': 10001, 'data': {'message': '早'}},"
                      " '17-2': {'uid': 10004, 'data': {'message': '在吗'}}}")
            << three;

        // Containers are searched at more than one level. Messages without a member get 0.
        QTest::newRow("other container names, nested")
            << parsed("{'records': {'messages': [{'id': '2', 'msg': 'b'}, {'id': '1', 'msg': 'a'}]}}")
            << QStringList{"1 0 a", "2 0 b"};
        // Keys 9 and 8 are replaced by 3 and 4 from inside the messages, and the sorting uses
        // those.
        QTest::newRow("a message's own identifier wins over its entry's")
            << parsed("{'9': {'msg_id': '3', 'msg': 'x'}, '8': {'id': '4', 'msg': 'y'}}")
            << QStringList{"3 0 x", "4 0 y"};
        // With neither text nor identifier on the outside, the data object alone marks the value
        // as a message.
        QTest::newRow("a message recognised by its data")
            << parsed("{'5': {'data': {'msg': 'x'}}}") << QStringList{"5 0 x"};
        // The pair has an empty identifier, which must not overwrite the key 6 it was found under.
        QTest::newRow("stream entry without an identifier keeps the key's")
            << parsed("{'6': ['', {'uid': 1, 'msg': 'x'}]}") << QStringList{"6 1 x"};
        // Of six entries one is usable. The pair with identifier 3 is dropped because its second
        // half is not an object.
        QTest::newRow("short entries and other values skipped")
            << parsed("[['1'], 'x', 3, null, ['2', {'msg': 'b'}], ['3', 'not a message']]") << QStringList{"2 0 b"};
        // A lone message is not taken for a container, and gives a page with one record.
        QTest::newRow("a single message") << parsed("{'id': '1', 'uid': 2, 'msg': 'x'}") << QStringList{"1 2 x"};
        QTest::newRow("nothing") << parsed("'x'") << QStringList{};
    }

    void messageShapes()
    {
        QFETCH(Json, data);
        QFETCH(QStringList, records);
        QCOMPARE(describe(MessageRecordsPage::fromData(data).records()), records);
    }

    // Identifiers are one number or two joined by a hyphen. The expected order is -1, 0 or 1
    // exactly, as the test compares the value and not just its sign.
    void compareIds_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("16-5 < 17-2") << "16-5" << "17-2" << -1;
        // Same first number, so the second decides, and as a number: 2 is below 10.
        QTest::newRow("17-2 < 17-10") << "17-2" << "17-10" << -1;
        QTest::newRow("16-5 < 17-10") << "16-5" << "17-10" << -1;
        QTest::newRow("99 < 100") << "99" << "100" << -1;
        QTest::newRow("same pair") << "17-2" << "17-2" << 0;
        // With two readable sequence numbers the result stays 0 even though the texts differ.
        QTest::newRow("leading zeros of the sequence") << "17-02" << "17-2" << 0;
        // Blanks are ignored around both parts, and 12 is above 9. As text the leading blank would
        // sort it first.
        QTest::newRow("blanks around the numbers") << " 12 - 3" << "9-4" << 1;
        QTest::newRow("text after a prefix") << "abc" << "ab" << 1;
        QTest::newRow("number against text") << "12" << "a" << -1;
        // Equal numbers without two sequence numbers fall back to the texts.
        QTest::newRow("equal numbers, one without a sequence") << "17" << "17-2" << -1;
        // Both are 7, but without sequences the texts decide, and 0 sorts before 7. The comparison
        // calls two such identifiers different.
        QTest::newRow("equal numbers written differently") << "007" << "7" << -1;
        // The first numbers are equal and the sequences unreadable, so b against a is decided as
        // text.
        QTest::newRow("sequence that is not a number") << "17-b" << "17-a" << 1;
        // The first value is two to the power of 64, one more than an unsigned 64-bit integer
        // holds, so a conversion to such an integer would lose the order.
        QTest::newRow("beyond 64 bits") << "18446744073709551616" << "18446744073709551615" << 1;
        // The longer number is the larger one. Compared as text, the leading 9 would win over the
        // 1.
        QTest::newRow("20 digits < 21 digits") << "99999999999999999999" << "100000000000000000000" << -1;
        // Both have 24 digits and differ in the last, which decides before the sequences 1 and 0
        // are considered.
        QTest::newRow("long numbers, same length")
            << "123456789012345678901234-1" << "123456789012345678901235-0" << -1;
        // The same holds for the sequence: 21 digits are above 20 digits, however many nines these
        // have.
        QTest::newRow("long equal numbers, long sequences")
            << "123456789012345678901234-100000000000000000000" << "123456789012345678901234-99999999999999999999"
            << 1;
        // The sign is accepted as part of the number, so 5 is above 4. As text the plus would sort
        // before the digit and give -1.
        QTest::newRow("a plus sign") << "+5" << "4" << 1;
    }

    void compareIds()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // The comparison must also hold when the sides are swapped; sorting depends on such a
        // consistent order.
        QCOMPARE(compareMessageIds(a, b), order);
        QCOMPARE(compareMessageIds(b, a), -order);
    }

    // nextCursor is where the next, older page starts. Rows show when it is taken from the
    // service, when it is derived from the records, and how hasMore follows from it.
    void pageCursor_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QVariant>("nextCursor");
        QTest::addColumn<bool>("hasMore");
        const QVariant none;
        const char *three = "[{'id': '17-10', 'msg': 'a'}, {'id': '17-2', 'msg': 'b'}, {'id': '16-5', 'msg': 'c'}]";
        // Adds the same three messages to a row's own keys, so that only those keys differ between
        // the rows.
        const auto page = [&](const char *extra) {
            Json data = parsed(extra);
            data["list"] = parsed(three);
            return data;
        };
        const QStringList sorted{"16-5", "17-2", "17-10"};
        // Without a cursor in the reply the oldest identifier becomes one, and having it is reason
        // enough to expect more.
        QTest::newRow("cursor from the oldest") << parsed(three) << sorted << QVariant("16-5") << true;
        QTest::newRow("explicit cursor") << page("{'next_msg_id': '15-0'}") << sorted << QVariant("15-0") << true;
        QTest::newRow("later cursor keys") << page("{'cursor': ' 15-1 '}") << sorted << QVariant("15-1") << true;
        // A number is turned into text, as the cursor is sent back as text.
        QTest::newRow("cursor as a number") << page("{'last_id': 42}") << sorted << QVariant("42") << true;
        // A blank value ends the search through the cursor names, so 9 is not used, but it is no
        // cursor either: the oldest identifier steps in.
        QTest::newRow("blank cursor does not fall through")
            << page("{'next_msg_id': ' ', 'next_cursor': '9'}") << sorted << QVariant("16-5") << true;
        // The flag is obeyed even as text, and the cursor is still given. Callers must look at
        // hasMore and not at the cursor alone.
        QTest::newRow("has_more 0 with records and a cursor") << page("{'has_more': '0'}") << sorted
                                                              << QVariant("16-5") << false;
        // The flag also wins on an empty page, which leaves a caller with more to expect and no
        // cursor.
        QTest::newRow("hasMore true on an empty page")
            << parsed("{'list': [], 'hasMore': 'true'}") << QStringList{} << none << true;
        QTest::newRow("more as a number") << page("{'more': 0}") << sorted << QVariant("16-5") << false;
        // A flag that cannot be read is treated as missing, so the cursor decides.
        QTest::newRow("unreadable has_more") << page("{'has_more': 'maybe'}") << sorted << QVariant("16-5") << true;
        QTest::newRow("empty page") << parsed("{'list': []}") << QStringList{} << none << false;
        QTest::newRow("not a page") << parsed("'x'") << QStringList{} << none << false;
        // One missing identifier makes the order uncertain, so nothing is sorted. The cursor is
        // still the oldest of those present, 16-5.
        QTest::newRow("one record without an identifier keeps the service's order")
            << parsed("[{'id': '17-10', 'msg': 'a'}, {'msg': 'b'}, {'id': '16-5', 'msg': 'c'}]")
            << QStringList{"17-10", "", "16-5"} << QVariant("16-5") << true;
        // Nothing to continue from, so the page counts as the last one in spite of its records.
        QTest::newRow("no identifier at all")
            << parsed("[{'msg': 'a'}, {'msg': 'b'}]") << QStringList{"", ""} << none << false;
    }

    void pageCursor()
    {
        QFETCH(Json, data);
        QFETCH(QStringList, ids);
        QFETCH(QVariant, nextCursor);
        QFETCH(bool, hasMore);
        const MessageRecordsPage page = MessageRecordsPage::fromData(data);
        // Records are compared first, since a derived cursor depends on them.
        QCOMPARE(idsOf(page.records()), ids);
        QCOMPARE(cursorValue(page.nextCursor()), nextCursor);
        QCOMPARE(page.hasMore(), hasMore);
    }

    void oldestId()
    {
        const auto records = [](const QStringList &ids) {
            QList<MessageRecord> list;
            for (const QString &id : ids) {
                MessageRecord::Fields fields;
                fields.id = id;
                // The running number gives each record a text of its own, even where identifiers
                // are empty or equal.
                fields.text = QString::number(list.size());
                list.append(MessageRecord(fields));
            }
            return list;
        };
        // The empty identifier is skipped instead of counting as the smallest, and the two very
        // long ones must compare as larger, not wrap around.
        QCOMPARE(oldestMessageId(records({"17-10", "", "99999999999999999999-1", "100000000000000000000-0"})),
                 std::optional<QString>("17-10"));
        // The two are equal in order, and the first one met is kept.
        QCOMPARE(oldestMessageId(records({"17-2", "17-02"})), std::optional<QString>("17-2"));
        // With no usable identifier there is no oldest, the same answer as for an empty list.
        QCOMPARE(oldestMessageId(records({"", ""})), std::nullopt);
        QCOMPARE(oldestMessageId({}), std::nullopt);
    }

    // Sending has a test of its own below, because its body is a form and not JSON.
    void requests_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("counts") << "getNotifyCounts" << QByteArray("GET") << "/v1/notify/count" << QByteArray()
                                << QByteArray();
        QTest::newRow("notifications") << "getNotifications" << QByteArray("GET") << "/v1/notify/get"
                                       << QByteArray("type=2&page=3") << QByteArray();
        QTest::newRow("site notices") << "getSiteNotifications" << QByteArray("GET") << "/v1/notify/site"
                                      << QByteArray("page=4&html=1") << QByteArray();
        QTest::newRow("conversations") << "getMessageConversations" << QByteArray("GET") << "/v1/message/list"
                                       << QByteArray("page=2") << QByteArray();
        // The first page of a conversation has no msg_id in its query, not an empty one.
        QTest::newRow("newest messages") << "getMessageRecord newest" << QByteArray("GET") << recordPath
                                         << QByteArray("uid=10004&html=1") << QByteArray();
        QTest::newRow("empty cursor sends none") << "getMessageRecord empty cursor" << QByteArray("GET") << recordPath
                                                 << QByteArray("uid=10004&html=1") << QByteArray();
        // The cursor goes between the other two parameters; the query is compared byte for byte,
        // so its place matters.
        QTest::newRow("older messages") << "getMessageRecord older" << QByteArray("GET") << recordPath
                                        << QByteArray("uid=10004&msg_id=1717000000000-2&html=1") << QByteArray();
        QTest::newRow("remove a conversation") << "removeMessageConversation" << QByteArray("POST")
                                               << "/v1/message/list_remove" << QByteArray()
                                               << QByteArray("{\"uid\":7}");
    }

    void requests()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        // The rows drop their results, so null data is enough to let the call finish.
        KelvuTest::api().enqueueReply(path, FakeReply::envelope(nullptr));
        KELVU_AWAIT(run(operation));
        const FakeRequest request = KelvuTest::api().lastRequest(path);
        QCOMPARE(request.method, method);
        QCOMPARE(request.rawQuery, query);
        QCOMPARE(request.body, body);
        // The token is sent bare, with no scheme word before it.
        QCOMPARE(request.header("authorization"), QByteArray("token-10001"));
    }

    // Follows replies through the repository to the typed result, one per operation. The details
    // of reading are left to the tables above.
    void replies()
    {
        FakeService &api = KelvuTest::api();
        api.enqueueReply(QStringLiteral("/v1/notify/count"), FakeReply::envelope(parsed("{'like': '3'}")));
        const NotifyCounts counts = KELVU_AWAIT(m_repository.getNotifyCounts());
        QCOMPARE(counts.like(), 3);
        QCOMPARE(counts.message(), 0);

        api.enqueueReply(QStringLiteral("/v1/notify/get"),
                         FakeReply::envelope(parsed("{'list': [{'sender_user_id': 4}, {'sender_user_id': 5}]}")));
        QCOMPARE(KELVU_AWAIT(m_repository.getNotifications(1, 1)).size(), 2);
        // A site notice comes as a bare list, and its title serves as the body.
        api.enqueueReply(QStringLiteral("/v1/notify/site"), FakeReply::envelope(parsed("[{'title': '公告'}]")));
        QCOMPARE(KELVU_AWAIT(m_repository.getSiteNotifications(1)).first().body(), QStringLiteral("公告"));

        api.enqueueReply(QStringLiteral("/v1/message/list"),
                         FakeReply::envelope(parsed("{'list': [{'user': {'id': 3}}, {'user': {}}]}")));
        // One of the two conversations has no member and is dropped.
        QCOMPARE(KELVU_AWAIT(m_repository.getMessageConversations(1)).size(), 1);

        api.enqueueReply(recordPath, FakeReply::envelope(parsed("{'list': [{'id': '2', 'msg': 'b'}, {'id': '1', 'msg':"
                                                                " 'a'}], 'has_more': false}")));
        // The reply lists the newer message first, so the repository's result must already be
        // sorted. The explicit false wins over the cursor that the records would give.
        const MessageRecordsPage page = KELVU_AWAIT(m_repository.getMessageRecord(3));
        QCOMPARE(idsOf(page.records()), (QStringList{"1", "2"}));
        QVERIFY(!page.hasMore());

        api.enqueueReply(QStringLiteral("/v1/message/list_remove"),
                         FakeReply::envelope(nullptr, 1, QStringLiteral("删除成功")));
        // There is no data to read here; the result is the service's own message.
        QCOMPARE(KELVU_AWAIT(m_repository.removeMessageConversation(7)).message, QStringLiteral("删除成功"));
    }

    void sendFormBody()
    {
        const QString path = QStringLiteral("/v1/message/send");
        KelvuTest::api().enqueueReply(path, FakeReply::envelope(nullptr));
        // The line break after the sticker starts a new text run, which is sent as two inserts:
        // one with only the line end and one with "bye\n".
        const CommentSpans spans = commentSpansFromText(QStringLiteral("Hi [@12:小林] look [ac-3]\nbye"));
        // Both kinds of path are sent exactly as given; the relative one is not resolved on
        // sending.
        const QStringList images{"https://img.example.test/a.png", "/uploads/b.jpg"};
        // The images are added to the same document after the text, followed by a closing line
        // end. The form has no separate field for them.
        KELVU_AWAIT(m_repository.sendMessage(10002, spans, images));

        const FakeRequest request = KelvuTest::api().lastRequest(path);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.rawQuery, QByteArray());
        // The body below follows from this type: a blank is written as +, and the backslash of
        // JSON's \n as %5C, so "Hi \n" becomes Hi+%5Cn. Other characters are escaped as their
        // UTF-8 bytes.
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
        // {"ops":[{"insert":"Hi \n"},{"insert":{"mention":{"id":"12","value":"小林"}}},{"insert":" look \n"},
        //  {"insert":{"sticker":"ac-3"}},{"insert":"\n"},{"insert":"bye\n"},
        //  {"insert":{"image":"https://img.example.test/a.png"}},{"insert":{"image":"/uploads/b.jpg"}},
        //  {"insert":"\n"}]}
        QCOMPARE(request.body,
                 QByteArray("to_uid=10002&msg=%7B%22ops%22%3A%5B%7B%22insert%22%3A%22Hi+%5Cn%22%7D%2C%7B%22insert%22"
                            "%3A%7B%22mention%22%3A%7B%22id%22%3A%2212%22%2C%22value%22%3A%22%E5%B0%8F%E6%9E%97%22%7D"
                            "%7D%7D%2C%7B%22insert%22%3A%22+look+%5Cn%22%7D%2C%7B%22insert%22%3A%7B%22sticker%22%3A%22"
                            "ac-3%22%7D%7D%2C%7B%22insert%22%3A%22%5Cn%22%7D%2C%7B%22insert%22%3A%22bye%5Cn%22%7D%2C"
                            "%7B%22insert%22%3A%7B%22image%22%3A%22https%3A%2F%2Fimg.example.test%2Fa.png%22%7D%7D%2C"
                            "%7B%22insert%22%3A%7B%22image%22%3A%22%2Fuploads%2Fb.jpg%22%7D%7D%2C%7B%22insert%22%3A%22"
                            "%5Cn%22%7D%5D%7D"));
    }

    // One row per repository operation in run(), with the cursor variants of the record call left
    // out as they share a path.
    void failuresReachTheCaller_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::newRow("counts") << "getNotifyCounts" << "/v1/notify/count";
        QTest::newRow("notifications") << "getNotifications" << "/v1/notify/get";
        QTest::newRow("site notices") << "getSiteNotifications" << "/v1/notify/site";
        QTest::newRow("conversations") << "getMessageConversations" << "/v1/message/list";
        QTest::newRow("messages") << "getMessageRecord newest" << recordPath;
        QTest::newRow("send") << "sendMessage" << "/v1/message/send";
        QTest::newRow("remove") << "removeMessageConversation" << "/v1/message/list_remove";
    }

    void failuresReachTheCaller()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        KelvuTest::api().enqueueReply(path, FakeReply::failure(403, QStringLiteral("对方已将你拉黑")));
        // Must be the service's own exception type, with text and code intact, since the text is
        // what tells the member why.
        const auto error = KELVU_AWAIT_FAILURE(KelvuApiException, run(operation));
        QCOMPARE(error.message(), QStringLiteral("对方已将你拉黑"));
        QCOMPARE(error.code(), std::optional<int>(403));
    }

    // The seeded service: notices of every kind and a conversation long enough to page through.
    void seededNotices()
    {
        installMessageRoutes(KelvuTest::api());
        // Kinds 1, 2 and 3 must each have notices, and every notice has to be fit to show: a
        // sender, a time and a body without leftover tags.
        for (const int kind : {1, 2, 3}) {
            const QList<NotifyItem> items = KELVU_AWAIT(m_repository.getNotifications(kind, 1));
            QVERIFY2(!items.isEmpty(), qPrintable(QString::number(kind)));
            for (const NotifyItem &item : items) {
                QVERIFY(item.senderId() != 0);
                QVERIFY(!item.body().isEmpty());
                QVERIFY(!item.body().contains(u'<'));
                QVERIFY(item.time());
            }
        }
        // The second page holds a single notice, so paging has an effect.
        QCOMPARE(KELVU_AWAIT(m_repository.getNotifications(1, 2)).size(), 1);
        const QList<NotifyItem> site = KELVU_AWAIT(m_repository.getSiteNotifications(1));
        QVERIFY(!site.isEmpty());
        QVERIFY(!site.first().body().contains(u'<'));
        const NotifyCounts counts = KELVU_AWAIT(m_repository.getNotifyCounts());
        QVERIFY(counts.like() > 0);
        // Three unread messages before any conversation is opened; seededConversation() sees this
        // fall.
        QCOMPARE(counts.message(), 3);

        // Signed out, even the counts are refused with 401. init() sets the token again for the
        // next test.
        m_client.setAccessToken({});
        QCOMPARE(KELVU_AWAIT_FAILURE(KelvuApiException, m_repository.getNotifyCounts()).code(),
                 std::optional<int>(401));
    }

    void seededConversation()
    {
        installMessageRoutes(KelvuTest::api());
        const QList<MessageConversation> conversations = KELVU_AWAIT(m_repository.getMessageConversations(1));
        QCOMPARE(conversations.size(), 4);
        // The first entry's last message is an image without text, so its line shows the fixed
        // word.
        QCOMPARE(conversations.first().userId(), 10005);
        QCOMPARE(conversations.first().lastMessage(), QStringLiteral("[图片]"));

        QStringList ids;
        std::optional<QString> cursor;
        int pages = 0;
        // Pages backwards through the conversation. The first round has no cursor yet and sends an
        // empty one, which asks for the newest page.
        do {
            const MessageRecordsPage page =
                KELVU_AWAIT(m_repository.getMessageRecord(10004, cursor.value_or(QString())));
            QVERIFY(!page.records().isEmpty());
            // Each page is older than the ones before, so it goes in front and the list stays
            // oldest first.
            ids = idsOf(page.records()) + ids;
            cursor = page.nextCursor();
            ++pages;
            // Leaves on the flag and not on the cursor, which may still be set on the last page.
            // The limit of 10 keeps a wrong flag from looping forever.
            if (!page.hasMore())
                break;
        } while (pages < 10);
        QCOMPARE(pages, 3);
        QCOMPARE(ids.size(), 25);
        // As a set the count is still 25, so no message came on two pages.
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 25);
        // Strictly increasing across the whole list, including the seams between pages.
        for (qsizetype i = 1; i < ids.size(); ++i)
            QVERIFY(compareMessageIds(ids[i - 1], ids[i]) < 0);
        // Reading the newest page cleared the conversation's unread count.
        QCOMPARE(KELVU_AWAIT(m_repository.getNotifyCounts()).message(), 1);
    }

    void seededSendAndRemove()
    {
        installMessageRoutes(KelvuTest::api());
        const CommentSpans spans = commentSpansFromText(QStringLiteral("好的，谢谢 [ac-2]"));
        // The image is given as a relative path, to be followed through sending and reading back.
        KELVU_AWAIT(m_repository.sendMessage(10005, spans, {QStringLiteral("/uploads/reply.jpg")}));
        const MessageRecordsPage page = KELVU_AWAIT(m_repository.getMessageRecord(10005));
        // Records run oldest first, so the message just sent is the last.
        const MessageRecord sent = page.records().last();
        // The sender is the signed-in member, while 10005 in the calls names the other side.
        QCOMPARE(sent.uid(), 10001);
        // Every text run was sent as lines, so it comes back with its line end.
        QCOMPARE(sent.spans(), (CommentSpans{CommentSpan::plain(QStringLiteral("好的，谢谢 \n")),
                                            CommentSpan::sticker(QStringLiteral("ac-2"))}));
        // Sent as it was, the path comes back as a full address on the service.
        QCOMPARE(sent.images(), QStringList{cdn("/uploads/reply.jpg")});
        // 10001 is the sender's own number, and the service refuses a message to oneself.
        QCOMPARE(KELVU_AWAIT_FAILURE(KelvuApiException, m_repository.sendMessage(10001, spans, {})).message(),
                 QStringLiteral("不能给自己发私信"));

        // Removal is checked through the list, where the member may no longer appear.
        KELVU_AWAIT(m_repository.removeMessageConversation(10002));
        for (const MessageConversation &conversation : KELVU_AWAIT(m_repository.getMessageConversations(1)))
            QVERIFY(conversation.userId() != 10002);
    }
};

KELVU_TEST_MAIN(TestMessages)
#include "tst_messages.moc"
