/*
 * Copies picked images into one folder and deletes them again, touching nothing outside that
 * folder. Import and removal both go through directory(), which creates the folder on demand, so
 * even a mere path check can create it or throw. File names alone carry the state; nothing is kept
 * in memory between calls.
 */
#include "core/theme/app_background_storage.h"

#include "core/common/app_paths.h"
#include "core/common/value_converters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <chrono>

namespace {

constexpr Qt::CaseSensitivity pathCase =
#ifdef Q_OS_WIN
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

qint64 microsecondsSinceEpoch()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QString cleanAbsolute(const QString &path)
{
    // cleanPath resolves ".." in the text alone, so a path that climbs out of the folder loses the
    // folder's prefix and fails isManagedPath.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void copyDurably(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw BackgroundStorageException(in.errorString());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a throw before that
    // leaves no half-written target.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw BackgroundStorageException(out.errorString());
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        // read() returns an empty array for an error as well as for the end of the file; only
        // error() tells them apart.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw BackgroundStorageException(in.errorString());
        if (out.write(chunk) != chunk.size())
            throw BackgroundStorageException(out.errorString());
    }
    if (!out.commit())
        throw BackgroundStorageException(out.errorString());
}

} // namespace

QString AppBackgroundStorage::directory()
{
    const QString folder = QDir(AppPaths::supportDir()).filePath(QStringLiteral("theme_backgrounds"));
    if (!QDir().mkpath(folder))
        throw BackgroundStorageException(QStringLiteral("无法创建背景图片文件夹"));
    return folder;
}

QString AppBackgroundStorage::copyExtension(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    // "photo.JPEG" has its dot at 5 of 10 characters, so the 5-character ".jpeg" is kept;
    // "a.verylong" would need 9 and becomes ".jpg".
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot names a hidden file, not an extension; a lone trailing dot is no extension either.
    if (dot <= 0 || dot == name.size() - 1 || name.size() - dot > 8)
        return QStringLiteral(".jpg");
    return name.mid(dot).toLower();
}

QString AppBackgroundStorage::importImage(const QString &pickedFile)
{
    const QDir folder(directory());
    const QString extension = copyExtension(pickedFile);
    qint64 stamp = microsecondsSinceEpoch();
    QString target;
    // Two imports within one microsecond must not share a name: one would overwrite the other.
    do {
        target = folder.absoluteFilePath(QStringLiteral("background_%1%2").arg(stamp++).arg(extension));
    } while (QFileInfo::exists(target));
    copyDurably(pickedFile, target);
    return target;
}

bool AppBackgroundStorage::isManagedPath(const QString &path)
{
    if (trimmedText(path).isEmpty())
        return false;
    const QString base = cleanAbsolute(directory());
    const QString target = cleanAbsolute(path);
    // The added slash keeps a sibling such as "theme_backgrounds2" from matching, and the size
    // test excludes the folder itself.
    return target.size() > base.size() + 1 && target.startsWith(base + u'/', pathCase);
}

void AppBackgroundStorage::removeManagedImage(const QString &path)
{
    if (trimmedText(path).isEmpty() || !isManagedPath(path))
        return;
    const QString target = cleanAbsolute(path);
    const QFileInfo info(target);
    // isFile follows links, so a dangling link is caught only by isSymLink. Directories are left
    // alone.
    if (!info.isFile() && !info.isSymLink())
        return;
    QFile file(target);
    if (!file.remove())
        throw BackgroundStorageException(file.errorString());
}
