#include "core/config/user_preferences.h"
#include "core/navigation/navigator.h"
#include "core/network/content_preview.h"
#include "fake_service/fake_service.h"
#include "shared_ui/scroll_memory.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

namespace {

const QString detailPath = QStringLiteral("/v1/video/get");
const QString addressPath = QStringLiteral("/v1/video/getPlayAddress");
// The demo's first video: one part, three tags, a comment area.
constexpr qint64 demoVideo = 1001;

QVariant videoCard(qint64 id = demoVideo)
{
    ContentPreview::Fields fields;
    fields.id = id;
    fields.type = 1;
    fields.title = QStringLiteral("【4K】夏日祭烟花大会全程记录");
    return QVariant::fromValue(ContentPreview(fields));
}

} // namespace

// The video page in the real root view against the demo service: opened from a home card, laid out in
// portrait and landscape, its failed state and retry, the composer behind the comment tab, the more and
// folder sheets, and a page closed while its detail is still out.
class TestVideoDetailView : public QObject
{
    Q_OBJECT
    PageFixture app;

    bool open(const QVariant &preview = videoCard())
    {
        Navigator::instance()->push(QStringLiteral("ContentDetailPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                     {QStringLiteral("preview"), preview}});
        return app.topPageName() == QStringLiteral("VideoDetailPage") && app.waitForTransitions();
    }
    QObject *pageState() const
    {
        QObject *page = Navigator::instance()->topPage();
        return page ? page->findChild<QObject *>(QStringLiteral("videoDetailState")) : nullptr;
    }
    // Detail, addresses and related items are in.
    bool filled()
    {
        return app.waitFor([&] {
            QObject *state = pageState();
            return state && state->property("status").toInt() == 2 && !state->property("qualitiesLoading").toBool()
                   && !state->property("relatedLoading").toBool();
        }) && app.waitFor([&] { return app.item(QStringLiteral("relatedTile")) != nullptr; }) && app.waitForTransitions();
    }
    bool coversLoaded()
    {
        return app.waitFor([&] {
            for (QQuickItem *tile : app.items(QStringLiteral("relatedTile"))) {
                for (QQuickItem *image : tile->findChildren<QQuickItem *>()) {
                    if (image->inherits("QQuickImage") && image->property("status").toInt() == 2)
                        return false;
                }
            }
            return true;
        });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup()
    {
        UserPreferences::saveLandscapeSideRatio(1.0 / 3.0);
        ScrollMemory::instance()->clear();
        app.finishTest();
    }

    // A video card of the home tab opens the video page itself; it fills in with the player, the row, the
    // author, the tags and the related items, and the player's back returns to the shell.
    void aHomeCardOpensTheVideoPage()
    {
        QQuickItem *videoCardItem = nullptr;
        QVERIFY(app.waitFor([&] {
            for (QQuickItem *card : app.items(QStringLiteral("contentCard"))) {
                if (app.isShown(card) && card->property("preview").value<ContentPreview>().type() == 1) {
                    videoCardItem = card;
                    return true;
                }
            }
            return false;
        }));
        const auto preview = videoCardItem->property("preview").value<ContentPreview>();
        QVERIFY(app.tap(videoCardItem));
        QCOMPARE(app.topPageName(), QStringLiteral("VideoDetailPage"));
        QVERIFY(filled());
        QVERIFY(app.waitForText(preview.title()));
        QVERIFY(app.waitForText(QStringLiteral("简介")));
        QVERIFY(app.waitForText(preview.title() + QStringLiteral(" · P1")));
        QVERIFY(app.isShown(app.item(QStringLiteral("playerBack"))));
        QVERIFY(!app.isShown(app.item(QStringLiteral("backButton"))));
        QVERIFY(app.isShown(app.item(QStringLiteral("likeAction"))));
        QVERIFY(app.isShown(app.item(QStringLiteral("downloadAction"))));
        QCOMPARE(app.accessibleName(app.item(QStringLiteral("danmakuToggle"))), QStringLiteral("关闭弹幕"));
        QVERIFY(coversLoaded());
        QVERIFY(app.screenshot(QStringLiteral("video_page_portrait")));

        QVERIFY(app.tap(QStringLiteral("playerBack")));
        QVERIFY(app.waitFor([] { return Navigator::instance()->depth() == 1; }));
    }

    // A video whose id is past what a JS number holds: the player asks for its bullet comments and the
    // download entry follows its downloads under that id, not its neighbour's.
    void anIdPastJsNumbersStaysWhole()
    {
        const qint64 id = (qint64(1) << 53) + 1;
        auto &api = KelvuTest::api();
        const Json part{{"part", 1}, {"title", "远方"}};
        api.setReply(detailPath, FakeReply::envelope(Json{{"id", id}, {"title", "远方的视频"}, {"parts", {part}}}));
        const Json url{{"name", "1080P"},
                       {"label", "高清"},
                       {"url", JsonText::toStd(api.baseUrl().toString() + QStringLiteral("/media/demo_part1.mp4"))}};
        api.setReply(addressPath, FakeReply::envelope(Json{
                                      {"videos", {{{"part", 1}, {"title", "远方"}, {"video_url", {url}}}}}}));
        QVERIFY(open(videoCard(id)));
        QVERIFY(app.waitForText(QStringLiteral("远方的视频")));
        const QString danmakuPath = QStringLiteral("/v1/danmaku/get_normal");
        QVERIFY(api.waitForRequests(danmakuPath, 1));
        QCOMPARE(api.lastRequest(danmakuPath).queryValue(QStringLiteral("id")), QString::number(id));
        QVERIFY(app.waitForItem(QStringLiteral("downloadAction")));
        QObject *entry = app.window().contentItem()->findChild<QObject *>(QStringLiteral("downloadEntryState"));
        QVERIFY(entry);
        QCOMPARE(entry->property("videoId").toLongLong(), id);
    }

    // Landscape: the player on the left, the side panel exactly the window's width times the ratio.
    void landscapeGivesTheSidePanelItsShare()
    {
        UserPreferences::saveLandscapeSideRatio(0.4);
        QVERIFY(app.resize(QSize(1500, 900)));
        QVERIFY(open());
        QVERIFY(filled());
        QQuickItem *side = app.item(QStringLiteral("sidePanel"));
        QVERIFY(side);
        QCOMPARE(side->width(), 600.0);
        QCOMPARE(app.item(QStringLiteral("playerSlot"))->width(), 900.0);
        QCOMPARE(app.item(QStringLiteral("playerSlot"))->height(), 900.0);
        QVERIFY(coversLoaded());
        QVERIFY(app.screenshot(QStringLiteral("video_page_landscape")));
        app.setDarkTheme(true);
        QVERIFY(app.screenshot(QStringLiteral("video_page_landscape_dark")));
        app.setDarkTheme(false);
    }

    // A failed detail shows its error with back and "重试"; the retry asks again and fills the page.
    void aFailedDetailOffersBackAndRetry()
    {
        auto &api = KelvuTest::api();
        api.enqueueReply(detailPath, FakeReply::failure(500, QStringLiteral("服务器开小差了")));
        QVERIFY(open());
        QVERIFY(app.waitForText(QStringLiteral("加载失败：服务器开小差了")));
        QVERIFY(app.isShown(app.item(QStringLiteral("backButton"))));
        QVERIFY(app.screenshot(QStringLiteral("video_page_failed")));
        QVERIFY(app.accessiblePress(QStringLiteral("detailRetry")));
        QVERIFY(filled());
        QCOMPARE(api.requestCount(detailPath), 2);
        QVERIFY(app.waitForText(QStringLiteral("【4K】夏日祭烟花大会全程记录")));
    }

    // Without play addresses the slot says so, the page keeps its back, and "发弹幕" finds no player.
    void noAddressesKeepTheBackAndFindNoPlayer()
    {
        KelvuTest::api().enqueueReply(addressPath, FakeReply::envelope(Json{{"videos", Json::array()}}));
        QVERIFY(open());
        QVERIFY(filled());
        QVERIFY(app.waitForText(QStringLiteral("当前没有可用播放地址")));
        QVERIFY(app.isShown(app.item(QStringLiteral("backButton"))));
        QVERIFY(!app.isShown(app.item(QStringLiteral("downloadAction"))));
        QVERIFY(!app.isShown(app.item(QStringLiteral("partChips"))));
        QVERIFY(app.tap(QStringLiteral("composeDanmakuButton")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("播放器尚未准备完成")); }));
    }

    // The composer shows once the switch to the comments has settled, hides on the intro, keeps its text.
    void theComposerWaitsForTheCommentTab()
    {
        QVERIFY(open());
        QVERIFY(filled());
        QQuickItem *composer = app.item(QStringLiteral("commentComposer"));
        QVERIFY(composer && !composer->isVisible());
        QVERIFY(app.tap(QStringLiteral("commentTab")));
        QVERIFY(!composer->isVisible());
        QVERIFY(app.waitFor([&] { return composer->isVisible(); }));
        QCOMPARE(pageState()->property("tabIndex").toInt(), 1);
        // The round button opens the composer, which takes the focus.
        QVERIFY(app.waitFor([&] { return app.isShown(app.item(QStringLiteral("comment-composer-send"))); }));
        QVERIFY(app.tap(QStringLiteral("comment-composer-send")));
        QVERIFY(app.waitFor([&] { return pageState()->property("composerFull").toBool(); }));
        QQuickItem *input = app.item(QStringLiteral("inlineEmojiField"));
        QVERIFY(app.waitFor([&] { return input->hasActiveFocus(); }));
        QVERIFY(app.typeInto(input, QStringLiteral("烟花好美")));
        QCOMPARE(app.item(QStringLiteral("commentScroll"))->property("bottomMargin").toInt(), 160);
        QVERIFY(app.screenshot(QStringLiteral("video_page_comments")));

        QVERIFY(app.tap(QStringLiteral("introTab")));
        QVERIFY(app.waitFor([&] { return !composer->isVisible(); }));
        QVERIFY(app.tap(QStringLiteral("commentTab")));
        QVERIFY(app.waitFor([&] { return composer->isVisible(); }));
        QCOMPARE(input->property("text").toString(), QStringLiteral("烟花好美"));
    }

    // The more sheet lists forward, copy and refresh; copying puts the item's link on the clipboard; Esc
    // closes the sheet.
    void theMoreSheetCopiesTheLink()
    {
        QVERIFY(open());
        QVERIFY(filled());
        QVERIFY(app.tap(QStringLiteral("moreAction")));
        QVERIFY(app.waitForItem(QStringLiteral("moreItem_copy")));
        QCOMPARE(app.topPageName(), QStringLiteral("ContentMoreSheet"));
        QVERIFY(app.isShown(app.item(QStringLiteral("moreItem_forward"))));
        QVERIFY(!app.item(QStringLiteral("moreItem_delete")));
        QVERIFY(app.screenshot(QStringLiteral("video_more_sheet")));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return app.topPageName() == QStringLiteral("VideoDetailPage"); }));

        QVERIFY(app.tap(QStringLiteral("moreAction")));
        QVERIFY(app.waitForItem(QStringLiteral("moreItem_copy")));
        QVERIFY(app.tap(QStringLiteral("moreItem_copy")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("链接已复制")); }));
        QVERIFY(app.platform().clipboard.texts.last().endsWith(QStringLiteral("video/1001")));
    }

    // Signed in, the star opens the member's folders; choosing one collects the item there.
    void theFolderSheetCollects()
    {
        QVERIFY(app.signIn());
        // One no demo folder holds yet; the star waits for the status, which decides adding or removing.
        QVERIFY(open(videoCard(1003)));
        QVERIFY(filled());
        QVERIFY(KelvuTest::api().waitForRequests(QStringLiteral("/v1/favorite/is_favorite"), 1));
        QVERIFY(app.tap(QStringLiteral("favoriteAction")));
        QVERIFY(app.waitForItem(QStringLiteral("folderTile1")));
        QVERIFY(app.waitForText(QStringLiteral("选择收藏夹")));
        QVERIFY(app.screenshot(QStringLiteral("video_folder_sheet")));
        QVERIFY(app.tap(QStringLiteral("folderTile1")));
        QVERIFY(app.waitFor([&] { return app.notices().contains(QStringLiteral("已收藏到「稍后再看」")); }));
        QVERIFY(app.waitForText(QStringLiteral("已收藏")));
    }

    // A page closed while its detail is out takes the late reply without a trace.
    void aPageClosedMidRequestIgnoresTheReply()
    {
        auto &api = KelvuTest::api();
        api.holdReplies(detailPath);
        QVERIFY(open());
        QVERIFY(api.waitForRequests(detailPath, 1));
        QVERIFY(app.isShown(app.item(QStringLiteral("detailLoading"))));
        QVERIFY(app.tap(QStringLiteral("backButton")));
        QVERIFY(app.waitFor([] { return Navigator::instance()->depth() == 1; }));
        api.releaseAllHeld(detailPath);
        QVERIFY(app.waitFor([&] { return api.heldCount(detailPath) == 0; }));
        QVERIFY(app.settle());
        QCOMPARE(Navigator::instance()->depth(), 1);
    }
};

KELVU_GUI_TEST_MAIN(TestVideoDetailView)
#include "tst_video_detail_view.moc"
