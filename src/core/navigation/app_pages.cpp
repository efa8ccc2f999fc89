#include "core/navigation/page_registry.h"

#include <QMetaProperty>
#include <QMetaType>
#include <QVariant>

namespace {

// The type of the card a content page is pushed with, read by name: the card may be a record or a map.
int previewType(const QVariantMap &properties)
{
    const QVariant preview = properties.value(QStringLiteral("preview"));
    if (preview.typeId() == QMetaType::QVariantMap)
        return preview.toMap().value(QStringLiteral("type"), -1).toInt();
    const QMetaObject *meta = preview.metaType().metaObject();
    if (!meta)
        return -1;
    const int index = meta->indexOfProperty("type");
    return index < 0 ? -1 : meta->property(index).readOnGadget(preview.constData()).toInt();
}

} // namespace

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
    // controller, preview: a video's card opens the video page, every other card the article page
    registry.registerDispatch(QStringLiteral("ContentDetailPage"), [](const QVariantMap &properties) {
        return previewType(properties) == 1 ? QStringLiteral("VideoDetailPage") : QStringLiteral("ArticleDetailPage");
    });
    registry.registerPage(QStringLiteral("VideoDetailPage"),
                          PageRegistry::moduleFile(QStringLiteral("features/video/VideoDetailPage.qml"))); // controller, preview
    registry.registerPage(QStringLiteral("ArticleDetailPage"), // controller, preview
                          PageRegistry::moduleFile(QStringLiteral("features/video/ArticleDetailPage.qml")));
    registry.registerStub(QStringLiteral("FeedDetailPage"), QStringLiteral("动态详情"));    // controller, feedId
    registry.registerPage(QStringLiteral("ImagePreviewPage"), // uri, title, heroTag, uris, initialIndex
                          PageRegistry::moduleFile(QStringLiteral("core/widgets/ImagePreviewPage.qml")));
    registry.registerPage(QStringLiteral("ArticleTextCopyPage"), // text
                          PageRegistry::moduleFile(QStringLiteral("features/content/ArticleTextCopyPage.qml")));
    registry.registerSheet(QStringLiteral("EmojiPickerSheet"), // its page's picked(span) hands on every pick
                           PageRegistry::moduleFile(QStringLiteral("core/widgets/EmojiPickerSheet.qml")));
    // The interaction row's sheets
    registry.registerSheet(QStringLiteral("FavoriteFolderSheet"),
                           PageRegistry::moduleFile(QStringLiteral("features/video/FavoriteFolderSheet.qml"))); // removing, folders
    registry.registerSheet(QStringLiteral("CoinSheet"), PageRegistry::moduleFile(QStringLiteral("features/video/CoinSheet.qml")));
    registry.registerSheet(QStringLiteral("ContentMoreSheet"),
                           PageRegistry::moduleFile(QStringLiteral("features/video/ContentMoreSheet.qml"))); // items

    // The shell's own pages
    registry.registerPage(QStringLiteral("SearchPage"),
                          PageRegistry::moduleFile(QStringLiteral("app/SearchPage.qml"))); // controller
    registry.registerSheet(QStringLiteral("LatestMarkSheet"),
                           PageRegistry::moduleFile(QStringLiteral("app/LatestMarkSheet.qml"))); // markedByMe
    registry.registerPage(QStringLiteral("HistoryPage"),
                          PageRegistry::moduleFile(QStringLiteral("app/HistoryPage.qml"))); // controller
    registry.registerPage(QStringLiteral("FavoriteFoldersPage"),
                          PageRegistry::moduleFile(QStringLiteral("app/FavoriteFoldersPage.qml"))); // controller
    registry.registerPage(QStringLiteral("FavoriteItemsPage"),
                          PageRegistry::moduleFile(QStringLiteral("app/FavoriteItemsPage.qml"))); // controller, folder
    registry.registerPage(QStringLiteral("TagArticlesPage"),
                          PageRegistry::moduleFile(QStringLiteral("features/home/TagArticlesPage.qml"))); // controller, tag

    // Video playback
    registry.registerStub(QStringLiteral("FullscreenVideoOverlay"), QStringLiteral("全屏播放"));
    registry.registerSheetStub(QStringLiteral("DanmakuComposeSheet"), QStringLiteral("发弹幕"));
    // player, volume, speed, defaultQuality, qualityOptions, autoPlay; calls player.changeVolume, changeSpeed,
    // changeDefaultQuality and changeAutoPlay
    registry.registerSheetStub(QStringLiteral("PlayerSettingsSheet"), QStringLiteral("播放器设置"));

    // Offline downloads
    const auto download = [](const QString &file) {
        return PageRegistry::moduleFile(QStringLiteral("features/download/") + file);
    };
    // Each with an optional "manager", the download engine (the process-wide one when not given)
    registry.registerPage(QStringLiteral("DownloadPage"), download(QStringLiteral("DownloadPage.qml")));
    registry.registerPage(QStringLiteral("DownloadSettingsPage"),
                          download(QStringLiteral("DownloadSettingsPage.qml")));
    // title, files ([{part, path}]), initialPart
    registry.registerPage(QStringLiteral("LocalVideoPlayer"), download(QStringLiteral("LocalVideoPlayer.qml")));
    // Opened through DownloadPickerSheet.show
    registry.registerSheet(QStringLiteral("DownloadPickerSheet"), download(QStringLiteral("DownloadPicker.qml")));
    registry.registerSheet(QStringLiteral("DownloadConcurrencySheet"),
                           download(QStringLiteral("ConcurrencySheet.qml")));
    registry.registerSheet(QStringLiteral("ExportPartPickerSheet"),
                           download(QStringLiteral("ExportPartPickerSheet.qml")));
    registry.registerSheet(QStringLiteral("ExportProgressDialog"),
                           download(QStringLiteral("ExportProgressDialog.qml")));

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
