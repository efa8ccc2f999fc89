#include "app/shell/notice_host.h"
#include "core/navigation/navigator.h"
#include "shared_ui/scroll_memory.h"
#include "core/network/service_config.h"
#include "fake_service/fake_service.h"
#include "features/home/records/community_comment.h"
#include "core/network/content_preview.h"
#include "features/video/comments/comment_section_state.h"
#include "support/page_fixture.h"
#include "support/test_main.h"
#include "support/wide_ids.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTcpServer>

namespace {

ContentPreview card(qint64 id, int type, const QString &title)
{
    ContentPreview::Fields fields;
    fields.id = id;
    fields.type = type;
    fields.title = title;
    return ContentPreview(fields);
}

QVariant controllerValue(PageFixture &app)
{
    return QVariant::fromValue<QObject *>(&app.controller());
}

} // namespace

// The comments on the real pages against the demo service: the video page's comment tab with its cards,
// a reply panel and the reply dialog, the composer collapsed and open in a wide and a narrow window, the
// mention dialog, a long first page on the article page, and the feed page.
class TestCommentView : public QObject
{
    Q_OBJECT
    PageFixture app;

    bool openVideo()
    {
        Navigator::instance()->push(QStringLiteral("ContentDetailPage"),
                                    {{QStringLiteral("controller"), controllerValue(app)},
                                     {QStringLiteral("preview"), QVariant::fromValue(card(1001, 1, QStringLiteral("烟花")))}});
        if (!app.waitForTransitions() || !app.waitForItem(QStringLiteral("commentTab")))
            return false;
        if (!app.tap(QStringLiteral("commentTab")))
            return false;
        // Until the tabs' swipe settles, the cards are shown but only partly in the window.
        return app.waitFor([&] {
                   QQuickItem *card = app.item(QStringLiteral("commentCard"));
                   return card && app.isShown(card) && card->mapToScene(QPointF(0, 0)).x() < app.window().width() / 4;
               })
            && app.waitForTransitions();
    }
    // On the top page: an earlier test's page may still be on its way out.
    QQuickItem *onTop(const QString &name)
    {
        QObject *page = Navigator::instance()->topPage();
        if (!page)
            return nullptr;
        const QList<QQuickItem *> found = page->findChildren<QQuickItem *>(name);
        for (QQuickItem *item : found + app.items(name)) {
            if (app.isShown(item))
                return item;
        }
        return found.value(0);
    }
    QQuickItem *composer() { return onTop(QStringLiteral("commentComposer")); }
    // The list at its end with the section's "重试" in sight. The article's body may still grow as its pictures
    // arrive, so the end is sought again until it holds.
    bool retryInSight(const QString &list)
    {
        return app.waitFor([&] {
            QQuickItem *view = onTop(list);
            QQuickItem *retry = view && app.scrollToEnd(view) ? onTop(QStringLiteral("commentsRetry")) : nullptr;
            return retry && app.isShown(retry);
        });
    }
    // As retryInSight, and still so once nothing is left to happen by itself, for a picture: one taken as soon as
    // the list had reached its end still showed the article's body above the section. What arrives late and
    // pushes the section down has the end sought again.
    bool restsInSight(const QString &list)
    {
        for (int round = 0; round < 20; ++round) {
            if (!retryInSight(list) || !app.settle())
                return false;
            if (app.isShown(onTop(QStringLiteral("commentsRetry"))))
                return true;
        }
        qWarning("The comment section never stayed in sight at the end of the list");
        return false;
    }
    // Until the item has stopped moving across the window: the lists around it at rest, and the tabs' swipe
    // (an animation, not a movement of its list) landed on the page that holds it.
    bool settled(QQuickItem *item)
    {
        if (!item || !app.waitForRest(item))
            return false;
        QQuickItem *swipe = item->parentItem();
        while (swipe && !swipe->inherits("QQuickSwipeView"))
            swipe = swipe->parentItem();
        const bool landed = app.waitFor([&] {
            const auto *page = swipe ? swipe->property("currentItem").value<QQuickItem *>() : nullptr;
            const bool onItsPage = !swipe
                                   || (page && page->isAncestorOf(item)
                                       && qAbs(page->mapToScene(QPointF(0, 0)).x() - swipe->mapToScene(QPointF(0, 0)).x()) < 0.5);
            return onItsPage && item->mapToScene(QPointF(0, 0)).x() < app.window().width() / 4;
        });
        if (!landed)
            qWarning().noquote() << "The swipe never landed on" << item << "at x" << item->mapToScene(QPointF(0, 0)).x();
        return landed;
    }

