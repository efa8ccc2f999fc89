/*
 * Builds canned service replies for the message tests and stands in for page navigation. The row
 * builders produce plain JSON, which the list builders wrap in the reply envelope; a test hands
 * the result to the fake service under one of the paths here. Navigation works separately: while
 * it lives, the shared navigator pushes onto its recording stack, and a test reads back which
 * pages were opened.
 */
#pragma once

#include "app/controller/controller_fixture.h"
#include "app/shell/notice_host.h"
#include "core/navigation/navigator.h"
#include "core/navigation/page_registry.h"
#include "core/navigation/route_observer.h"
#include "support/fakes/recording_page_stack.h"


namespace MessageTest {

inline const QString countsPath = QStringLiteral("/v1/notify/count");
inline const QString conversationsPath = QStringLiteral("/v1/message/list");
inline const QString recordsPath = QStringLiteral("/v1/message/record");
inline const QString sendPath = QStringLiteral("/v1/message/send");
inline const QString removePath = QStringLiteral("/v1/message/list_remove");
inline const QString noticesPath = QStringLiteral("/v1/notify/get");
inline const QString siteNoticesPath = QStringLiteral("/v1/notify/site");

// The app's navigator over a recording stack, with stubs for the pages the message pages open; the test
// pops them as their user would.
struct Navigation
{
    Navigator &navigator = *Navigator::instance();
    RecordingPageStack stack;

    Navigation()
    {
        PageRegistry &registry = PageRegistry::app();
        for (const char *name : {"MessageDetailPage", "VideoDetailPage", "ArticleDetailPage", "FeedDetailPage",
                                 "UserProfilePage", "ImagePreviewPage"})
            registry.registerStub(QString::fromLatin1(name), QString::fromLatin1(name));
        navigator.attach(&stack, &stack.root);
    }
    // The body runs before the members are destroyed, so the navigator lets go of the stack while
    // it still exists.
    ~Navigation() { navigator.detach(&stack); }

    // The names of the pages pushed, in order.
    QStringList pushed() const
    {
        QStringList names;
        for (const RecordingPageStack::Push &push : stack.pushes)
            names.append(push.properties.value(QStringLiteral("pageName")).toString());
        // One entry per push, so a page opened twice appears twice; a push without pageName gives
        // an empty string.
        return names;
    }
};

inline FakeReply counts(int message, int like = 0)
{
    return FakeReply::envelope(Json{{"like", like}, {"comment", 0}, {"mention", 0}, {"system", 0}, {"message", message}});
}

inline Json conversation(qint64 uid, const QString &name = QString())
{
    Json user = Json::object();
    user["id"] = uid;
    // Without a name the uid supplies one: uid 7 becomes "会员7".
    user["name"] = JsonText::toStd(name.isEmpty() ? QStringLiteral("会员%1").arg(uid) : name);
    Json row = Json::object();
    row["user"] = user;
    row["no_read"] = 0;
    return row;
}

inline FakeReply conversations(const QList<qint64> &uids)
{
    // Starting from an array keeps the list as [] when there are no uids.
    Json list = Json::array();
    for (qint64 uid : uids)
        list.push_back(conversation(uid));
    return FakeReply::envelope(Json{{"list", list}});
}

// A message of the member uid; its text as the service stores it, a one-line Quill delta.
inline Json message(const QString &id, qint64 uid, const QString &text, const QStringList &images = {})
{
    Json data = Json::object();
    // The text goes into the delta verbatim, so it must already be valid inside a JSON string.
    // "hi" gives {"ops":[{"insert":"hi\n"}]}, while empty text stays an empty string, with no
    // delta around it.
    data["message"] = JsonText::toStd(text.isEmpty() ? QString() : QStringLiteral("{\"ops\":[{\"insert\":\"%1\\n\"}]}").arg(text));
    // Every message carries the same time, so it cannot tell two of them apart or order them.
    data["time"] = 1714975200;
    if (!images.isEmpty()) {
        Json list = Json::array();
        for (const QString &image : images)
            list.push_back(JsonText::toStd(image));
        data["images"] = list;
    }
    Json message = Json::object();
    // An empty id leaves the key out altogether, as an empty image list does with "images".
    if (!id.isEmpty())
        message["id"] = JsonText::toStd(id);
    message["uid"] = uid;
    message["data"] = data;
    return message;
}

inline FakeReply records(const QList<Json> &messages, std::optional<QString> cursor, bool hasMore)
{
    Json list = Json::array();
    for (const Json &m : messages)
        list.push_back(m);
    Json data = Json::object();
    data["list"] = list;
    data["has_more"] = hasMore;
    // The key is present even without a cursor, as an empty string; has_more is set independently
    // of it.
    data["next_cursor"] = cursor ? JsonText::toStd(*cursor) : std::string();
    return FakeReply::envelope(data);
}

inline QStringList notices()
{
    return NoticeHost::instance()->history();
}

} // namespace MessageTest
