#include "app/notice_host.h"
#include "core/navigation/navigator.h"
#include "fake_service/fake_service.h"
#include "features/home/content_preview.h"
#include "support/page_fixture.h"
#include "support/test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>

namespace {

const QString articlePath = QStringLiteral("/v1/article/get");

Json articleReply()
{
    Json article{{"id", 902},
                 {"title", "导出对话框的文章"},
                 {"content", "# 标题\n\n一段正文，用来导出。\n"},
                 {"view_count", 10},
                 {"comment_count", 1},
                 {"created_at", "2024-03-05 09:07:00"}};
    return Json{{"article", article}, {"user", {{"id", 106}, {"name", "晚风与猫"}}}};
}

ContentPreview preview()
{
    ContentPreview::Fields fields;
    fields.id = 902;
    fields.title = QStringLiteral("导出对话框的文章");
    fields.authorName = QStringLiteral("晚风与猫");
    fields.type = ContentPreview::articleType;
    return ContentPreview(fields);
}

} // namespace

// The export entry of the article's more sheet on screen: the dialog and its choices, Esc, a run to the share
// question and its notice.
class TestExportDialogView : public QObject
{
    Q_OBJECT
    PageFixture app;

    bool openExportDialog()
    {
        KelvuTest::api().setReply(articlePath, FakeReply::envelope(articleReply()));
        Navigator::instance()->push(QStringLiteral("ArticleDetailPage"),
                                    {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(&app.controller())},
                                     {QStringLiteral("preview"), QVariant::fromValue(preview())}});
        if (!app.waitForItem(QStringLiteral("moreAction"), 10000)) {
            qInfo("no more action");
            return false;
        }
        // The row offers the export once the body has arrived, with the article's list.
        if (!app.waitForItem(QStringLiteral("articleList"), 10000)) {
            qInfo("no body");
            return false;
        }
        if (!app.tap(QStringLiteral("moreAction")) || !app.waitForItem(QStringLiteral("moreItem_export_article"))) {
            qInfo("no export item");
            return false;
        }
        if (!app.waitForTransitions() || !app.tap(QStringLiteral("moreItem_export_article"))) {
            qInfo("export item not tapped");
            return false;
        }
        return app.waitForItem(QStringLiteral("exportConfirm")) && app.waitForTransitions();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(app.start()); }
    void cleanup() { app.finishTest(); }

    void theDialogShowsItsChoicesAndClosesOnEsc()
    {
        QVERIFY(openExportDialog());
        QVERIFY(app.itemWithText(QStringLiteral("导出文章")));
        QVERIFY(app.isShown(app.item(QStringLiteral("scaleSection"))));
        QCOMPARE(app.item(QStringLiteral("scaleValue"))->property("text").toString(), QStringLiteral("×2.0"));
        QVERIFY(app.screenshot(QStringLiteral("export_dialog_image")));

        // Markdown hides the text size; the footer's box takes a tap on its row.
        QVERIFY(app.tap(QStringLiteral("formatMarkdown")));
        QVERIFY(app.waitFor([&] { return !app.isShown(app.item(QStringLiteral("scaleSection"))); }));
        QVERIFY(app.accessiblePress(QStringLiteral("exportFooter")));
        QVERIFY(app.waitFor([&] { return app.item(QStringLiteral("exportFooter"))->property("on").toBool(); }));
        QVERIFY(app.tap(QStringLiteral("exportComments")));
        QVERIFY(app.waitForText(QStringLiteral("包含评论数量：0 条")));
        QVERIFY(app.screenshot(QStringLiteral("export_dialog_markdown")));

        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] { return !app.item(QStringLiteral("exportConfirm")); }));
        QCOMPARE(app.topPageName(), QStringLiteral("ArticleDetailPage"));
    }

    void aMarkdownExportEndsWithTheShareQuestion()
    {
        QVERIFY(openExportDialog());
        QVERIFY(app.tap(QStringLiteral("formatMarkdown")));
        QVERIFY(app.tap(QStringLiteral("exportConfirm")));
        QVERIFY(app.waitForText(QStringLiteral("导出完成"), 10000));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.itemWithText(QStringLiteral("文章已保存到本地，是否分享？")));
        const QString saved = QDir::home().filePath(QStringLiteral("Documents/Kelvu Client/导出对话框的文章/导出对话框的文章.md"));
        QVERIFY(QFileInfo::exists(saved));
        QVERIFY(app.screenshot(QStringLiteral("export_share_question")));
        QVERIFY(app.tap(QStringLiteral("cancelButton")));
        QVERIFY(app.waitFor([&] {
            return NoticeHost::instance()->history().contains(QStringLiteral("导出成功，文件已保存到本地"));
        }));
    }

    void theImageExportShowsItsProgress()
    {
        QVERIFY(openExportDialog());
        QVERIFY(app.tap(QStringLiteral("exportConfirm")));
        QVERIFY(app.waitForText(QStringLiteral("导出完成"), 20000));
        const QString saved = QDir::home().filePath(QStringLiteral("Pictures/Kelvu Client/导出对话框的文章.png"));
        QVERIFY(QFileInfo::exists(saved));
        QVERIFY(app.waitForTransitions());
        QVERIFY(app.screenshot(QStringLiteral("export_image_done")));
        app.key(Qt::Key_Escape);
        QVERIFY(app.waitFor([&] {
            return NoticeHost::instance()->history().contains(QStringLiteral("导出成功，文件已保存到本地"));
        }));
    }
};

KELVU_GUI_TEST_MAIN(TestExportDialogView)
#include "tst_export_dialog_view.moc"
