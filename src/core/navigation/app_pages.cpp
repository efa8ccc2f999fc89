#include "core/navigation/page_registry.h"

// One line per page. The properties a caller pushes with are the page's: "controller" (the app controller)
// and the values each page is built from.
void registerAppPages(PageRegistry &registry)
{
    // What every page asks through: the confirmation dialog and the choice sheet
    registry.registerSheet(QStringLiteral("ConfirmDialog"),
                           PageRegistry::moduleFile(QStringLiteral("app/ConfirmDialog.qml")));
    registry.registerSheet(QStringLiteral("ChoiceSheet"),
                           PageRegistry::moduleFile(QStringLiteral("app/ChoiceSheet.qml")));

    // Content pages and comments
    registry.registerStub(QStringLiteral("ContentDetailPage"), QStringLiteral("内容详情")); // controller, preview
    registry.registerStub(QStringLiteral("VideoDetailPage"), QStringLiteral("视频详情"));   // controller, preview
    registry.registerStub(QStringLiteral("ArticleDetailPage"), QStringLiteral("文章详情")); // controller, preview
    registry.registerStub(QStringLiteral("FeedDetailPage"), QStringLiteral("动态详情"));    // controller, feedId
    registry.registerStub(QStringLiteral("ImagePreviewPage"), QStringLiteral("图片预览"));
    registry.registerStub(QStringLiteral("ArticleTextCopyPage"), QStringLiteral("选择并复制"));

    // The shell's own pages
    registry.registerStub(QStringLiteral("SearchPage"), QStringLiteral("搜索"));
    registry.registerStub(QStringLiteral("HistoryPage"), QStringLiteral("历史记录"));
    registry.registerStub(QStringLiteral("FavoriteFoldersPage"), QStringLiteral("我的收藏"));
    registry.registerStub(QStringLiteral("FavoriteItemsPage"), QStringLiteral("收藏内容"));
    registry.registerPage(QStringLiteral("TagArticlesPage"),
                          PageRegistry::moduleFile(QStringLiteral("features/home/TagArticlesPage.qml"))); // controller, tag

    // Video playback
    registry.registerStub(QStringLiteral("FullscreenVideoOverlay"), QStringLiteral("全屏播放"));

    // Offline downloads
    registry.registerStub(QStringLiteral("DownloadPage"), QStringLiteral("下载管理"));
    registry.registerStub(QStringLiteral("LocalVideoPlayer"), QStringLiteral("本地播放"));
    registry.registerStub(QStringLiteral("DownloadSettingsPage"), QStringLiteral("下载设置"));

    // Community and account pages
    registry.registerStub(QStringLiteral("UserProfilePage"), QStringLiteral("用户主页"));
    registry.registerStub(QStringLiteral("FollowListPage"), QStringLiteral("关注列表"));
    registry.registerPage(QStringLiteral("BlacklistPage"),
                          PageRegistry::moduleFile(QStringLiteral("features/user/BlacklistPage.qml"))); // controller
    registry.registerStub(QStringLiteral("MessageDetailPage"), QStringLiteral("私信"));
    registry.registerSheet(QStringLiteral("LoginSheet"),
                           PageRegistry::moduleFile(QStringLiteral("features/auth/LoginSheet.qml"))); // controller
    registry.registerPage(QStringLiteral("AccountManagePage"),
                          PageRegistry::moduleFile(QStringLiteral("features/auth/AccountManagePage.qml"))); // controller
    registry.registerStub(QStringLiteral("SignPage"), QStringLiteral("每日签到"));
    registry.registerStub(QStringLiteral("SignRankPage"), QStringLiteral("今日签到排行"));
    registry.registerStub(QStringLiteral("AssetsPage"), QStringLiteral("我的资产"));
    registry.registerStub(QStringLiteral("FeedComposePage"), QStringLiteral("发布动态"));
    registry.registerStub(QStringLiteral("FeedForwardPage"), QStringLiteral("转发到动态"));

    // Creator submissions
    registry.registerStub(QStringLiteral("SubmissionsPage"), QStringLiteral("我的投稿"));
    registry.registerStub(QStringLiteral("SubmissionDetailPage"), QStringLiteral("投稿详情"));
    registry.registerStub(QStringLiteral("SubmissionEditorPage"), QStringLiteral("编辑投稿"));

    // Settings, diagnostics and updates
    registry.registerStub(QStringLiteral("SettingsPage"), QStringLiteral("设置"));
    registry.registerStub(QStringLiteral("PlayerSettingsPage"), QStringLiteral("播放设置"));
    registry.registerStub(QStringLiteral("DanmakuSettingsPage"), QStringLiteral("弹幕设置"));
    registry.registerStub(QStringLiteral("ArticleReaderSettingsPage"), QStringLiteral("阅读设置"));
    registry.registerStub(QStringLiteral("ProfileEditPage"), QStringLiteral("编辑资料"));
    registry.registerStub(QStringLiteral("NetworkDiagnosticsPage"), QStringLiteral("网络诊断"));
}
