#pragma once

#include "core/platform/share_service.h"

#include <QUrl>
#include <functional>

// Desktops have no share sheet. The stand-in copies what would be shared to the clipboard (the files' paths,
// or the text) and, for files, opens the folders that hold them, so the user can pass them on from there; it
// answers Delivery::Clipboard, so that the page tells the user.
class DesktopShareService final : public ShareService
{
    Q_OBJECT

public:
    using FolderOpener = std::function<bool(const QUrl &folder)>;

    // The opener defaults to QDesktopServices::openUrl.
    explicit DesktopShareService(QObject *parent = nullptr);
    explicit DesktopShareService(FolderOpener openFolder, QObject *parent = nullptr);

    // Checks every file before it touches anything, so a missing one leaves clipboard and desktop unchanged.
    QCoro::Task<Delivery> shareFiles(QList<SharedFile> files) override;
    QCoro::Task<Delivery> shareText(QString text, QString subject, QRect anchor = {}) override;

private:
    FolderOpener m_openFolder;
};
