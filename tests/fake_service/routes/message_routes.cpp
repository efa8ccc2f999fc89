/*
 * Answers the notice and private message calls from the messages.json seed. Installing turns the
 * seed's relative ages into clock times once and then registers handlers: the notices are a fixed
 * snapshot, while the conversations live in one MessageState that the count, list, record, send
 * and remove handlers share. Sending appends a message whose identifier the record call later
 * accepts as a paging cursor, and opening a record clears the unread figure that the count call
 * adds up. The notice and message calls answer 401 without an authorization header; the picture
 * routes do not look for one.
 */
#include "fake_service/fake_service.h"
#include "fake_service/routes/placeholder_image.h"
#include "features/home/records/message_records_page.h"
#include "features/home/rich_text/comment_delta.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <memory>

namespace {

// Page sizes are fixed here; no handler in this file reads a size from the request.
constexpr int noticePageSize = 5;
constexpr int conversationPageSize = 20;
constexpr int messagePageSize = 10;

FakeReply notSignedIn()
{
    return FakeReply::failure(401, QStringLiteral("请先登录"), 401);
}

// Any non-empty authorization header counts as signed in; its value is not compared with anything.
bool signedIn(const FakeRequest &request)
{
    return !request.header("authorization").isEmpty();
}

// toInt gives 0 for missing or non-numeric text, so those and negative pages become page 1.
// pageSlice depends on that, because page - 1 is converted to an unsigned type.
int pageOf(const FakeRequest &request)
{
    return std::max(1, request.queryValue(QStringLiteral("page")).toInt());
}

// Pages count from 1: page 2 of size 5 covers indexes 5 to 9. A page past the end gives an empty
// array, not an error.
Json pageSlice(const Json &items, int page, int size)
{
    Json slice = Json::array();
    for (size_t i = size_t(page - 1) * size; i < items.size() && i < size_t(page) * size; ++i)
        slice.push_back(items[i]);
    return slice;
}

// Seed items carry "minutes_ago"; the notices show times relative to the start of the demo.
Json withCreatedAt(Json item, const QDateTime &now)
{
    // An item without the key counts as happening now. With now at 12:00:00, 90 minutes gives
    // 10:30:00.
    const qint64 minutes = item.value("minutes_ago", 0);
    item.erase("minutes_ago");
    item["created_at"] = JsonText::toStd(now.addSecs(-minutes * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return item;
}

// One private conversation, identified by the id inside user, which is the other member and not
// the demo member.
struct Conversation
{
    Json user;
    qint64 unread = 0;
    // The order matters: conversationRow takes the last element as the newest, and the record call
    // reads backwards from the end.
    QList<Json> messages; // oldest first, as the service stores them
};

// Held by a shared pointer that each message handler captures, so changes made by one request are
// seen by the next.
struct MessageState
{
    qint64 selfUid = 0;
    QList<Conversation> conversations;
    // A missing key starts at 0, so the first identifier of a millisecond ends in -0 and the
    // second in -1.
    QHash<qint64, int> sequences; // identifiers handed out per millisecond

    // Stream-style identifiers: the millisecond time and a counter within it.
    QString nextId(qint64 msecs) { return QStringLiteral("%1-%2").arg(msecs).arg(sequences[msecs]++); }

    // Returns nullptr when there is no conversation with uid. The pointer leads into the list, so
    // it must not be kept across an append or a removal.
    Conversation *find(qint64 uid)
    {
        for (Conversation &conversation : conversations) {
            if (conversation.user.value("id", qint64(0)) == uid)
                return &conversation;
        }
        return nullptr;
    }
};

Json messageObject(const QString &id, qint64 uid, const QString &quill, const Json &images, qint64 msecs)
{
    Json data = Json::object();
    data["message"] = JsonText::toStd(quill);
    // Whole seconds: 1700000000123 is stored as 1700000000. The milliseconds survive only in the
    // identifier, which is why paging compares identifiers and not times.
    data["time"] = msecs / 1000;
    // The images key is left out altogether for a message without pictures.
    if (!images.empty())
        data["images"] = images;
    Json message = Json::object();
    message["id"] = JsonText::toStd(id);
    message["uid"] = uid;
    message["data"] = data;
    return message;
}

qint64 messageTime(const Json &message)
{
    return message.at("data").value("time", qint64(0));
}

// A conversation without messages gets neither last_msg nor updated_at.
Json conversationRow(const Conversation &conversation)
{
    Json row = Json::object();
    row["user"] = conversation.user;
    row["no_read"] = conversation.unread;
    if (!conversation.messages.isEmpty()) {
        const Json &last = conversation.messages.last();
        row["last_msg"] = last;
        row["updated_at"] = messageTime(last);
    }
    return row;
}

// Times are worked out once against now, so a notice keeps its created_at however long the service
// runs.
void installNotices(FakeService &api, const Json &seed, const QDateTime &now)
{
    auto byKind = std::make_shared<QHash<QString, Json>>();
    for (const auto &[kind, items] : seed.at("notifications").items()) {
        Json list = Json::array();
        for (const Json &item : items)
            list.push_back(withCreatedAt(item, now));
        byKind->insert(JsonText::toQString(kind), list);
    }
    Json site = Json::array();
    for (const Json &item : seed.at("site_notifications"))
        site.push_back(withCreatedAt(item, now));

    api.route("GET", QStringLiteral("/v1/notify/get"), [byKind](const FakeRequest &request) {
        if (!signedIn(request))
            return notSignedIn();
        // An unknown or missing type gives an empty list with a total of 0, not a failure.
        const Json items = byKind->value(request.queryValue(QStringLiteral("type")), Json::array());
        Json data = Json::object();
        data["list"] = pageSlice(items, pageOf(request), noticePageSize);
        // Counts the whole kind, not just the page. The site call below returns the bare page
        // array and no total.
        data["total"] = items.size();
        return FakeReply::envelope(data);
    });
    api.route("GET", QStringLiteral("/v1/notify/site"), [site](const FakeRequest &request) {
        if (!signedIn(request))
            return notSignedIn();
        return FakeReply::envelope(pageSlice(site, pageOf(request), noticePageSize));
    });
}

} // namespace

// Notices of every kind and private conversations of the demo member, one of them long enough to page
// through; sending appends to the conversation and removing takes it off the list.
void installMessageRoutes(FakeService &api)
{
    const Json seed = loadSeed(QStringLiteral("messages.json"));
    // One instant serves as the base for all ages, so the seed's items keep their distances from
    // each other.
    const QDateTime now = QDateTime::currentDateTime();
    installNotices(api, seed, now);

    auto state = std::make_shared<MessageState>();
    state->selfUid = seed.at("self_uid").get<qint64>();
    for (const Json &item : seed.at("conversations")) {
        Conversation conversation;
        conversation.user = item["user"];
        conversation.unread = item.value("no_read", qint64(0));
        const qint64 peer = conversation.user["id"].get<qint64>();
        for (const Json &message : item["messages"]) {
            // Minutes to milliseconds: 5 minutes ago is 300000 ms before now.
            const qint64 msecs = now.toMSecsSinceEpoch() - message["minutes_ago"].get<qint64>() * 60'000;
            const QString text = JsonText::toQString(message["text"].get<std::string>());
            // Any sender other than "self" is taken to be the other member of the conversation.
            const qint64 uid = message["from"] == "self" ? state->selfUid : peer;
            // Seed text is converted to Quill JSON here, whereas the send call stores its msg
            // field as it arrives. Messages are appended in seed order, so the seed has to list
            // them oldest first.
            conversation.messages.append(messageObject(state->nextId(msecs), uid,
                                                       buildQuillJson(commentSpansFromText(text)),
                                                       message.value("images", Json::array()), msecs));
        }
        state->conversations.append(conversation);
    }

    const Json counts = seed.at("counts");
    // New likes and comments arrive now and then, so the demo's badges and notices have rises to show.
    api.route("GET", QStringLiteral("/v1/notify/count"), [state, counts, now](const FakeRequest &request) {
        if (!signedIn(request))
            return notSignedIn();
        // Whole minutes since installation. The integer divisions below make steps: after 11
        // minutes likes have risen by 5 and comments by 2.
        const qint64 minutes = now.secsTo(QDateTime::currentDateTime()) / 60;
        Json data = counts;
        data["like"] = data.value("like", qint64(0)) + minutes / 2;
        data["comment"] = data.value("comment", qint64(0)) + minutes / 5;
        // Summed from the live conversations, so it falls when one is opened or removed, and it
        // replaces any message figure in the seed.
        qint64 unread = 0;
        for (const Conversation &conversation : state->conversations)
            unread += conversation.unread;
        data["message"] = unread;
        return FakeReply::envelope(data);
    });

    api.route("GET", QStringLiteral("/v1/message/list"), [state](const FakeRequest &request) {
        if (!signedIn(request))
            return notSignedIn();
        // Sorts a copy, newest last message first, and leaves the stored order alone.
        // Conversations without messages count as time 0 and go last; equal times keep their
        // stored order.
        QList<Conversation> ordered = state->conversations;
        std::stable_sort(ordered.begin(), ordered.end(), [](const Conversation &a, const Conversation &b) {
            const qint64 timeA = a.messages.isEmpty() ? 0 : messageTime(a.messages.last());
            const qint64 timeB = b.messages.isEmpty() ? 0 : messageTime(b.messages.last());
            return timeA > timeB;
        });
        Json rows = Json::array();
        for (const Conversation &conversation : ordered)
            rows.push_back(conversationRow(conversation));
        Json data = Json::object();
        data["list"] = pageSlice(rows, pageOf(request), conversationPageSize);
        return FakeReply::envelope(data);
    });

    // Newest page first, newest message first within it; a msg_id asks for the messages before it.
    api.route("GET", QStringLiteral("/v1/message/record"), [state](const FakeRequest &request) {
        if (!signedIn(request))
            return notSignedIn();
        // An unknown or unreadable uid is not refused: without a conversation the reply is an
        // empty list with has_more false.
        Conversation *conversation = state->find(request.queryValue(QStringLiteral("uid")).toLongLong());
        const QString before = request.queryValue(QStringLiteral("msg_id"));
        QList<Json> older;
        if (conversation) {
            for (const Json &message : conversation->messages) {
                const QString id = JsonText::toQString(message.at("id").get<std::string>());
                // Strictly older, so the message used as the cursor does not appear again on the
                // next page.
                if (before.isEmpty() || compareMessageIds(id, before) < 0)
                    older.append(message);
            }
            // Only the first page, asked for without msg_id, marks the conversation as read.
            if (before.isEmpty())
                conversation->unread = 0;
        }
        Json list = Json::array();
        // Walks back from the newest: with 23 messages left it sends indexes 22 down to 13.
        for (qsizetype i = older.size() - 1; i >= 0 && i >= older.size() - messagePageSize; --i)
            list.push_back(older[i]);
        Json data = Json::object();
        data["list"] = list;
        // Exactly 10 messages left means that this page is the last one.
        data["has_more"] = older.size() > messagePageSize;
        return FakeReply::envelope(data);
    });

    api.route("POST", QStringLiteral("/v1/message/send"), [state](const FakeRequest &request) {
        if (!signedIn(request))
            return notSignedIn();
        QString toUid;
        QString quill;
        // If a field is sent twice, the later value wins.
        for (const auto &[key, value] : request.formFields()) {
            if (key == u"to_uid")
                toUid = value;
            else if (key == u"msg")
                quill = value;
        }
        bool ok = false;
        const qint64 peer = toUid.toLongLong(&ok);
        if (!ok || peer <= 0)
            return FakeReply::failure(0, QStringLiteral("收信人不存在"));
        if (peer == state->selfUid)
            return FakeReply::failure(0, QStringLiteral("不能给自己发私信"));
        if (quill.trimmed().isEmpty())
            return FakeReply::failure(0, QStringLiteral("消息内容不能为空"));
        Conversation *conversation = state->find(peer);
        // Writing to a new peer opens a conversation whose user holds just the id, with no name or
        // avatar. The pointer is taken after the append, since growing the list may move its
        // elements.
        if (!conversation) {
            Conversation fresh;
            fresh.user = Json::object();
            fresh.user["id"] = peer;
            state->conversations.append(fresh);
            conversation = &state->conversations.last();
        }
        // The same instant feeds the identifier and the message time, so the two agree.
        const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
        conversation->messages.append(
            messageObject(state->nextId(msecs), state->selfUid, quill, Json::array(), msecs));
        return FakeReply::envelope(nullptr, 1, QStringLiteral("发送成功"));
    });

    // The pictures and avatars the seeded conversations and notices name.
    api.route("GET", QStringLiteral("/uploads/message/*"), [](const FakeRequest &request) {
        return FakeReply::raw(placeholderPng(request.path, 240, 240), 200, "image/png");
    });
    api.route("GET", QStringLiteral("/avatar/*"), [](const FakeRequest &request) {
        return FakeReply::raw(placeholderPng(request.path, 96, 96, true), 200, "image/png");
    });

    api.route("POST", QStringLiteral("/v1/message/list_remove"), [state](const FakeRequest &request) {
        if (!signedIn(request))
            return notSignedIn();
        // A body that is missing or not JSON becomes an empty object and is refused by the uid
        // check below.
        const Json body = request.jsonBody().value_or(Json::object());
        const auto uidValue = body.find("uid");
        if (uidValue == body.end() || !uidValue->is_number_integer())
            return FakeReply::failure(0, QStringLiteral("参数错误"));
        const qint64 uid = uidValue->get<qint64>();
        // The messages go with the conversation, and a uid that is not listed still succeeds. A
        // later send to that member starts an empty conversation.
        state->conversations.removeIf([uid](const Conversation &c) { return c.user.value("id", qint64(0)) == uid; });
        return FakeReply::envelope(nullptr, 1, QStringLiteral("删除成功"));
    });
}