    static qint64 commentIdOf(const QQuickItem *card)
    {
        const QObject *state = card->property("cardState").value<QObject *>();
        return state ? state->property("comment").value<CommunityComment>().id() : 0;
    }
    // The topmost comment card that shows whole below the list's top.
    QQuickItem *firstShownCard(const QQuickItem *list)
    {
        QQuickItem *first = nullptr;
        const qreal top = list->mapToScene(QPointF(0, 0)).y();
        for (QQuickItem *card : app.items(QStringLiteral("commentCard"))) {
            const qreal y = card->mapToScene(QPointF(0, 0)).y();
            if (app.isShown(card) && list->isAncestorOf(card) && y >= top
                && (!first || y < first->mapToScene(QPointF(0, 0)).y()))
                first = card;
        }
        return first;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup()
    {
        ScrollMemory::instance()->clear();
        app.finishTest();
    }

    void theVideoPageListsItsComments()
    {
        QVERIFY(openVideo());
        QVERIFY(app.waitForText(QStringLiteral("烟花升空那一段太震撼了，耳机党狂喜！")));
        QVERIFY(app.itemWithText(QStringLiteral("评论区")));
        QVERIFY(app.screenshot(QStringLiteral("comments_video_tab")));

        // The reply count opens the panel with the replies.
        QQuickItem *count = nullptr;
        for (QQuickItem *item : app.items(QStringLiteral("commentReplyCount"))) {
            if (!count && app.isShown(item))
                count = item;
        }
        QVERIFY(count);
        QVERIFY(app.tap(count));
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("commentReplyTile")) != nullptr; }));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("comments_reply_panel")));

        // Signed out, "回复" says so.
        QVERIFY(app.tap(onTop(QStringLiteral("commentReply"))));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("请先在“我的”页面登录后再回复")); }));
    }

    void theReplyDialogPostsAReply()
    {
        QVERIFY(app.signIn());
        QVERIFY(openVideo());
        QVERIFY(app.waitForText(QStringLiteral("烟花升空那一段太震撼了，耳机党狂喜！")));
        QVERIFY(app.tap(onTop(QStringLiteral("commentReply"))));
        QVERIFY(app.waitForItem(QStringLiteral("replyDialogSend")));
        QVERIFY(app.waitForTransitions());
        QQuickItem *field = nullptr;
        QVERIFY(app.waitFor([&] {
            for (QQuickItem *item : app.items(QStringLiteral("inlineEmojiField"))) {
                if (item->hasActiveFocus())
                    field = item;
            }
            return field != nullptr;
        }));
        QVERIFY(app.typeInto(field, QStringLiteral("同去同去")));
        QVERIFY(app.screenshot(QStringLiteral("comments_reply_dialog")));
        QVERIFY(app.tap(QStringLiteral("replyDialogSend")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("回复已发布")); }));
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("replyDialogSend")) == nullptr; }));
        QVERIFY(app.waitForText(QStringLiteral("同去同去")));

        // Esc closes the dialog.
        QVERIFY(app.tap(onTop(QStringLiteral("commentReply"))));
        QVERIFY(app.waitForItem(QStringLiteral("replyDialogSend")));
        QVERIFY(app.waitForTransitions());
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("replyDialogSend")) == nullptr; }));
    }

    // Replying to a reply whose author's id needs more than 32 bits mentions that member.
    void aReplyMentionsAWideAuthor_data() { KelvuTest::wideIdRows(); }
    void aReplyMentionsAWideAuthor()
    {
        QFETCH(qint64, id);
        const Json author{{"id", id}, {"name", "远方的朋友"}};
        const Json comment{{"id", 81001}, {"user_id", 10002}, {"user", {{"id", 10002}, {"name", "陈浩然"}}},
                           {"content", "{\"ops\":[{\"insert\":\"远方的评论\\n\"}]}"}, {"reply_count", 1}};
        const Json reply{{"id", 81002}, {"user_id", id}, {"user", author},
                         {"content", "{\"ops\":[{\"insert\":\"远方的回复\\n\"}]}"}};
        auto &api = KelvuTest::api();
        api.setReply(QStringLiteral("/v1/comment/list"), FakeReply::envelope(Json{{"list", Json::array({comment})}}));
        api.setReply(QStringLiteral("/v1/comment/reply_list"), FakeReply::envelope(Json::array({reply})));
        QVERIFY(app.signIn());
        QVERIFY(openVideo());
        QVERIFY(app.tap(onTop(QStringLiteral("commentReplyCount"))));
        QVERIFY(app.waitForText(QStringLiteral("远方的回复")));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.tap(onTop(QStringLiteral("replyReply"))));
        QVERIFY(app.waitForItem(QStringLiteral("replyDialogSend")));
        const QString mention = QStringLiteral("[@%1:远方的朋友]").arg(id);
        QVERIFY(app.waitFor([&] {
            for (QQuickItem *field : app.items(QStringLiteral("inlineEmojiField"))) {
                if (field->property("text").toString().contains(mention))
                    return true;
            }
            return false;
        }));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("replyDialogSend")) == nullptr; }));
    }

    void theComposerOpensAndPosts()
    {
        QVERIFY(app.signIn());
        QVERIFY(openVideo());
        QVERIFY(composer());
        QVERIFY(app.waitFor([&] { return app.isShown(onTop(QStringLiteral("comment-composer-send"))); }));
        QCOMPARE(composer()->property("progress").toReal(), 0.0);
        QVERIFY(app.screenshot(QStringLiteral("comments_composer_collapsed")));
        QVERIFY(app.tap(onTop(QStringLiteral("comment-composer-send"))));
        QVERIFY(app.waitFor([&] { return composer()->property("progress").toReal() == 1.0; }));
        QQuickItem *field = composer()->findChild<QQuickItem *>(QStringLiteral("inlineEmojiField"));
        QVERIFY(app.waitFor([&] { return field->hasActiveFocus(); }));
        QVERIFY(app.typeInto(field, QStringLiteral("今晚的烟花真好看")));
        QVERIFY(app.screenshot(QStringLiteral("comments_composer_open_wide")));
        QVERIFY(app.tap(onTop(QStringLiteral("comment-composer-send"))));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("评论已发布")); }));
        QVERIFY(app.waitForText(QStringLiteral("今晚的烟花真好看")));
        QCOMPARE(field->property("text").toString(), QString());
    }

    void theNarrowComposerMovesItsTools()
    {
        QVERIFY(app.resize(QSize(430, 860)));
        QVERIFY(app.signIn());
        QVERIFY(openVideo());
        QVERIFY(app.waitFor([&] { return app.isShown(onTop(QStringLiteral("comment-composer-send"))); }));
        QVERIFY(app.tap(onTop(QStringLiteral("comment-composer-send"))));
        QVERIFY(app.waitFor([&] { return composer()->property("progress").toReal() == 1.0; }));
        QVERIFY(!composer()->property("toolsInline").toBool());
        QQuickItem *field = composer()->findChild<QQuickItem *>(QStringLiteral("inlineEmojiField"));
        QVERIFY(app.waitFor([&] { return field->hasActiveFocus(); }));
        QVERIFY(app.waitFor([&] { return app.isShown(app.item(QStringLiteral("composerToolRow"))); }));
        QVERIFY(app.screenshot(QStringLiteral("comments_composer_open_narrow")));

        // The mention button asks for a member and writes the token.
        QVERIFY(app.tap(onTop(QStringLiteral("mentionButton"))));
        QVERIFY(app.waitForItem(QStringLiteral("mentionSearchField")));
        QQuickItem *search = app.item(QStringLiteral("mentionSearchField"));
        QVERIFY(app.waitFor([&] { return search->hasActiveFocus(); }));
        app.type(QStringLiteral("梦琪"));
        QVERIFY(app.waitForItem(QStringLiteral("mentionResult")));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("comments_mention_dialog")));
        QVERIFY(app.tap(QStringLiteral("mentionResult")));
        QVERIFY(app.waitFor([&] { return field->property("text").toString().contains(QStringLiteral("[@10003:周梦琪]")); }));
        QVERIFY(app.resize(QSize(800, 900)));
    }

    // With the service refusing the comment list, each page's section says so with the error and offers "重试",
    // which asks again; it never claims there are no comments.
    void aRefusedListSaysSoAndRetries_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("shot");
        QTest::newRow("video") << QStringLiteral("ContentDetailPage")
                               << QVariantMap{{QStringLiteral("preview"), QVariant::fromValue(card(1001, 1, QStringLiteral("烟花")))}}
                               << QStringLiteral("commentScroll") << QStringLiteral("comments_failed_video");
        QTest::newRow("article") << QStringLiteral("ContentDetailPage")
                                 << QVariantMap{{QStringLiteral("preview"), QVariant::fromValue(card(2001, 0, QStringLiteral("书单")))}}
                                 << QStringLiteral("articleList") << QStringLiteral("comments_failed_article");
        QTest::newRow("feed") << QStringLiteral("FeedDetailPage") << QVariantMap{{QStringLiteral("feedId"), 20009}}
                              << QStringLiteral("feedList") << QStringLiteral("comments_failed_feed");
    }
    void aRefusedListSaysSoAndRetries()
    {
        QFETCH(QString, page);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, list);
        QFETCH(QString, shot);
        const QString listPath = QStringLiteral("/v1/comment/list");
        KelvuTest::api().setReply(listPath, FakeReply::failure(503, QStringLiteral("服务暂不可用"), 503));
        arguments.insert(QStringLiteral("controller"), controllerValue(app));
        Navigator::instance()->push(page, arguments);
        QVERIFY(app.waitForTransitions());
        if (list == QStringLiteral("commentScroll")) {
            QVERIFY(app.waitForItem(QStringLiteral("commentTab")));
            QVERIFY(app.tap(QStringLiteral("commentTab")));
        }
        QVERIFY(KelvuTest::api().waitForRequests(listPath, 1));
        QVERIFY(app.waitFor([&] { return onTop(list) && app.isShown(onTop(list)); }));
        QVERIFY(app.waitForTransitions());
        QVERIFY(retryInSight(list));
        const QString failure = QStringLiteral("评论加载失败：服务暂不可用");
        QVERIFY(app.isShown(onTop(QStringLiteral("commentsError"))));
        QCOMPARE(onTop(QStringLiteral("commentsError"))->property("text").toString(), failure);
        QVERIFY(!app.isShown(onTop(QStringLiteral("commentsEmpty"))));
        QVERIFY(settled(onTop(QStringLiteral("commentsError"))));
        QVERIFY(app.waitForTransitions());
        QVERIFY(restsInSight(list));
        QVERIFY(app.screenshot(shot));

        // Asked again, the section shows what the area holds (the feed's none).
        KelvuTest::api().clearReply(listPath);
        QVERIFY(retryInSight(list));
        QVERIFY(app.tap(onTop(QStringLiteral("commentsRetry"))));
        QVERIFY(KelvuTest::api().waitForRequests(listPath, 2));
        QObject *section = Navigator::instance()->topPage()->findChild<QObject *>(QStringLiteral("commentSectionState"));
        QVERIFY(section);
        QVERIFY(app.waitFor([&] {
            const auto status = section->property("status").value<CommentSectionState::Status>();
            return status == CommentSectionState::Status::Loaded || status == CommentSectionState::Status::Empty;
        }));
        QVERIFY(app.scrollToEnd(onTop(list)));
        QVERIFY(app.waitFor([&] {
            return onTop(QStringLiteral("commentCard")) != nullptr || app.isShown(onTop(QStringLiteral("commentsEmpty")));
        }));
        QVERIFY(!app.isShown(onTop(QStringLiteral("commentsError"))));
    }

    // The service down: asking again says that it cannot be reached; once it is back, "重试" shows the cards.
    void aServiceThatIsDownSaysSo()
    {
        const QString listPath = QStringLiteral("/v1/comment/list");
        KelvuTest::api().setReply(listPath, FakeReply::failure(503, QStringLiteral("服务暂不可用"), 503));
        Navigator::instance()->push(QStringLiteral("ContentDetailPage"),
                                    {{QStringLiteral("controller"), controllerValue(app)},
                                     {QStringLiteral("preview"), QVariant::fromValue(card(1001, 1, QStringLiteral("烟花")))}});
        QVERIFY(app.waitForTransitions() && app.waitForItem(QStringLiteral("commentTab")));
        QVERIFY(app.tap(QStringLiteral("commentTab")));
        QMetaObject::invokeMethod(onTop(QStringLiteral("commentScroll")), "positionViewAtBeginning");
        QVERIFY(app.waitFor([&] { return app.isShown(onTop(QStringLiteral("commentsRetry"))); }));
        KelvuTest::api().clearReply(listPath);

        const ServiceConfig kept = ServiceConfig::current();
        ServiceConfig down = kept;
        {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            down.apiBase.setPort(closed.serverPort());
        }
        ServiceConfig::setCurrent(down);
        QVERIFY(app.tap(onTop(QStringLiteral("commentsRetry"))));
        const QString unreachable = QStringLiteral("评论加载失败：无法连接到 Kelvu，请检查网络后重试");
        const bool failed = app.waitFor([&] { return onTop(QStringLiteral("commentsError"))->property("text").toString() == unreachable; });
        ServiceConfig::setCurrent(kept);
        QVERIFY(failed);
        QVERIFY(app.isShown(onTop(QStringLiteral("commentsError"))));
        QVERIFY(!app.isShown(onTop(QStringLiteral("commentsEmpty"))));
        // The tabs' swipe has come to rest.
        QVERIFY(settled(onTop(QStringLiteral("commentsError"))));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("comments_service_down")));

        QVERIFY(app.tap(onTop(QStringLiteral("commentsRetry"))));
        QVERIFY(app.waitFor([&] { return app.isShown(onTop(QStringLiteral("commentCard"))); }));
        QVERIFY(!app.isShown(onTop(QStringLiteral("commentsError"))));
    }

    // A first page of a thousand comments, scrolled end to end: only the cards near the view exist.
    void aLongFirstPageScrolls()
    {
        Json comments = Json::array();
        for (int i = 0; i < 1000; ++i)
            comments.push_back(Json{{"id", 80000 + i},
                                {"user_id", 10002},
                                {"user", {{"id", 10002}, {"name", "山海经漫游者"}}},
                                {"content", JsonText::toStd(QStringLiteral("{\"ops\":[{\"insert\":\"第 %1 条\\n\"}]}").arg(i + 1))},
                                {"like_status", {{"like", {{"count", i}}}}}});
        KelvuTest::api().setReply(QStringLiteral("/v1/comment/list"), FakeReply::envelope(Json{{"list", comments}}));
        Navigator::instance()->push(QStringLiteral("ContentDetailPage"),
                                    {{QStringLiteral("controller"), controllerValue(app)},
                                     {QStringLiteral("preview"), QVariant::fromValue(card(2001, 0, QStringLiteral("书单")))}});
        QVERIFY(app.waitForItem(QStringLiteral("articleList")));
        QQuickItem *list = app.item(QStringLiteral("articleList"));
        QVERIFY(app.waitFor([&] { return list->property("count").toInt() > 1000; }));
        QVERIFY(app.waitForTransitions());
        // A thousand rows after the body leave the article at its top.
        QVERIFY(list->property("atYBeginning").toBool());
        int most = 0;
        const int viewport = app.window().height();
        for (int step = 0; step < 400 && !list->property("atYEnd").toBool(); ++step) {
            list->setProperty("contentY", list->property("contentY").toReal() + viewport * 0.9);
            QCoreApplication::processEvents();
            most = std::max(most, int(app.items(QStringLiteral("commentCard")).size()));
        }
        QVERIFY(list->property("atYEnd").toBool());
        QVERIFY(app.waitForText(QStringLiteral("第 1000 条")));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("comments_article_end")));
        qInfo("most live comment cards: %d", most);
        // A card is at least 100 px high here.
        QVERIFY(most < 3 * viewport / 100);
        KelvuTest::api().clearReply(QStringLiteral("/v1/comment/list"));
    }

    // "刷新评论" on a list scrolled to its comments, the replies of a card in view open: the old cards, their
    // reply panels and tiles go without a QML warning, and the first card in view comes back where it was
    // (every panel closed, as every card is built anew).
    void aRefreshKeepsTheReadingPlace_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("video") << QStringLiteral("video");
        QTest::newRow("article") << QStringLiteral("article");
        QTest::newRow("feed") << QStringLiteral("feed");
    }
    void aRefreshKeepsTheReadingPlace()
    {
        QFETCH(QString, page);
        QString listName;
        if (page == u"video") {
            QVERIFY(openVideo());
            listName = QStringLiteral("commentScroll");
        } else if (page == u"article") {
            Navigator::instance()->push(QStringLiteral("ContentDetailPage"),
                                        {{QStringLiteral("controller"), controllerValue(app)},
                                         {QStringLiteral("preview"), QVariant::fromValue(card(2001, 0, QStringLiteral("书单")))}});
            listName = QStringLiteral("articleList");
        } else {
            Navigator::instance()->push(QStringLiteral("FeedDetailPage"),
                                        {{QStringLiteral("controller"), controllerValue(app)},
                                         {QStringLiteral("feedId"), 20001}});
            listName = QStringLiteral("feedList");
        }
        QVERIFY(app.waitForItem(listName));
        QQuickItem *list = onTop(listName);
        auto *section = qobject_cast<CommentSectionState *>(
            Navigator::instance()->topPage()->findChild<QObject *>(QStringLiteral("commentSectionState")));
        QVERIFY(section);
        // Down to the comments, the refresh button wholly inside the list's own view near its top: one scrolled
        // above it stands under the tabs or the player, which take the tap. Not while the cards load: the list
        // is shorter then, and a step taken on it leaves the refresh above the view once they are in.
        const bool down = app.waitFor([&] {
            if (section->status() != CommentSectionState::Status::Loaded)
                return false;
            QQuickItem *refresh = onTop(QStringLiteral("commentRefresh"));
            const bool loaded = firstShownCard(list) != nullptr;
            const QRectF at = refresh ? refresh->mapRectToItem(list, QRectF(0, 0, refresh->width(), refresh->height()))
                                      : QRectF();
            const bool inView = refresh && app.isShown(refresh) && at.top() >= 0 && at.bottom() <= list->height();
            if (inView && at.top() < list->height() / 3)
                return loaded;
            // A view scrolled past the section's head is brought back to it.
            if (refresh && at.top() < 0) {
                const qreal start = list->property("originY").toReal() - list->property("topMargin").toReal();
                list->setProperty("contentY", std::max(list->property("contentY").toReal() - 40, start));
                return false;
            }
            if (list->property("atYEnd").toBool())
                return inView && loaded;
            const qreal end = list->property("originY").toReal() + list->property("contentHeight").toReal()
                              + list->property("bottomMargin").toReal() - list->height();
            list->setProperty("contentY", std::min(list->property("contentY").toReal() + 40, end));
            return false;
        });
        QVERIFY(down);
        // The count is picked once nothing moves: one picked while the page still changed had left the view by
        // the tap on a loaded machine.
        QVERIFY(app.waitForTransitions() && app.waitForRest(list) && app.settle());
        QVERIFY(firstShownCard(list));
        // Released with an open panel, its tiles were read after they had gone. The topmost count wholly inside
        // the list's own view: one scrolled under the page's bar still stands inside the window.
        const QRectF inView = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        QQuickItem *count = nullptr;
        for (QQuickItem *candidate : app.items(QStringLiteral("commentReplyCount"))) {
            const QRectF at = candidate->mapRectToScene(QRectF(0, 0, candidate->width(), candidate->height()));
            if (app.isShown(candidate) && list->isAncestorOf(candidate) && inView.contains(at)
                && (!count || at.y() < count->mapToScene(QPointF(0, 0)).y()))
                count = candidate;
        }
        QVERIFY2(count, "no card in view has replies");
        QVERIFY(app.tap(count));
        QVERIFY(app.waitFor([&] {
            const QList<QQuickItem *> tiles = app.items(QStringLiteral("commentReplyTile"));
            return std::any_of(tiles.cbegin(), tiles.cend(), [&](QQuickItem *tile) { return app.isShown(tile); });
        }));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.settle());
        QQuickItem *first = firstShownCard(list);
        const qint64 id = commentIdOf(first);
        const qreal y = first->mapToScene(QPointF(0, 0)).y();
        QVERIFY(app.screenshot(QStringLiteral("comments_refresh_before_%1").arg(page)));

        // The old cards still where they were pass the checks below: the tap must have reached the section.
        QSignalSpy reloads(section, &CommentSectionState::reloading);
        QVERIFY(app.tap(onTop(QStringLiteral("commentRefresh"))));
        QVERIFY2(app.waitFor([&] { return !reloads.isEmpty(); }), "the tap on the refresh never reloaded the section");
        // Loaded again, the same card first in view within a few pixels of where it was.
        QQuickItem *again = nullptr;
        const bool back = app.waitFor([&] {
            again = firstShownCard(list);
            return section->status() == CommentSectionState::Status::Loaded && again && commentIdOf(again) == id
                   && !app.isShown(onTop(QStringLiteral("commentsLoading")))
                   && std::abs(again->mapToScene(QPointF(0, 0)).y() - y) <= 4;
        });
        QVERIFY2(back, qPrintable(QStringLiteral("%1 against %2").arg(again ? again->mapToScene(QPointF(0, 0)).y() : -1).arg(y)));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("comments_refresh_after_%1").arg(page)));
        // And it stays there once the page has settled, rather than passing by on its way.
        again = firstShownCard(list);
        QVERIFY(again && commentIdOf(again) == id);
        QVERIFY2(std::abs(again->mapToScene(QPointF(0, 0)).y() - y) <= 4,
                 qPrintable(QStringLiteral("%1 against %2").arg(again->mapToScene(QPointF(0, 0)).y()).arg(y)));
    }

    void theFeedPage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("shot");
        QTest::newRow("portrait") << QSize(800, 900) << QStringLiteral("feed_page_portrait");
        QTest::newRow("landscape") << QSize(1280, 720) << QStringLiteral("feed_page_landscape");
    }
    void theFeedPage()
    {
        QFETCH(QSize, size);
        QFETCH(QString, shot);
        QVERIFY(app.resize(size));
        Navigator::instance()->push(QStringLiteral("FeedDetailPage"),
                                    {{QStringLiteral("controller"), controllerValue(app)}, {QStringLiteral("feedId"), 20009}});
        QVERIFY(app.waitForItem(QStringLiteral("feedList")));
        QVERIFY(app.waitForText(QStringLiteral("动态详情")));
        QVERIFY(app.waitFor([&] { return app.items(QStringLiteral("feedImage")).size() == 2; }));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(shot));
        QVERIFY(app.resize(QSize(800, 900)));
    }

    // Signed in, the row reads the post's own reactions: the likes its card shows, asked of the post.
    void aSignedInFeedPageShowsThePostsLikes()
    {
        QVERIFY(app.signIn());
        auto &api = KelvuTest::api();
        const QString statusPath = QStringLiteral("/v1/like/status");
        const int asked = api.requestCount(statusPath);
        Navigator::instance()->push(QStringLiteral("FeedDetailPage"),
                                    {{QStringLiteral("controller"), controllerValue(app)}, {QStringLiteral("feedId"), 20012}});
        QVERIFY(api.waitForRequests(statusPath, asked + 1));
        // The card's count shows before the answer: only what stays once it came tells.
        QVERIFY(app.settle());
        QQuickItem *like = onTop(QStringLiteral("likeAction"));
        QVERIFY(like);
        QCOMPARE(like->property("text").toString(), QStringLiteral("2 赞"));
        const QList<FakeRequest> requests = api.requestsTo(statusPath).mid(asked);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().queryValue(QStringLiteral("type")), QStringLiteral("3"));
        QCOMPARE(requests.first().queryValue(QStringLiteral("id")), QStringLiteral("20012"));
    }

    void aFeedOpensWhatItRefersTo()
    {
        Navigator::instance()->push(QStringLiteral("FeedDetailPage"),
                                    {{QStringLiteral("controller"), controllerValue(app)}, {QStringLiteral("feedId"), 20003}});
        QVERIFY(app.waitForItem(QStringLiteral("feedResource")));
        QVERIFY(app.waitFor([&] { return app.isShown(app.item(QStringLiteral("feedResource"))); }));
        QVERIFY(app.tap(QStringLiteral("feedResource")));
        QVERIFY(app.waitFor([&] { return app.topPageName() != QStringLiteral("FeedDetailPage"); }));
    }
};

KELVU_GUI_TEST_MAIN(TestCommentView)
#include "tst_comment_view.moc"
