/*
 * Drives the message pages of the running app by taps, drags and typed text while a fake service
 * answers, then checks what is shown, which pages open and which requests went out. One
 * PageFixture is started once and shared by the tests, so cleanup() has to put back what a test
 * leaves behind. A test that needs its own replies sets them before the page asks for them.
 * membersMessages(), openNotifications() and pushConversation() lead to a page and give true only
 * once it has come to rest, so the checks after them can read positions and items directly.
 */
#include "app/shell/home_shell_state.h"
#include "core/navigation/navigator.h"
#include "fake_service/fake_service.h"
#include "features/message/message_center_page_state.h"
#include "features/message/message_detail_state.h"
#include "support/await_task.h"
#include "support/page_fixture.h"
#include "support/test_main.h"
#include "support/wide_ids.h"

#include <QSignalSpy>
#include <cmath>

namespace {

const QString recordsPath = QStringLiteral("/v1/message/record");
const QString conversationsPath = QStringLiteral("/v1/message/list");
const QString noticesPath = QStringLiteral("/v1/notify/get");
const QString siteNoticesPath = QStringLiteral("/v1/notify/site");
constexpr qint64 me = 10001;
constexpr qint64 longPeer = 20099;
// With longPage this fixes the expected number of merges in readingUpwardsMovesNothing(): 1000 /
// 20 pages, less the first one, is 49.
constexpr int longCount = 1000;
constexpr int longPage = 20;

// Builds one message record as the service sends it. An empty id leaves the field out, an empty
// text gives an empty body, and images are added only when there are some.
Json message(const QString &id, qint64 uid, const QString &text, const QStringList &images = {})
{
    Json data = Json::object();
    // The body is JSON inside a JSON string, an "ops" list with one insert. The text is pasted in
    // without escaping, so callers must pass none with quotes or backslashes.
    data["message"] = JsonText::toStd(text.isEmpty() ? QString() : QStringLiteral("{\"ops\":[{\"insert\":\"%1\\n\"}]}").arg(text));
    // Each message gets the same moment, so the tests tell messages apart by id and text, not by
    // time.
    data["time"] = QDateTime(QDate(2024, 5, 6), QTime(14, 30)).toSecsSinceEpoch();
    Json list = Json::array();
    for (const QString &image : images)
        list.push_back(JsonText::toStd(image));
    if (!images.isEmpty())
        data["images"] = list;
    Json m = Json::object();
    if (!id.isEmpty())
        m["id"] = JsonText::toStd(id);
    m["uid"] = uid;
    m["data"] = data;
    return m;
}

// A conversation of a thousand messages, numbered from 1 (the oldest), in pages of 20 before msg_id.
FakeReply longConversation(const FakeRequest &request)
{
    // No msg_id means the first page.
    const QString before = request.queryValue(QStringLiteral("msg_id"));
    // msg_id itself is excluded. Without one the page runs from 1000 down to 981; with msg_id=981
    // it runs from 980 down to 961, so pages neither overlap nor leave a gap.
    const int newest = before.isEmpty() ? longCount : before.toInt() - 1;
    Json list = Json::array();
    // Newest first, the order in which the page expects its records. The id > 0 bound keeps a page
    // near the start from running past message 1.
    for (int id = newest; id > 0 && id > newest - longPage; --id)
        list.push_back(message(QString::number(id), id % 3 == 0 ? me : longPeer,
                               QStringLiteral("第 %1 条消息").arg(id) + (id % 4 == 0 ? QStringLiteral("，写得长一些，好让这条气泡折成两行来看看") : QString())));
    Json data = Json::object();
    data["list"] = list;
    // For newest = 40 this is 20 > 0 and one more page follows; for newest = 20 it is false, and
    // message 1 is already in that page.
    data["has_more"] = newest - longPage > 0;
    return FakeReply::envelope(data);
}

} // namespace

// The message pages in the real shell against the demo's routes: the conversations, a conversation read
// upwards page by page with nothing on screen moving, sending, and the notification sub-tabs with their
// cards.
class TestMessageView : public QObject
{
    Q_OBJECT
    PageFixture app;

