/*
 * Saves image bytes through one shared instance by writing them to a temporary working file,
 * letting ExportStorage::persist store that file, and removing it whether storing succeeds or
 * throws.
 */
#include "features/content/export/pictures_image_saver.h"

#include "features/content/export/export_storage.h"

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QSaveFile>

PicturesImageSaver::PicturesImageSaver(QObject *parent) : ImageSaver(parent) {}

PicturesImageSaver *PicturesImageSaver::instance()
{
    static PicturesImageSaver *saver = new PicturesImageSaver(nullptr);
    return saver;
}

PicturesImageSaver *PicturesImageSaver::create(QQmlEngine *, QJSEngine *)
{
    PicturesImageSaver *saver = instance();
    // Without this the QML engine could delete the object as its own while instance() still hands
    // it out.
    QJSEngine::setObjectOwnership(saver, QJSEngine::CppOwnership);
    return saver;
}

QCoro::Task<QString> PicturesImageSaver::saveImage(QByteArray bytes, QString name, QString mimeType)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("kelvu_exports"));
    if (!QDir().mkpath(folder))
        throw ExportFileException(QStringLiteral("无法创建文件夹：") + folder);
    const QString working = QDir(folder).filePath(name);
    QSaveFile file(working);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ExportFileException(QStringLiteral("无法写入文件：") + working);

    QList<ExportResult> stored;
    try {
        QCoro::Task<QList<ExportResult>> persisting = ExportStorage::persist({ExportResult(working, name, mimeType)});
        stored = co_await std::move(persisting);
    } catch (...) {
        // Removed here as well, because the rethrow skips the removal below.
        QFile::remove(working);
        throw;
    }
    QFile::remove(working);
    // When nothing was stored the caller gets an empty path.
    co_return stored.isEmpty() ? QString() : QDir::toNativeSeparators(stored.first().path());
}
