/*
 * Drives the comments of the video, article and feed pages in a live window and checks what is
 * shown, posted and kept in place. A test pushes a page through the Navigator with the fixture's
 * controller, finds items by object name, taps or types, and polls until the effect shows, since
 * pages load and animate on their own time. The one PageFixture, its window size and the service's
 * canned replies are shared by all tests, so a test that changes the size or a reply puts it back
 * at its end. cleanup() then clears the remembered scroll places.
 */
#include "app/notice_host.h"
#include "core/navigation/navigator.h"
#include "app/scroll_memory.h"
#include "fake_service/fake_service.h"
#include "features/home/community_comment.h"
#include "features/home/content_preview.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QQuickItem>

namespace {

// Only id, type and title are set, the other fields keep their defaults. The tests pass type 1 for
// the page with the comment tab and type 0 for the one with "articleList".
ContentPreview card(qint64 id, int type, const QString &title)
{
    ContentPreview::Fields fields;
    fields.id = id;
    fields.type = type;
    fields.title = title;
    return ContentPreview(fields);
}

// The pointer is stored as a plain QObject *, so the variant has that type whatever the
// controller's class is. It does not own the controller, which has to outlive the page it is
// handed to.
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

    // Gives a bool instead of checking inside, because QVERIFY can only return from a void
    // function. Callers wrap the call in QVERIFY, so a failed step ends their test.
    bool openVideo()
    {
        Navigator::instance()->push(QStringLiteral("ContentDetailPage"),
                                    {{QStringLiteral("controller"), controllerValue(app)},
                                     {QStringLiteral("preview"), QVariant::fromValue(card(1001, 1, QStringLiteral("烟花")))}});
        // The page has to finish sliding in before the tab is tapped, or the tap could land where
        // the tab no longer is.
        if (!app.waitForTransitions() || !app.waitForItem(QStringLiteral("commentTab")))
            return false;
        if (!app.tap(QStringLiteral("commentTab")))
            return false;
        // Until the tabs' swipe settles, the cards are shown but only partly in the window.
        return app.waitFor([&] {
                   // The card is looked up anew on each poll, as it may not exist at first. Its
                   // left edge must lie in the first quarter of the window: at a width of 800 a
                   // card at x = 16 passes, while one still at x = 400 in mid-swipe does not.
                   QQuickItem *card = app.item(QStringLiteral("commentCard"));
                   return card && app.isShown(card) && card->mapToScene(QPointF(0, 0)).x() < app.window().width() / 4;
               })
            && app.waitForTransitions();
    }
    // On the top page: an earlier test's page may still be on its way out.
    QQuickItem *onTop(const QString &name)
    {
        // Matches under the top page come before those found in the whole window, and the first
        // one shown wins. The second search is needed because findChildren() follows QObject
        // parents, which items made by a view's delegate need not have. With nothing shown, the
        // page's first hidden match is returned, or null, so a result that is not null may still
        // be invisible.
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

    // Reads the id through the card's "cardState" object. A card without one gives 0, so an id can
    // be compared even when the card itself has been replaced by a new item.
    static qint64 commentIdOf(const QQuickItem *card)
    {
        const QObject *state = card->property("cardState").value<QObject *>();
        return state ? state->property("comment").value<CommunityComment>().id() : 0;
    }
    // The topmost comment card that shows whole below the list's top.
    QQuickItem *firstShownCard(const QQuickItem *list)
    {
        // Goes by the place on screen, since the order in which cards are found need not be their
        // order in the list. With the list's top at 100 and cards at 60, 140 and 300, the one at
        // 60 is cut off and the one at 140 is returned. The ancestor test leaves out cards of
        // other lists with the same object name. Null means no card qualifies yet, which callers
        // use as "not loaded".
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
    // Qt Test runs this after every test and also after every data row. Without the clearing, a
    // page opened again could start at a place remembered from an earlier test, and the tests
    // count on pages starting at their top.
    void cleanup()
    {
        ScrollMemory::instance()->clear();
        app.finishTest();
    }

    // Does not call signIn(), since its last step expects the notice that is given to a signed-out
    // user.
    void theVideoPageListsItsComments()
    {
        QVERIFY(openVideo());
        QVERIFY(app.waitForText(QStringLiteral("烟花升空那一段太震撼了，耳机党狂喜！")));
        QVERIFY(app.itemWithText(QStringLiteral("评论区")));
        QVERIFY(app.screenshot(QStringLiteral("comments_video_tab")));

        // The reply count opens the panel with the replies.
        QQuickItem *count = nullptr;
        // Takes the first count that is shown, as a tap needs a point inside the window. Cards
        // further down may exist without being visible.
        for (QQuickItem *item : app.items(QStringLiteral("commentReplyCount"))) {
            if (!count && app.isShown(item))
                count = item;
        }
        QVERIFY(count);
        QVERIFY(app.tap(count));
        // One reply tile is enough to show that the replies have arrived. The wait for transitions
        // after it lets the panel come to rest for the screenshot.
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
        // The composer's input has the same object name as the dialog's, so the name alone could
        // pick the wrong one. The dialog's field is told apart by having the focus, which may come
        // some time after the dialog is shown.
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
        // The notice, the closing of the dialog and the new reply in the list are awaited one by
        // one, as none of them has to happen in the same moment as another.
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("回复已发布")); }));
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("replyDialogSend")) == nullptr; }));
        QVERIFY(app.waitForText(QStringLiteral("同去同去")));

        // Esc closes the dialog.
        QVERIFY(app.tap(onTop(QStringLiteral("commentReply"))));
        QVERIFY(app.waitForItem(QStringLiteral("replyDialogSend")));
        QVERIFY(app.waitForTransitions());
        // The key is sent to the window and not to an item, so it reaches the dialog only once
        // that is open, hence the two waits before it.
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("replyDialogSend")) == nullptr; }));
    }

    void theComposerOpensAndPosts()
    {
        QVERIFY(app.signIn());
        QVERIFY(openVideo());
        QVERIFY(composer());
        QVERIFY(app.waitFor([&] { return app.isShown(onTop(QStringLiteral("comment-composer-send"))); }));
        // "progress" runs from 0 for collapsed to 1 for open. The same button serves both states:
        // tapped while collapsed it opens the composer, tapped while open it posts the text.
        QCOMPARE(composer()->property("progress").toReal(), 0.0);
        QVERIFY(app.screenshot(QStringLiteral("comments_composer_collapsed")));
        QVERIFY(app.tap(onTop(QStringLiteral("comment-composer-send"))));
        QVERIFY(app.waitFor([&] { return composer()->property("progress").toReal() == 1.0; }));
        // Searched below the composer only, so that an input of the same name elsewhere is not
        // taken. The pointer is used again after posting, which relies on the composer keeping its
        // field.
        QQuickItem *field = composer()->findChild<QQuickItem *>(QStringLiteral("inlineEmojiField"));
        QVERIFY(app.waitFor([&] { return field->hasActiveFocus(); }));
        QVERIFY(app.typeInto(field, QStringLiteral("今晚的烟花真好看")));
        QVERIFY(app.screenshot(QStringLiteral("comments_composer_open_wide")));
        QVERIFY(app.tap(onTop(QStringLiteral("comment-composer-send"))));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("评论已发布")); }));
        QVERIFY(app.waitForText(QStringLiteral("今晚的烟花真好看")));
        // The field must be empty after a post, or a second tap would send the same comment again.
        QCOMPARE(field->property("text").toString(), QString());
    }

    void theNarrowComposerMovesItsTools()
    {
        // Resized before the page is opened, so the composer is laid out narrow from the start.
        QVERIFY(app.resize(QSize(430, 860)));
        QVERIFY(app.signIn());
        QVERIFY(openVideo());
        QVERIFY(app.waitFor([&] { return app.isShown(onTop(QStringLiteral("comment-composer-send"))); }));
        QVERIFY(app.tap(onTop(QStringLiteral("comment-composer-send"))));
        QVERIFY(app.waitFor([&] { return composer()->property("progress").toReal() == 1.0; }));
        // With too little width the tools leave the input's line, so "toolsInline" is false and
        // "composerToolRow" is shown in its place.
        QVERIFY(!composer()->property("toolsInline").toBool());
        QQuickItem *field = composer()->findChild<QQuickItem *>(QStringLiteral("inlineEmojiField"));
        QVERIFY(app.waitFor([&] { return field->hasActiveFocus(); }));
        QVERIFY(app.waitFor([&] { return app.isShown(app.item(QStringLiteral("composerToolRow"))); }));
        QVERIFY(app.screenshot(QStringLiteral("comments_composer_open_narrow")));

        // The mention button asks for a member and writes the token.
        QVERIFY(app.tap(onTop(QStringLiteral("mentionButton"))));
        QVERIFY(app.waitForItem(QStringLiteral("mentionSearchField")));
        QQuickItem *search = app.item(QStringLiteral("mentionSearchField"));
        // type() names no target, so the keys go to whatever has the focus. Typed before the
        // search field has it, they would end up elsewhere.
        QVERIFY(app.waitFor([&] { return search->hasActiveFocus(); }));
        app.type(QStringLiteral("半糖"));
        QVERIFY(app.waitForItem(QStringLiteral("mentionResult")));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("comments_mention_dialog")));
        QVERIFY(app.tap(QStringLiteral("mentionResult")));
        // The token holds both the member's id and name, as [@id:name]. The field was fetched
        // before the dialog opened and must still be the one written to.
        QVERIFY(app.waitFor([&] { return field->property("text").toString().contains(QStringLiteral("[@10003:半糖主义]")); }));
        QVERIFY(app.resize(QSize(800, 900)));
    }

    // A first page of a thousand comments, scrolled end to end: only the cards near the view exist.
    void aLongFirstPageScrolls()
    {
        // Ids run from 80000 to 80999, the like counts from 0 to 999 and the texts from 1 to 1000,
        // so the text "第 1000 条" belongs to the last row. The content is itself JSON inside a
        // string, which is why its quotes and line break are escaped twice over.
        Json comments = Json::array();
        for (int i = 0; i < 1000; ++i)
            comments.push_back(Json{{"id", 80000 + i},
                                {"user_id", 10002},
                                {"user", {{"id", 10002}, {"name", "山海经漫游者"}}},
                                {"content", JsonText::toStd(QStringLiteral("{\"ops\":[{\"insert\":\"第 %1 条\\n\"}]}").arg(i + 1))},
                                {"like_status", {{"like", {{"count", i}}}}}});
        // Set before the page is pushed, since the page asks for its comments as it opens.
        KelvuTest::api().setReply(QStringLiteral("/v1/comment/list"), FakeReply::envelope(Json{{"list", comments}}));
        Navigator::instance()->push(QStringLiteral("ContentDetailPage"),
                                    {{QStringLiteral("controller"), controllerValue(app)},
                                     {QStringLiteral("preview"), QVariant::fromValue(card(2001, 0, QStringLiteral("书单")))}});
        QVERIFY(app.waitForItem(QStringLiteral("articleList")));
        QQuickItem *list = app.item(QStringLiteral("articleList"));
        // The article's own rows count as well, so with all 1000 comments in, the count is above
        // 1000 and not equal to it.
        QVERIFY(app.waitFor([&] { return list->property("count").toInt() > 1000; }, 10000));
        QVERIFY(app.waitForTransitions());
        // A thousand rows after the body leave the article at its top.
        QVERIFY(list->property("atYBeginning").toBool());
        // Keeps the highest number of cards alive at any step, not the number at the end. In a
        // window 900 high the limit below is 3 * 900 / 100 = 27, so at most 26 cards may exist at
        // once.
        int most = 0;
        const int viewport = app.window().height();
        // The 400 steps only keep the loop from running forever. In a window 900 high a step is
        // 810 px, so a thousand cards of 100 px take about 124 steps. The end is not reached if
        // the steps run out, which the check after the loop reports.
        for (int step = 0; step < 400 && !list->property("atYEnd").toBool(); ++step) {
            list->setProperty("contentY", list->property("contentY").toReal() + viewport * 0.9);
            // Lets the list build the cards that came into view and drop those that left it before
            // they are counted.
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
        // The service is shared by the tests, so the canned list must not reach the pages opened
        // after this one.
        KelvuTest::api().clearReply(QStringLiteral("/v1/comment/list"));
    }

    // "刷新评论" on a list scrolled to its comments, the first in view with its replies open where it has any:
    // the old cards go without a QML warning, and the first card in view comes back where it was (its panel
    // closed, as every card is built anew).
    void aRefreshKeepsTheReadingPlace_data()
    {
        // The value picks the branch that opens the page and names its list. All three then go
        // through the same scrolling, refresh and comparison.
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
        QVERIFY(app.waitForItem(listName, 10000));
        // onTop() is needed because the page of the previous row may still be leaving with a list
        // of the same name.
        QQuickItem *list = onTop(listName);
        // Down to the comments, the refresh button near the top of the view.
        const bool down = app.waitFor([&] {
            // The wait doubles as the scrolling: each poll moves the list 40 px and returns false,
            // which gives it time to load and lay out more rows. Once the button is in the top
            // third, scrolling stops and only the cards are awaited. A short list may reach its
            // end before that, and is accepted there if the button and a card are shown.
            QQuickItem *refresh = onTop(QStringLiteral("commentRefresh"));
            const bool loaded = firstShownCard(list) != nullptr;
            if (refresh && app.isShown(refresh) && refresh->mapToItem(list, QPointF(0, 0)).y() < list->height() / 3)
                return loaded;
            if (list->property("atYEnd").toBool())
                return refresh && app.isShown(refresh) && loaded;
            // The largest contentY that still fills the view. originY is part of it because a
            // ListView may move its origin as it learns its rows' real heights. With origin 0,
            // content 2000, margin 20 and height 800 the end is 1220, so a step from 1200 stops at
            // 1220 and not at 1240.
            const qreal end = list->property("originY").toReal() + list->property("contentHeight").toReal()
                              + list->property("bottomMargin").toReal() - list->height();
            list->setProperty("contentY", std::min(list->property("contentY").toReal() + 40, end));
            return false;
        }, 10000);
        QVERIFY(down);
        QVERIFY(app.waitForTransitions());
        QQuickItem *first = firstShownCard(list);
        QVERIFY(first);
        // Only a count inside the first card is tapped. A card without one is left as it is, and
        // the refresh is then tested with no panel open.
        for (QQuickItem *count : app.items(QStringLiteral("commentReplyCount"))) {
            if (app.isShown(count) && first->isAncestorOf(count)) {
                QVERIFY(app.tap(count));
                QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("commentReplyTile")) != nullptr; }));
                break;
            }
        }
        QVERIFY(app.waitForTransitions());
        // Looked up again, since opening the replies can move the cards. The id and the position
        // are taken only now, with everything at rest, as they are what the refreshed list is held
        // against.
        first = firstShownCard(list);
        const qint64 id = commentIdOf(first);
        const qreal y = first->mapToScene(QPointF(0, 0)).y();
        QVERIFY(app.screenshot(QStringLiteral("comments_refresh_before_%1").arg(page)));

        QVERIFY(app.tap(onTop(QStringLiteral("commentRefresh"))));
        // Loaded again, the same card first in view within a few pixels of where it was.
        QQuickItem *again = nullptr;
        // Cards are compared by id, since a refresh builds new items and the old pointers mean
        // nothing. The loading sign must be gone too, so that a match during the reload does not
        // end the wait.
        const bool back = app.waitFor([&] {
            again = firstShownCard(list);
            return again && commentIdOf(again) == id && !app.isShown(onTop(QStringLiteral("commentsLoading")))
                   && std::abs(again->mapToScene(QPointF(0, 0)).y() - y) <= 4;
        });
        // The message gives the position found and the one expected. A -1 stands for no card in
        // view at all.
        QVERIFY2(back, qPrintable(QStringLiteral("%1 against %2").arg(again ? again->mapToScene(QPointF(0, 0)).y() : -1).arg(y)));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("comments_refresh_after_%1").arg(page)));
    }

    void theFeedPage_data()
    {
        // The second column names the screenshot, so the two shapes of window do not overwrite
        // each other's picture.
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
        // Counts the images that exist, shown or not, and wants exactly two, so a picture built
        // twice fails as well as a missing one.
        QVERIFY(app.waitFor([&] { return app.items(QStringLiteral("feedImage")).size() == 2; }));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(shot));
        QVERIFY(app.resize(QSize(800, 900)));
    }

    void aFeedOpensWhatItRefersTo()
    {
        Navigator::instance()->push(QStringLiteral("FeedDetailPage"),
                                    {{QStringLiteral("controller"), controllerValue(app)}, {QStringLiteral("feedId"), 20003}});
        QVERIFY(app.waitForItem(QStringLiteral("feedResource")));
        // The item can exist before it is visible, and a tap needs it on screen.
        QVERIFY(app.waitFor([&] { return app.isShown(app.item(QStringLiteral("feedResource"))); }));
        QVERIFY(app.tap(QStringLiteral("feedResource")));
        // Asks only that another page is on top, whichever kind the feed refers to.
        QVERIFY(app.waitFor([&] { return app.topPageName() != QStringLiteral("FeedDetailPage"); }));
    }
};

KELVU_GUI_TEST_MAIN(TestCommentView)
#include "tst_comment_view.moc"