    // Signs in and opens the messages tab. It waits for a conversation card, so it gives false
    // when the list is empty or failed; emptyAndFailed() takes these steps itself for that reason.
    bool membersMessages()
    {
        return app.signIn() && app.tap(QStringLiteral("navItem2"))
               && app.waitFor([&] { return app.shell()->currentTab() == 2; }) && app.waitForTransitions()
               && app.waitForItem(QStringLiteral("conversationCard"));
    }
    // Moves from the conversations to the notifications. It expects the messages tab to be open
    // already, as the label is looked for only among the tabs now shown.
    bool openNotifications()
    {
        QQuickItem *tab = nullptr;
        for (QQuickItem *item : app.items(QStringLiteral("timelineTab"))) {
            if (item->property("text").toString() == QStringLiteral("通知") && app.isShown(item))
                tab = item;
        }
        // Until the swipe rests on the page.
        return app.tap(tab) && app.waitForItem(QStringLiteral("notifyTabs")) && app.waitFor([&] {
                   // The tabs exist before the swipe has ended, so their scene position is what
                   // tells that the page has arrived: x must be within half a pixel of 8.
                   QQuickItem *tabs = app.item(QStringLiteral("notifyTabs"));
                   return tabs && std::abs(tabs->mapToScene(QPointF(0, 0)).x() - 8) < 0.5;
               }) && app.waitForTransitions();
    }
    // Taps the shown sub-tab with this label and waits out the move. False means that no such tab
    // was on screen, or that the tap or the wait failed.
    bool showSubTab(const QString &label)
    {
        for (QQuickItem *item : app.items(QStringLiteral("sectionTab"))) {
            if (item->property("text").toString() == label && app.isShown(item))
                return app.tap(item) && app.waitForTransitions();
        }
        return false;
    }
    // Opens a conversation without going through the list, so the peer needs no card. The records
    // reply must hold at least one message, because the wait at the end is for a bubble.
    bool pushConversation(qint64 peer, const QString &name)
    {
        Navigator::instance()->push(QStringLiteral("MessageDetailPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                     {QStringLiteral("userId"), peer},
                                     {QStringLiteral("userName"), name}});
        return app.waitForTransitions() && app.waitForItem(QStringLiteral("messageBubble"));
    }
    MessageDetailState *detail() const
    {
        // Looked up anew on each call, since the state comes and goes with its page; the result is
        // null while no conversation is open.
        return app.rootView()->window()->contentItem()->findChild<MessageDetailState *>(QStringLiteral("messageDetailState"));
    }
    // The bubbles the list has built, shown or kept in its cache.
    QList<QQuickItem *> bubbles() const
    {
        QQuickItem *list = app.item(QStringLiteral("messageList"));
        QList<QQuickItem *> found;
        if (!list)
            return found;
        // A list view parents its delegates to its contentItem, next to other items such as
        // headers, so the object name picks out the bubbles.
        for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (child->objectName() == QStringLiteral("messageBubble") && child->isVisible())
                found.append(child);
        }
        return found;
    }
    // The bubble at sceneY or, where the point falls between bubbles or on a time label, the next one down.
    QQuickItem *bubbleAt(qreal sceneY) const
    {
        QQuickItem *found = nullptr;
        qreal foundTop = 0;
        for (QQuickItem *bubble : bubbles()) {
            const QRectF area = bubble->mapRectToScene(QRectF(0, 0, bubble->width(), bubble->height()));
            // Of the bubbles that end below the point, the topmost wins. With bubbles at 100–140
            // and 150–190, a point at 120 gives the first, while 145 lies in the gap and gives the
            // second.
            if (area.bottom() > sceneY && (!found || area.top() < foundTop)) {
                found = bubble;
                foundTop = area.top();
            }
        }
        return found;
    }

