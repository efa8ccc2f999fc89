/*
 * Shares files or text by way of the system clipboard. shareFiles first checks and collects, then
 * fills the clipboard, and last opens the folders through m_openFolder; shareText only fills the
 * clipboard. Both obtain it from clipboard(), which throws when there is none.
 */
#include "core/platform/desktop_share_service.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard *clipboard()
{
    // QGuiApplication::clipboard needs a GUI application, so the instance's type is checked first;
    // with a core application or none, this throws.
    QClipboard *board = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                                       : nullptr;
    if (!board)
        throw ShareServiceError(QStringLiteral("无法使用剪贴板"));
    return board;
}

} // namespace

DesktopShareService::DesktopShareService(QObject *parent)
    : DesktopShareService([](const QUrl &folder) { return QDesktopServices::openUrl(folder); }, parent)
{
}

DesktopShareService::DesktopShareService(FolderOpener openFolder, QObject *parent)
    : ShareService(parent), m_openFolder(std::move(openFolder))
{
}

QCoro::Task<ShareService::Delivery> DesktopShareService::shareFiles(QList<SharedFile> files)
{
    if (files.isEmpty())
        co_return Delivery::Nothing;
    QStringList paths;
    QList<QUrl> urls;
    QStringList folders;
    for (const SharedFile &file : files) {
        const QFileInfo info(file.path);
        if (file.path.isEmpty() || !info.isFile())
            throw ShareServiceError(QStringLiteral("要分享的文件不存在：%1").arg(file.path));
        paths.append(QDir::toNativeSeparators(info.absoluteFilePath()));
        urls.append(QUrl::fromLocalFile(info.absoluteFilePath()));
        // Each folder is listed once, in order of first appearance: two files in /a and one in /b
        // open two folders.
        if (!folders.contains(info.absolutePath()))
            folders.append(info.absolutePath());
    }
    QClipboard *board = clipboard();
    // Text for pasting into a message, the addresses for pasting into a file manager.
    auto *data = new QMimeData;
    data->setText(paths.join(QLatin1Char('\n')));
    data->setUrls(urls);
    // The clipboard takes ownership of data, so it is not deleted here.
    board->setMimeData(data);
    for (const QString &folder : std::as_const(folders)) {
        // The clipboard is already filled at this point: a folder that fails to open throws,
        // leaves that content in place and skips the folders after it.
        if (!m_openFolder(QUrl::fromLocalFile(folder)))
            throw ShareServiceError(QStringLiteral("无法打开文件所在的文件夹：%1").arg(QDir::toNativeSeparators(folder)));
    }
    co_return Delivery::Clipboard;
}

QCoro::Task<ShareService::Delivery> DesktopShareService::shareText(QString text, QString subject, QRect anchor)
{
    // A clipboard has no subject line, and there is no sheet to anchor.
    Q_UNUSED(subject)
    Q_UNUSED(anchor)
    if (text.trimmed().isEmpty())
        throw ShareServiceError(QStringLiteral("没有可分享的内容"));
    clipboard()->setText(text);
    co_return Delivery::Clipboard;
}
