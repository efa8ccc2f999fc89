#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "fake_service/fake_service.h"
#include "features/home/records/favorite_folder.h"
#include "support/await_task.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

namespace {

const QString historyPath = QStringLiteral("/v1/history/get");
const QString foldersPath = QStringLiteral("/v1/favorite/get_favorite_list");
const QString itemsPath = QStringLiteral("/v1/favorite/get_favorite_item");
const QString removePath = QStringLiteral("/v1/favorite/remove_favorite_by_resource");

// The demo's folders: 1 has no description, 3 holds four items.
const FavoriteFolder plainFolder(1, QStringLiteral("默认收藏夹"), QString(), 3);
const FavoriteFolder studyFolder(3, QStringLiteral("学习资料"), QStringLiteral("编程与硬件"), 4);

FakeReply emptyList()
{
    return FakeReply::envelope(Json{{"list", Json::array()}});
}

} // namespace

// The history, favourite folders and folder items pages on the real root view and controller against the
// demo's routes: their states, paging, and the removal of a card from a folder.
class TestMemberPagesView : public QObject
{
    Q_OBJECT
    PageFixture app;

    bool push(const QString &name, QVariantMap arguments = {})
    {
        arguments.insert(QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller()));
        Navigator::instance()->push(name, arguments);
        return app.topPageName() == name && app.waitForTransitions();
    }
    bool openFolder(const FavoriteFolder &folder)
    {
        return push(QStringLiteral("FavoriteItemsPage"), {{QStringLiteral("folder"), QVariant::fromValue(folder)}});
    }
    int shownCards() const
    {
        int shown = 0;
        for (QQuickItem *card : app.items(QStringLiteral("contentCard")))
            shown += app.isShown(card) ? 1 : 0;
        return shown;
    }
    bool settled()
    {
        return app.waitFor([&] {
            AppController &c = app.controller();
            return !c.historyLoading() && !c.historyLoadingMore() && !c.favoritesLoading()
                   && !c.favoriteItemsLoadingMore();
        });
    }
    // Until no cover in view is still loading, so a screenshot shows them.
    bool coversShown()
    {
        return app.waitFor([&] {
            for (QQuickItem *image : app.items(QStringLiteral("coverImage"))) {
                if (app.isShown(image) && image->property("status").toInt() == 2) // Loading
                    return false;
            }
            return true;
        });
    }
    // Signed in, after the first history page the profile tab asks for at every sign-in has come.
    bool signInSettled()
    {
        return app.signIn() && KelvuTest::api().waitForRequests(historyPath, 1) && settled();
    }
    QStringList pathsSince(qsizetype first) const
    {
        QStringList paths;
        const QList<FakeRequest> requests = KelvuTest::api().requests();
        for (qsizetype i = first; i < requests.size(); ++i) {
            if (requests.at(i).path.startsWith(QStringLiteral("/v1/favorite/")))
                paths.append(requests.at(i).path);
        }
        return paths;
    }
    // Signed in, on folder 3's page with its items shown; then the first card's remove button.
    QQuickItem *removeButtonOfStudyFolder()
    {
        if (!app.signIn() || !openFolder(studyFolder) || !app.waitForItem(QStringLiteral("cardRemove")) || !settled())
            return nullptr;
        return app.item(QStringLiteral("cardRemove"));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup()
    {
        KelvuTest::api().clearReply(historyPath);
        KelvuTest::api().clearReply(foldersPath);
        KelvuTest::api().clearReply(itemsPath);
        KelvuTest::api().clearReply(removePath);
        app.finishTest();
    }

    // Ten cards a page, pages asked with the cursor of the one before, until the service has no more.
    void historyPagesToItsEnd()
    {
        auto &api = KelvuTest::api();
        QVERIFY(signInSettled());
        const int before = api.requestCount(historyPath);
        QVERIFY(push(QStringLiteral("HistoryPage")));
        QVERIFY(app.waitForText(QStringLiteral("历史记录")));
        QVERIFY(api.waitForRequests(historyPath, before + 1));
        QVERIFY(settled());
        QVERIFY(app.waitFor([&] { return shownCards() > 0; }));
        QCOMPARE(app.controller().historyItems().size(), 10);
        QVERIFY(coversShown());
        QVERIFY(app.screenshot(QStringLiteral("history_grid")));

        QQuickItem *list = app.item(QStringLiteral("contentGridList"));
        QVERIFY(app.scrollToEnd(list));
        QVERIFY(api.waitForRequests(historyPath, before + 2));
        QVERIFY(!api.lastRequest(historyPath).queryValue(QStringLiteral("start_time")).isEmpty());
        QVERIFY(settled());
        // The second page's rows may still be coming into the list: its end is where they end.
        QVERIFY(app.waitFor([&] {
            app.scrollToEnd(list);
            return app.controller().historyItems().size() == 24;
        }));
        QVERIFY(app.scrollToEnd(list));
        QVERIFY(app.waitForText(QStringLiteral("已经到底了")));
        QCOMPARE(api.requestCount(historyPath), before + 3);
    }

    // A failed first page shows its text and "重试"; asked again, an empty history says so.
    void historyFailureIsRetriedAndEmptySaysSo()
    {
        auto &api = KelvuTest::api();
        // Both the profile tab's load at the sign-in and the page's own fail, so nothing is held.
        api.enqueueReply(historyPath, FakeReply::failure(500, QStringLiteral("历史服务繁忙")));
        api.enqueueReply(historyPath, FakeReply::failure(500, QStringLiteral("历史服务繁忙")));
        QVERIFY(signInSettled());
        const int before = api.requestCount(historyPath);
        QVERIFY(push(QStringLiteral("HistoryPage")));
        QVERIFY(app.waitForText(QStringLiteral("历史服务繁忙")));
        api.setReply(historyPath, emptyList());
        QVERIFY(app.accessiblePress(QStringLiteral("messageRetry")));
        QVERIFY(app.waitForText(QStringLiteral("还没有浏览记录")));
        QCOMPARE(api.requestCount(historyPath), before + 2);
        QVERIFY(app.screenshot(QStringLiteral("history_empty")));
    }

    // A visitor is told to sign in, without a spinner, a retry or a request.
    void foldersSignedOutAskToSignIn()
    {
        QVERIFY(push(QStringLiteral("FavoriteFoldersPage")));
        QVERIFY(app.waitForText(QStringLiteral("登录后可查看收藏夹")));
        QVERIFY(!app.isShown(app.item(QStringLiteral("foldersLoading"))));
        QVERIFY(!app.isShown(app.item(QStringLiteral("messageRetry"))));
        QCOMPARE(KelvuTest::api().requestCount(foldersPath), 0);
    }

    // One row a folder: its description, or its count and " 个内容" without one; the count at the end. A
    // row opens the folder.
    void foldersListAndOpen()
    {
        QVERIFY(app.signIn());
        QVERIFY(push(QStringLiteral("FavoriteFoldersPage")));
        QVERIFY(app.waitForText(QStringLiteral("默认收藏夹")));
        QVERIFY(settled());
        QStringList subtitles;
        for (QQuickItem *label : app.items(QStringLiteral("folderSubtitle")))
            subtitles.append(label->property("text").toString());
        QVERIFY2(subtitles.contains(QStringLiteral("3 个内容")), qPrintable(subtitles.join(u'|')));
        QVERIFY(subtitles.contains(QStringLiteral("有空一定看")));
        QVERIFY(app.itemWithText(QStringLiteral("编程与硬件")));
        QVERIFY(app.itemWithText(QStringLiteral("4")));
        QVERIFY(app.screenshot(QStringLiteral("favorite_folders")));

        QVERIFY(app.tap(app.itemWithText(QStringLiteral("学习资料"))));
        QCOMPARE(app.topPageName(), QStringLiteral("FavoriteItemsPage"));
        QCOMPARE(app.topPageArguments().value(QStringLiteral("folder")).value<FavoriteFolder>().id(), qint64(3));
        QVERIFY(app.waitForItem(QStringLiteral("cardRemove")));
        QVERIFY(settled());
        QVERIFY(app.waitFor([&] { return shownCards() == 4; }));
        QCOMPARE(KelvuTest::api().lastRequest(itemsPath).queryValue(QStringLiteral("favorite_id")),
                 QStringLiteral("3"));
        QVERIFY(coversShown());
        QVERIFY(app.screenshot(QStringLiteral("favorite_items")));
    }

    void emptyFavouritesSaySo_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        QTest::newRow("no folders") << "FavoriteFoldersPage" << foldersPath << "还没有收藏夹";
        QTest::newRow("empty folder") << "FavoriteItemsPage" << itemsPath << "收藏夹里还没有内容";
    }
    void emptyFavouritesSaySo()
    {
        QFETCH(QString, page);
        QFETCH(QString, path);
        QFETCH(QString, text);
        QVERIFY(app.signIn());
        QVERIFY(settled());
        KelvuTest::api().setReply(path, emptyList());
        QVariantMap arguments;
        if (page == QStringLiteral("FavoriteItemsPage"))
            arguments.insert(QStringLiteral("folder"), QVariant::fromValue(plainFolder));
        QVERIFY(push(page, arguments));
        QVERIFY(app.waitForText(text));
    }

    // Another folder's items, all the controller holds while this folder's first page is on the way or
    // failed, never show under this folder's title.
    void aFolderNeverShowsAnotherFoldersItems()
    {
        auto &api = KelvuTest::api();
        QVERIFY(removeButtonOfStudyFolder());
        QVERIFY(app.tap(QStringLiteral("backButton")));
        api.holdReplies(itemsPath);
        QVERIFY(openFolder(plainFolder));
        QVERIFY(api.waitForRequests(itemsPath, 2));
        QCOMPARE(shownCards(), 0);
        api.releaseAllHeld(itemsPath);
        api.stopHolding(itemsPath);
        QVERIFY(settled());
        QVERIFY(app.waitFor([&] { return shownCards() == 3; }));

        QVERIFY(app.tap(QStringLiteral("backButton")));
        api.setReply(itemsPath, FakeReply::failure(500, QStringLiteral("收藏服务繁忙")));
        QVERIFY(openFolder(studyFolder));
        QVERIFY(app.waitForText(QStringLiteral("收藏服务繁忙")));
        QCOMPARE(shownCards(), 0);
    }

    // Neither "取消" nor Esc sends anything.
    void aDeclinedRemovalSendsNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel") << false;
        QTest::newRow("escape") << true;
    }
    void aDeclinedRemovalSendsNothing()
    {
        QFETCH(bool, escape);
        QQuickItem *remove = removeButtonOfStudyFolder();
        QVERIFY(remove);
        const qsizetype before = KelvuTest::api().requests().size();
        QVERIFY(app.accessiblePress(remove));
        QVERIFY(app.waitForText(QStringLiteral("移出收藏夹？")));
        const QString message = app.item(QStringLiteral("confirmMessage"))->property("text").toString();
        QVERIFY2(message.startsWith(QStringLiteral("将「")) && message.contains(QStringLiteral("」从「学习资料」移出。\n可在内容详情页重新收藏。")),
                 qPrintable(message));
        if (escape)
            app.key(Qt::Key_Escape);
        else
            QVERIFY(app.tap(QStringLiteral("cancelButton")));
        QVERIFY(app.waitForTransitions());
        QCOMPARE(app.topPageName(), QStringLiteral("FavoriteItemsPage"));
        QCOMPARE(pathsSince(before), QStringList());
        QCOMPARE(shownCards(), 4);
    }

    // Confirmed: the removal with the folder, the item and its type, then the folder's first page, then the
    // folders, then the notice.
    void aConfirmedRemovalRemovesAndReloads()
    {
        auto &api = KelvuTest::api();
        QQuickItem *remove = removeButtonOfStudyFolder();
        QVERIFY(remove);
        const auto preview = app.controller().favoriteItems().first();
        const qsizetype before = api.requests().size();
        QVERIFY(app.tap(remove));
        QVERIFY(app.waitForText(QStringLiteral("移出收藏夹？")));
        QVERIFY(app.screenshot(QStringLiteral("favorite_items_remove_dialog")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("已移出收藏夹")); }));
        QCOMPARE(pathsSince(before), (QStringList{removePath, itemsPath, foldersPath}));
        const Json body = api.lastRequest(removePath).jsonBody().value_or(Json::object());
        QCOMPARE(body.value("list_id", qint64(0)), qint64(3));
        QCOMPARE(body.value("resource_id", qint64(0)), preview.id());
        QCOMPARE(body.value("type", -1), preview.type());
        QVERIFY(!api.lastRequest(itemsPath).hasQuery(QStringLiteral("last_id"))
                || api.lastRequest(itemsPath).queryValue(QStringLiteral("last_id")) == QStringLiteral("0"));
        QVERIFY(settled());
        QVERIFY(app.waitFor([&] { return shownCards() == 3; }));

        // Put back, so the demo's folder keeps its items for the other tests.
        KELVU_AWAIT(app.controller().addFavorite(3, preview.id(), preview.type()));
    }

    // A refused removal keeps the card and says why.
    void aFailedRemovalSaysWhy()
    {
        auto &api = KelvuTest::api();
        QQuickItem *remove = removeButtonOfStudyFolder();
        QVERIFY(remove);
        api.setReply(removePath, FakeReply::failure(0, QStringLiteral("收藏夹不存在")));
        const qsizetype before = api.requests().size();
        QVERIFY(app.tap(remove));
        QVERIFY(app.waitForItem(QStringLiteral("confirmButton")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("移出失败：收藏夹不存在")); }));
        QCOMPARE(pathsSince(before), QStringList{removePath});
        QCOMPARE(shownCards(), 4);
    }

    // Closed while the removal is on the way, the page still sends the reloads and shows no notice.
    void aPageClosedMidRemovalStillReloads()
    {
        auto &api = KelvuTest::api();
        QQuickItem *remove = removeButtonOfStudyFolder();
        QVERIFY(remove);
        const auto preview = app.controller().favoriteItems().first();
        api.holdReplies(removePath);
        const qsizetype before = api.requests().size();
        QVERIFY(app.tap(remove));
        QVERIFY(app.waitForItem(QStringLiteral("confirmButton")));
        QVERIFY(app.tap(QStringLiteral("confirmButton")));
        QVERIFY(api.waitForRequests(removePath, 1));
        QVERIFY(app.waitForTransitions());
        QPointer<QObject> pageState =
            Navigator::instance()->topPage()->findChild<QObject *>(QStringLiteral("favoriteItemsPageState"));
        QVERIFY(pageState);
        QVERIFY(app.tap(QStringLiteral("backButton")));
        QCOMPARE(app.topPageName(), QString());
        QVERIFY(app.waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !pageState;
        }));
        api.releaseAllHeld(removePath);
        api.stopHolding(removePath);
        QVERIFY(app.waitFor([&] { return pathsSince(before).size() == 3; }));
        QCOMPARE(pathsSince(before), (QStringList{removePath, itemsPath, foldersPath}));
        QVERIFY(settled());
        QVERIFY2(app.notices().isEmpty(), qPrintable(app.notices().join(u'|')));

        KELVU_AWAIT(app.controller().addFavorite(3, preview.id(), preview.type()));
    }
};

KELVU_GUI_TEST_MAIN(TestMemberPagesView)
#include "tst_member_pages_view.moc"