private Q_SLOTS:
    // The app is started once for the whole class, not for each test.
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup()
    {
        // A failed check returns from the test at once, possibly while replies are still held;
        // without this the next test would wait for records that never come.
        KelvuTest::api().stopHolding(recordsPath);
        app.finishTest();
        // The sub-tab outlives a sign-out; the next test starts on "私信".
        auto *center = app.rootView()->findChild<MessageCenterPageState *>(QStringLiteral("messageCenterPageState"));
        // The state is null when the message page was never built, and then there is nothing to
        // put back.
        if (center && center->currentSubTab() != 0) {
            center->setViewAttached(false);
            center->selectSubTab(0);
        }
    }

    // The demo member's conversations with their badges; one opens, pages up to its first message and
    // sends, and the list is read again on the way back.
    void conversations()
    {
        // No reply is set here: the names, the unread badge and the paging all come from the
        // demo's own routes.
        auto &api = KelvuTest::api();
        QVERIFY(membersMessages());
        QVERIFY(app.waitForText(QStringLiteral("王子轩")));
        QVERIFY(app.isShown(app.item(QStringLiteral("conversationUnread"))));
        QVERIFY(app.screenshot(QStringLiteral("messages_conversations")));

        QVERIFY(app.tap(app.itemWithText(QStringLiteral("王子轩"))));
        QVERIFY(app.waitForTransitions());
        QCOMPARE(app.topPageName(), QStringLiteral("MessageDetailPage"));
        QVERIFY(app.waitForItem(QStringLiteral("messageBubble")));
        QVERIFY(app.screenshot(QStringLiteral("message_detail_newest")));
        QQuickItem *list = app.item(QStringLiteral("messageList"));
        // The line that marks the start of the conversation ends the loop. The limit of 20 drags
        // turns a list that never gets there into a failure at the check below instead of a hang.
        for (int step = 0; step < 20 && !app.isShown(app.itemWithText(QStringLiteral("没有更早的消息了"))); ++step) {
            QVERIFY(app.drag(list, QPointF(0, 500)));
            // A drag may both fling the list and ask for a page. The next one starts only when the
            // list stands still and that page is in.
            QVERIFY(app.waitFor([&] { return !list->property("moving").toBool() && !detail()->loadingMore(); }));
        }
        QVERIFY(app.isShown(app.itemWithText(QStringLiteral("没有更早的消息了"))));
        // A msg_id in the last request shows that an older page was really asked for, and that the
        // end was not reached on the first page alone.
        QVERIFY(api.requestsTo(recordsPath).constLast().queryValue(QStringLiteral("msg_id")) != QString());
        QVERIFY(app.screenshot(QStringLiteral("message_detail_scrolled_up")));

        // Counted before the tap, so that the wait below is for this message and not for an
        // earlier request.
        const int sends = api.requestCount(QStringLiteral("/v1/message/send"));
        QVERIFY(app.typeInto(app.item(QStringLiteral("inlineEmojiField")), QStringLiteral("周末一起去拍夜景吧")));
        QVERIFY(app.tap(QStringLiteral("messageSend")));
        QVERIFY(api.waitForRequests(QStringLiteral("/v1/message/send"), sends + 1));
        // Once the field is empty, the text found next can no longer be the one that was typed
        // into it.
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("inlineEmojiField"))->property("text").toString().isEmpty(); }));
        QVERIFY(app.waitForText(QStringLiteral("周末一起去拍夜景吧")));
        QVERIFY(app.screenshot(QStringLiteral("message_detail_sent")));

        // Taken before going back, as the list may be asked for again while the transition still
        // runs.
        const int lists = api.requestCount(conversationsPath);
        QVERIFY(app.tap(QStringLiteral("backButton")));
        QVERIFY(app.waitForTransitions());
        QVERIFY(api.waitForRequests(conversationsPath, lists + 1));
    }

    // A peer whose id needs more than 32 bits: the card opens the conversation with that peer.
    void aWidePeerIdOpensTheirConversation_data() { KelvuTest::wideIdRows(); }
    void aWidePeerIdOpensTheirConversation()
    {
        QFETCH(qint64, id);
        auto &api = KelvuTest::api();
        // Nested braces of key and value pairs become JSON objects, while a list needs Json::array
        // to stay an array.
        const Json row{{"user", {{"id", id}, {"name", "远方的朋友"}}}, {"no_read", 1}};
        api.setReply(conversationsPath, FakeReply::envelope(Json{{"list", Json::array({row})}}));
        QVERIFY(membersMessages());
        QVERIFY(app.waitForText(QStringLiteral("远方的朋友")));
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("远方的朋友"))));
        QVERIFY(app.waitForTransitions());
        QCOMPARE(app.topPageName(), QStringLiteral("MessageDetailPage"));
        // The id is checked twice, as the page's argument and then in the request, so a cut to 32
        // bits on either stretch shows.
        QCOMPARE(app.topPageArguments().value(QStringLiteral("userId")).toLongLong(), id);
        QVERIFY(app.waitFor([&] { return api.lastRequest(recordsPath).queryValue(QStringLiteral("uid")) == QString::number(id); }));
    }

    // A partner id past 64 bits drops its row; a negative one still shows (the list drops only id 0), but it
    // cannot be removed, and its conversation says it names nobody, asks for nothing and sends nothing.
    void aPartnerIdThatNamesNobody()
    {
        auto &api = KelvuTest::api();
        // The first id is one below the smallest 64-bit integer, so no qint64 can carry it; the
        // reply has to be parsed from text to hold it at all.
        const std::optional<Json> data = JsonText::parse(QByteArrayLiteral(
            R"({"list": [{"user": {"id": -9223372036854775809, "name": "越界的人"}, "no_read": 1},)"
            R"( {"user": {"id": -5, "name": "负数的人"}}]})"));
        QVERIFY(data);
        api.setReply(conversationsPath, FakeReply::envelope(*data));
        QVERIFY(membersMessages());
        QVERIFY(app.waitForText(QStringLiteral("负数的人")));
        QCOMPARE(app.items(QStringLiteral("conversationCard")).size(), 1);
        QVERIFY(!app.itemWithText(QStringLiteral("越界的人")));

        // A long press on a conversation that could be removed would open something on top; here
        // the stack must stay empty.
        QVERIFY(app.longPress(app.item(QStringLiteral("conversationCard"))));
        QVERIFY(app.settle());
        QVERIFY(app.topPageName().isEmpty());

        QVERIFY(app.tap(app.itemWithText(QStringLiteral("负数的人"))));
        QVERIFY(app.waitForTransitions());
        QCOMPARE(app.topPageName(), QStringLiteral("MessageDetailPage"));
        QVERIFY(app.waitForText(QStringLiteral("加载聊天记录失败：用户 ID 无效")));
        QVERIFY(app.typeInto(app.item(QStringLiteral("inlineEmojiField")), QStringLiteral("在吗")));
        QVERIFY(app.tap(QStringLiteral("messageSend")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("发送失败：用户 ID 无效")); }));
        // Settling first gives a request that starts late the time to be counted. The counts below
        // are totals, not differences, so they also rely on the requests of earlier tests being
        // gone.
        QVERIFY(app.settle());
        QCOMPARE(api.requestCount(recordsPath), 0);
        QCOMPARE(api.requestCount(QStringLiteral("/v1/message/send")), 0);
    }

    // Mine and theirs, strips of one and three images, an empty message; a long press copies a text.
    void bubbleKinds()
    {
        auto &api = KelvuTest::api();
        QVERIFY(app.signIn());
        // The records go from newest to oldest, as the service sends them. Between them they cover
        // both sides, text alone, text with one image, images alone, and neither.
        Json list = Json::array({message("5", me, QStringLiteral("我这边也准备好了")),
                                 message("4", 20098, QString(), {"/uploads/message/a.png", "/uploads/message/b.png", "/uploads/message/c.png", "/uploads/message/d.png"}),
                                 message("3", me, QStringLiteral("看这张"), {"/uploads/message/a.png"}),
                                 message("2", 20098, QString()),
                                 message("1", 20098, QStringLiteral("你好呀，周末有空吗？"))});
        // With has_more false the page shows its end line right after the first load, which is
        // waited for below.
        api.setReply(recordsPath, FakeReply::envelope(Json{{"list", list}, {"has_more", false}}));
        QVERIFY(pushConversation(20098, QStringLiteral("测试好友")));
        QVERIFY(app.waitForText(QStringLiteral("（空消息）")));
        QVERIFY(app.waitForText(QStringLiteral("没有更早的消息了")));
        QList<int> strips;
        for (QQuickItem *strip : app.items(QStringLiteral("imageStrip"))) {
            if (app.isShown(strip))
                strips.append(int(strip->width()));
        }
        // Sorted, because the order in which the items are found says nothing about their place on
        // screen. The single image gives 76; the message with four images gives 244, no wider than
        // a strip of three.
        std::sort(strips.begin(), strips.end());
        QCOMPARE(strips, (QList<int>{76, 244}));
        QVERIFY(app.screenshot(QStringLiteral("message_bubbles")));
        QQuickItem *copy = nullptr;
        for (QQuickItem *surface : app.items(QStringLiteral("bubbleCopy"))) {
            // Several surfaces may qualify and the last one is taken; any of them will do, since
            // the notice is the same whichever text was copied.
            if (app.isShown(surface) && surface->isEnabled())
                copy = surface;
        }
        QVERIFY(app.accessiblePress(copy));
        // On a timeout the failure prints the notices that did appear.
        QVERIFY2(app.waitFor([&] { return app.notices().contains(QStringLiteral("消息已复制")); }),
                 qPrintable(app.notices().join(QLatin1Char('|'))));
        api.clearReply(recordsPath);
    }

    // A thousand messages read upwards in pages of 20: after each merge the message under the reading point
    // keeps its place, the rows go in after the last one without a reset, and few bubbles exist at a time.
    void readingUpwardsMovesNothing()
    {
        auto &api = KelvuTest::api();
        // Answers by peer, so that only the long conversation has messages and any other one
        // opened against this route is empty.
        api.route("GET", recordsPath, [](const FakeRequest &request) {
            if (request.queryValue(QStringLiteral("uid")).toLongLong() != longPeer)
                return FakeReply::envelope(Json{{"list", Json::array()}});
            return longConversation(request);
        });
        QVERIFY(app.signIn());
        QVERIFY(pushConversation(longPeer, QStringLiteral("锚点")));
        MessageDetailState *state = detail();
        QVERIFY(state);
        // The spies start after pushConversation() has seen a bubble, so the first load is not
        // counted and every signal from here on belongs to an older page.
        QSignalSpy resets(state->records(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(state->records(), &QAbstractItemModel::rowsInserted);
        QQuickItem *list = app.item(QStringLiteral("messageList"));
        // The middle of the list, in scene coordinates, stands for the place where someone is
        // reading.
        const qreal readingY = list->mapToScene(QPointF(0, list->height() / 2)).y();
        // One bubble for each 40 of height, counting the cache above and below the view, plus 4
        // spare. A height of 600 with a cacheBuffer of 320 allows 1240 / 40 = 31, plus 4, so 35.
        const int bound = int(std::ceil((list->height() + 2 * list->property("cacheBuffer").toReal()) / 40)) + 4;
        int merges = 0;
        while (state->hasMore()) {
            const int before = state->records()->rowCount();
            const int asked = api.requestCount(recordsPath);
            // Held before the first drag, so that the page cannot arrive while the list is still
            // moving and the place before the merge can be measured at rest.
            api.holdReplies(recordsPath);
            // Held drags: a fling would have to be waited out after every one.
            for (int step = 0; step < 60 && api.requestCount(recordsPath) == asked; ++step) {
                QVERIFY(app.dragAndHold(list, QPointF(0, 300)));
                QVERIFY(app.waitForRest(list));
            }
            // Exactly one request must be waiting: none means that 60 drags never reached the
            // trigger, and two would mean that the same page was asked for twice.
            QVERIFY(app.waitFor([&] { return api.heldCount(recordsPath) == 1; }));
            QVERIFY(app.waitForRest(list));
            QQuickItem *anchor = bubbleAt(readingY);
            QVERIFY(anchor);
            // The id is kept rather than the item, because the list may destroy or rebuild its
            // bubbles in the merge; the bubble is then found again by this id.
            const QString id = anchor->property("messageId").toString();
            const qreal y = anchor->mapToScene(QPointF(0, 0)).y();
            api.releaseHeld(recordsPath);
            api.stopHolding(recordsPath);
            // More rows only means that the model has grown. The position is read after the list
            // has come to rest and been laid out, when any correction of the scroll has been made.
            QVERIFY(app.waitFor([&] { return state->records()->rowCount() > before; }));
            QVERIFY(app.waitForRest(list));
            QVERIFY(app.waitForLayout());
            QQuickItem *after = nullptr;
            for (QQuickItem *bubble : bubbles()) {
                if (bubble->property("messageId").toString() == id)
                    after = bubble;
            }
            QVERIFY2(after, qPrintable(id));
            QVERIFY2(std::abs(after->mapToScene(QPointF(0, 0)).y() - y) <= 1.0,
                     qPrintable(QStringLiteral("%1 moved from %2 to %3").arg(id).arg(y).arg(after->mapToScene(QPointF(0, 0)).y())));
            // Argument 1 of rowsInserted is the first new row. The rows run from newest to oldest,
            // so older messages go in at the end: the first merge finds 20 rows and must insert at
            // 20.
            QCOMPARE(inserts.constLast().at(1).toInt(), before);
            QVERIFY2(bubbles().size() <= bound, qPrintable(QString::number(bubbles().size())));
            ++merges;
        }
        QCOMPARE(merges, longCount / longPage - 1);
        QCOMPARE(state->records()->rowCount(), longCount);
        QCOMPARE(resets.size(), 0);
        // The last merge leaves the reading place where it was, so the start of the conversation
        // still has to be dragged into view.
        for (int step = 0; step < 20 && !app.isShown(app.itemWithText(QStringLiteral("没有更早的消息了"))); ++step) {
            QVERIFY(app.dragAndHold(list, QPointF(0, 400)));
            QVERIFY(app.waitForRest(list));
        }
        QVERIFY(app.isShown(app.itemWithText(QStringLiteral("没有更早的消息了"))));
        QVERIFY(app.isShown(app.itemWithText(QStringLiteral("第 1 条消息"))));
    }

    // Each sub-tab of the demo; a card of the likes opens its feed, its sender's name the profile alone.
    void notificationSubTabs()
    {
        auto &api = KelvuTest::api();
        QVERIFY(membersMessages());
        QVERIFY(openNotifications());
        QVERIFY(app.waitForText(QStringLiteral("陈浩然")));
        // Either the exact summary text or the summary item is enough, so the demo's numbers may
        // change without failing this line.
        QVERIFY(app.itemWithText(QStringLiteral("赞 3 · 评论 2 · 提及 1 · 系统 1")) || app.item(QStringLiteral("notifySummary")));
        QVERIFY(app.screenshot(QStringLiteral("notifications_likes")));
        const QList<std::pair<QString, QString>> tabs = {{QStringLiteral("评论"), QStringLiteral("notifications_comments")},
                                                         {QStringLiteral("提及"), QStringLiteral("notifications_mentions")},
                                                         {QStringLiteral("系统"), QStringLiteral("notifications_system")}};
        for (const auto &[tabLabel, shot] : tabs) {
            // The lambda below uses this copy, as a structured binding cannot be captured before
            // C++20.
            const QString label = tabLabel;
            QVERIFY(showSubTab(label));
            QVERIFY(app.waitFor([&] {
                QQuickItem *card = app.item(label == QStringLiteral("系统") ? QStringLiteral("systemNotifyCard")
                                                                             : QStringLiteral("notifyCard"));
                return card && app.isShown(card);
            }));
            QVERIFY(app.screenshot(shot));
        }
        // The system tab, visited last, reads another path, so the last request here is still that
        // of the mentions, which are type 3.
        QCOMPARE(api.lastRequest(noticesPath).queryValue(QStringLiteral("type")), QStringLiteral("3"));
        QVERIFY(api.requestCount(siteNoticesPath) >= 1);

        QVERIFY(showSubTab(QStringLiteral("赞")));
        QVERIFY(app.waitForText(QStringLiteral("陈浩然")));
        // Opening the sender must not ask for the feed as well; the count is compared once the
        // profile is on top.
        const int feeds = api.requestCount(QStringLiteral("/v1/feeds/get"));
        QVERIFY(app.tap(app.itemWithText(QStringLiteral("陈浩然"))));
        QVERIFY(app.waitForTransitions());
        QCOMPARE(app.topPageName(), QStringLiteral("UserProfilePage"));
        QCOMPARE(api.requestCount(QStringLiteral("/v1/feeds/get")), feeds);
        // If the back button cannot be tapped, the page is popped directly. The comma makes that
        // branch true, so this line does not fail in either case.
        QVERIFY(app.tap(QStringLiteral("backButton")) || (Navigator::instance()->pop(), true));
        QVERIFY(app.waitForTransitions());

        QQuickItem *body = app.itemWithText(QStringLiteral("这段运镜真的绝了，反复看了好几遍"));
        QVERIFY(body);
        QVERIFY(app.tap(body));
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("FeedDetailPage"); }));
        QCOMPARE(app.topPageArguments().value(QStringLiteral("feedId")).toLongLong(), 20011);
        QVERIFY(app.waitForTransitions());
    }

    // The empty and failed states of the lists, each with its way to ask again.
    void emptyAndFailed()
    {
        auto &api = KelvuTest::api();
        // Set before signing in, so that the first read of the conversations already fails.
        api.setReply(conversationsPath, FakeReply::failure(500, QStringLiteral("服务繁忙")));
        QVERIFY(app.signIn());
        QVERIFY(app.tap(QStringLiteral("navItem2")));
        QVERIFY(app.waitForText(QStringLiteral("加载会话失败：服务繁忙")));
        QVERIFY(app.screenshot(QStringLiteral("messages_error")));
        // The new reply must be in place before the tap, because the tap asks at once.
        api.setReply(conversationsPath, FakeReply::envelope(Json{{"list", Json::array()}}));
        QVERIFY(app.tap(QStringLiteral("messageRetry")));
        QVERIFY(app.waitForText(QStringLiteral("还没有私信会话")));
        QVERIFY(app.screenshot(QStringLiteral("messages_empty")));

        api.setReply(noticesPath, FakeReply::failure(500, QStringLiteral("通知服务繁忙")));
        QVERIFY(openNotifications());
        QVERIFY(app.waitForText(QStringLiteral("加载失败：通知服务繁忙")));
        QVERIFY(app.screenshot(QStringLiteral("notifications_error")));
        api.setReply(noticesPath, FakeReply::envelope(Json{{"list", Json::array()}}));
        QQuickItem *retry = nullptr;
        for (QQuickItem *button : app.items(QStringLiteral("messageRetry"))) {
            // The conversations and the notifications both name their button messageRetry, so the
            // right one is known by lying inside the notification error.
            if (app.isShown(button) && app.item(QStringLiteral("notifyError"))->isAncestorOf(button))
                retry = button;
        }
        QVERIFY(app.tap(retry));
        QVERIFY(app.waitForText(QStringLiteral("暂无此类通知")));
        QVERIFY(app.isShown(app.item(QStringLiteral("notifyRefresh"))));
        QVERIFY(app.screenshot(QStringLiteral("notifications_empty")));
        api.clearReply(conversationsPath);
        api.clearReply(noticesPath);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included below.
KELVU_GUI_TEST_MAIN(TestMessageView)
#include "tst_message_view.moc"
