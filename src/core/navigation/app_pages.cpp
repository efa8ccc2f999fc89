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
                           PageRegistry::moduleFile(QStringLiteral("shared_ui/ConfirmDialog.qml")));
    registry.registerSheet(QStringLiteral("ChoiceSheet"),
                           PageRegistry::moduleFile(QStringLiteral("shared_ui/ChoiceSheet.qml")));

    // Content pages and comments
    // controller, preview: a video's card opens the video page, every other card the article page
    registry.registerDispatch(QStringLiteral("ContentDetailPage"), [](const QVariantMap &properties) {
        return previewType(properties) == 1 ? QStringLiteral("VideoDetailPage") : QStringLiteral("ArticleDetailPage");
    });
    registry.registerPage(QStringLiteral("VideoDetailPage"),
                          PageRegistry::moduleFile(QStringLiteral("features/video/pages/VideoDetailPage.qml"))); // controller, preview
    registry.registerPage(QStringLiteral("ArticleDetailPage"), // controller, preview
                          PageRegistry::moduleFile(QStringLiteral("features/video/pages/ArticleDetailPage.qml")));
    registry.registerPage(QStringLiteral("FeedDetailPage"), // controller, feedId
                          PageRegistry::moduleFile(QStringLiteral("features/video/pages/FeedDetailPage.qml")));
    registry.registerPage(QStringLiteral("ImagePreviewPage"), // uri, title, heroTag, uris, initialIndex
                          PageRegistry::moduleFile(QStringLiteral("core/widgets/ImagePreviewPage.qml")));
    registry.registerPage(QStringLiteral("ArticleTextCopyPage"), // text
                          PageRegistry::moduleFile(QStringLiteral("features/content/ArticleTextCopyPage.qml")));
    registry.registerSheet(QStringLiteral("EmojiPickerSheet"), // its page's picked(span) hands on every pick
                           PageRegistry::moduleFile(QStringLiteral("core/widgets/EmojiPickerSheet.qml")));
    // The interaction row's sheets
    registry.registerSheet(QStringLiteral("FavoriteFolderSheet"),
                           PageRegistry::moduleFile(QStringLiteral("features/video/actions/FavoriteFolderSheet.qml"))); // removing, folders
    registry.registerSheet(QStringLiteral("CoinSheet"), PageRegistry::moduleFile(QStringLiteral("features/video/actions/CoinSheet.qml")));
    registry.registerSheet(QStringLiteral("ContentMoreSheet"),
                           PageRegistry::moduleFile(QStringLiteral("features/video/actions/ContentMoreSheet.qml"))); // items
    // The comment dialogs
    registry.registerSheet(QStringLiteral("CommentReplyDialog"), // controller, card, initialText
                           PageRegistry::moduleFile(QStringLiteral("features/video/comments/CommentReplyDialog.qml")));
    registry.registerSheet(QStringLiteral("MentionUserDialog"), // controller; closes with {mentionId, mentionName}
                           PageRegistry::moduleFile(QStringLiteral("shared_ui/MentionUserDialog.qml")));
    // The article export
    registry.registerSheet(QStringLiteral("ExportArticleDialog"), // controller, commentAreaId
                           PageRegistry::moduleFile(QStringLiteral("features/content/export/ExportArticleDialog.qml")));
    registry.registerSheet(QStringLiteral("ArticleExportProgressDialog"), // run
                           PageRegistry::moduleFile(QStringLiteral("features/content/export/ArticleExportProgressDialog.qml")));

    // The shell's own pages
    registry.registerPage(QStringLiteral("SearchPage"),
                          PageRegistry::moduleFile(QStringLiteral("features/search/SearchPage.qml"))); // controller
    registry.registerSheet(QStringLiteral("LatestMarkSheet"),
                           PageRegistry::moduleFile(QStringLiteral("features/timeline/LatestMarkSheet.qml"))); // markedByMe
    registry.registerPage(QStringLiteral("HistoryPage"),
                          PageRegistry::moduleFile(QStringLiteral("features/profile/HistoryPage.qml"))); // controller
    registry.registerPage(QStringLiteral("FavoriteFoldersPage"),
                          PageRegistry::moduleFile(QStringLiteral("features/profile/FavoriteFoldersPage.qml"))); // controller
    registry.registerPage(QStringLiteral("FavoriteItemsPage"),
                          PageRegistry::moduleFile(QStringLiteral("features/profile/FavoriteItemsPage.qml"))); // controller, folder
    registry.registerPage(QStringLiteral("TagArticlesPage"),
                          PageRegistry::moduleFile(QStringLiteral("features/home/TagArticlesPage.qml"))); // controller, tag
    registry.registerSheet(QStringLiteral("ThemeSheet"), // appState, seed, mode
                           PageRegistry::moduleFile(QStringLiteral("features/profile/ThemeSheet.qml")));

    // Video playback
    // controller, title, danmaku, qualities, quality, showDanmaku, danmakuOpacity, danmakuSize, defaultQuality,
    // autoPlay, volume, speed, player; closes with {showDanmaku, volume, speed}
    registry.registerPage(QStringLiteral("FullscreenVideoOverlay"),
                          PageRegistry::moduleFile(QStringLiteral("features/video/player/FullscreenVideoOverlay.qml")),
                          PageRegistry::Transition::None);
    registry.registerSheet(QStringLiteral("DanmakuComposeSheet"), // player; closes once the comment is sent
                           PageRegistry::moduleFile(QStringLiteral("features/video/danmaku/DanmakuComposeSheet.qml")));
    // player, volume, speed, defaultQuality, qualityOptions, autoPlay; calls player.changeVolume, changeSpeed,
    // changeDefaultQuality and changeAutoPlay
    registry.registerSheet(QStringLiteral("PlayerSettingsSheet"),
                           PageRegistry::moduleFile(QStringLiteral("features/video/player/PlayerSettingsSheet.qml")));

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
    registry.registerPage(QStringLiteral("UserProfilePage"), // controller, userId
                          PageRegistry::moduleFile(QStringLiteral("features/user/UserProfilePage.qml")));
    registry.registerPage(QStringLiteral("FollowListPage"), // controller, uid, type ("follow" or "fans")
                          PageRegistry::moduleFile(QStringLiteral("features/user/FollowListPage.qml")));
    registry.registerPage(QStringLiteral("BlacklistPage"),
                          PageRegistry::moduleFile(QStringLiteral("features/user/BlacklistPage.qml"))); // controller
    registry.registerPage(QStringLiteral("MessageDetailPage"), // controller, userId, userName
                          PageRegistry::moduleFile(QStringLiteral("features/message/MessageDetailPage.qml")));
    registry.registerSheet(QStringLiteral("LoginSheet"),
                           PageRegistry::moduleFile(QStringLiteral("features/auth/LoginSheet.qml"))); // controller
    registry.registerPage(QStringLiteral("AccountManagePage"),
                          PageRegistry::moduleFile(QStringLiteral("features/auth/AccountManagePage.qml"))); // controller
    registry.registerPage(QStringLiteral("SignPage"),
                          PageRegistry::moduleFile(QStringLiteral("features/sign/SignPage.qml"))); // controller
    registry.registerPage(QStringLiteral("SignRankPage"),
                          PageRegistry::moduleFile(QStringLiteral("features/sign/SignRankPage.qml"))); // controller
    registry.registerPage(QStringLiteral("AssetsPage"),
                          PageRegistry::moduleFile(QStringLiteral("features/user/AssetsPage.qml"))); // controller
    registry.registerPage(QStringLiteral("FeedComposePage"),
                          PageRegistry::moduleFile(QStringLiteral("features/feed/FeedComposePage.qml"))); // controller
    registry.registerPage(QStringLiteral("FeedForwardPage"), // controller, resourceId, resourceType, title, cover
                          PageRegistry::moduleFile(QStringLiteral("features/feed/FeedForwardPage.qml")));

    // Creator submissions
    const auto contribute = [](const QString &file) {
        return PageRegistry::moduleFile(QStringLiteral("features/contribute/") + file);
    };
    registry.registerPage(QStringLiteral("SubmissionsPage"), contribute(QStringLiteral("SubmissionsPage.qml"))); // controller
    registry.registerPage(QStringLiteral("SubmissionDetailPage"), // controller, submissionId, type
                          contribute(QStringLiteral("SubmissionDetailPage.qml")));
    registry.registerPage(QStringLiteral("SubmissionEditorPage"), // controller, type, submissionId (none: new)
                          contribute(QStringLiteral("SubmissionEditorPage.qml")));
    registry.registerSheet(QStringLiteral("SubmissionPartTitleDialog"), // title, text; closes with the new title
                           contribute(QStringLiteral("SubmissionPartTitleDialog.qml")));

    // Settings, diagnostics and updates
    const auto settings = [](const QString &file) {
        return PageRegistry::moduleFile(QStringLiteral("features/settings/") + file);
    };
    registry.registerPage(QStringLiteral("SettingsPage"), settings(QStringLiteral("SettingsPage.qml"))); // controller
    registry.registerPage(QStringLiteral("PlayerSettingsPage"), settings(QStringLiteral("PlayerSettingsPage.qml")));
    registry.registerSheet(QStringLiteral("DefaultQualitySheet"), // current
                           settings(QStringLiteral("DefaultQualitySheet.qml")));
    // danmakuEnabled, danmakuOpacity, danmakuSize, listener (told every change through setDanmaku)
    registry.registerPage(QStringLiteral("DanmakuSettingsPage"), settings(QStringLiteral("DanmakuSettingsPage.qml")));
    registry.registerPage(QStringLiteral("ArticleReaderSettingsPage"),
                          settings(QStringLiteral("ArticleReaderSettingsPage.qml")));
    registry.registerPage(QStringLiteral("ProfileEditPage"), settings(QStringLiteral("ProfileEditPage.qml"))); // controller
    registry.registerPage(QStringLiteral("NetworkDiagnosticsPage"),
                          settings(QStringLiteral("NetworkDiagnosticsPage.qml")));
    registry.registerSheet(QStringLiteral("AboutDialog"), settings(QStringLiteral("AboutDialog.qml")));
    registry.registerSheet(QStringLiteral("VersionConstellationDialog"),
                           settings(QStringLiteral("VersionConstellationDialog.qml")));
}
