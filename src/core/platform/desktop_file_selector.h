#pragma once

#include "core/platform/file_selector.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>

class QQmlEngine;

// The file dialog of QtQuick.Dialogs: the platform's own dialog where it has one, Qt's otherwise, over the
// application's window. Picked images that exceed their limits are scaled into a folder of this object's own,
// so the user's file is never changed; those copies last as long as the selector.
class DesktopFileSelector final : public FileSelector
{
    Q_OBJECT

public:
    explicit DesktopFileSelector(QObject *parent = nullptr);
    ~DesktopFileSelector() override;

    QCoro::Task<std::optional<PickedFile>> openFile(QList<TypeFilter> filters) override;
    QCoro::Task<QList<PickedFile>> openFiles(QList<TypeFilter> filters) override;
    QCoro::Task<std::optional<PickedFile>> pickImage(ImageLimits limits) override;

    // The dialog's name filters ("Videos (*.mp4 *.mkv)"); throws FileSelectorError for a filter that would
    // match nothing or break the dialog's filter syntax.
    static QStringList nameFilters(const QList<TypeFilter> &filters);
    // The dialog's answer as picked files: local files only, in the dialog's order.
    static QList<PickedFile> pickedFiles(const QList<QUrl> &urls);
    // The image itself when it already fits, else a scaled copy of it under the same name in folder.
    static PickedFile fitImage(const PickedFile &image, const ImageLimits &limits, const QString &folder);

private:
    QCoro::Task<QList<QUrl>> runDialog(bool several, QStringList filters, QUrl folder, QString title);
    QObject *dialogFor(QQuickWindow *window);
    QQmlEngine *ownEngine();

    QQmlEngine *m_engine = nullptr;
    QPointer<QObject> m_dialog;
    QPointer<QQuickWindow> m_dialogWindow;
    bool m_dialogOpen = false;
    QTemporaryDir m_fitted;
    int m_fittedCount = 0;
};
