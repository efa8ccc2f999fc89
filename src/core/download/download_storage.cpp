/*
 * Decides where downloaded files lie, checks and moves them, and deletes those no longer wanted. A
 * part is stored as <root>/<video id>/p<part>_<quality>.<extension>, with .part appended until it
 * is finished. Paths are built with forward slashes, handed out with native separators and
 * compared through comparable(). The root provider is asked again for each path, so a changed root
 * takes effect at the next call.
 */
#include "core/download/download_storage.h"

#include "core/common/app_paths.h"
#include "core/download/download_exception.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrl>

namespace {

// The list serves both to choose an extension and to recognise part files, so an added entry also
// makes files of that kind candidates for the orphan cleanup.
const QStringList &mediaExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("mp4"), QStringLiteral("flv"),  QStringLiteral("webm"), QStringLiteral("mkv"),
        QStringLiteral("mov"), QStringLiteral("ts"),   QStringLiteral("m4s"),  QStringLiteral("m3u8"),
        QStringLiteral("mp3"), QStringLiteral("m4a"),  QStringLiteral("aac"),
    };
    return extensions;
}

QString extensionFor(const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid())
        return QStringLiteral("mp4");
    const QString path = parsed.path();
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0)
        return QStringLiteral("mp4");
    const QString extension = path.mid(dot + 1).toLower();
    return mediaExtensions().contains(extension) ? extension : QStringLiteral("mp4");
}

// Ends with the dot, so callers append the bare extension; part 2 with the normalized key 720p
// gives "p2_720p.".
QString partFileStem(int part, const QString &quality)
{
    return QStringLiteral("p%1_%2.").arg(part).arg(DownloadTask::normalizeQualityKey(quality));
}

const QString &partSuffix()
{
    static const QString suffix = QStringLiteral(".part");
    return suffix;
}

// Paths compare after cleaning, with either separator, and without case where the file system ignores it.
QString comparable(const QString &path)
{
    const QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(path));
#ifdef Q_OS_WIN
    return cleaned.toLower();
#else
    return cleaned;
#endif
}

QString stored(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Anchored at both ends: p3_720p.mp4 and p3_720p.mp4.part match, while cover.jpg or a renamed copy
// does not.
bool isPartFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^p[0-9]+_[a-z0-9]+\\.(%1)(\\.part)?$")
                                                .arg(mediaExtensions().join(u'|')));
    return pattern.match(name).hasMatch();
}

} // namespace

QString DownloadStorage::defaultRoot()
{
    return QDir(AppPaths::documentsDir()).filePath(QStringLiteral("downloads"));
}

// The remover may be left empty, but the root provider is called without a check and must be set.
DownloadStorage::DownloadStorage(RootProvider rootProvider, FileRemover remover)
    : m_rootProvider(std::move(rootProvider)), m_remover(std::move(remover))
{
    if (!m_remover)
        m_remover = [](const QString &path) { return QFile::remove(path); };
}

QString DownloadStorage::rootPath() const
{
    return QDir::cleanPath(QDir::fromNativeSeparators(m_rootProvider()));
}

QString DownloadStorage::videoDirPath(qint64 videoId) const
{
    return rootPath() + u'/' + QString::number(videoId);
}

QString DownloadStorage::root() const
{
    const QString path = rootPath();
    QDir().mkpath(path);
    return stored(path);
}

QString DownloadStorage::videoDir(qint64 videoId) const
{
    const QString path = videoDirPath(videoId);
    QDir().mkpath(path);
    return stored(path);
}

// Creates the video's folder as a side effect, so the returned path can be opened for writing.
QString DownloadStorage::filePathFor(qint64 videoId, int part, const QString &quality, const QString &url) const
{
    videoDir(videoId);
    return stored(videoDirPath(videoId) + u'/' + partFileStem(part, quality) + extensionFor(url));
}

QString DownloadStorage::tempFilePathFor(qint64 videoId, int part, const QString &quality,
                                         const QString &url) const
{
    return filePathFor(videoId, part, quality, url) + partSuffix();
}

// Judges by the record alone; whether the file exists is left to the caller.
std::optional<QString> DownloadStorage::completedFileOf(const DownloadPartTask &part)
{
    if (part.status != DownloadStatus::completed || part.filePath.endsWith(partSuffix()))
        return std::nullopt;
    return part.filePath;
}

bool DownloadStorage::verifyCompletedFile(const DownloadPartTask &part) const
{
    const std::optional<QString> path = completedFileOf(part);
    if (!path || path->isEmpty())
        return false;
    const QFileInfo info(*path);
    if (!info.isFile() || info.size() < 1)
        return false;
    // A total of 0 means the length is unknown, and then any non-empty file passes. With a total
    // of 500, a file of 499 bytes fails.
    return part.totalBytes < 1 || info.size() == part.totalBytes;
}

// Ignores the recorded status, unlike verifyCompletedFile(). A temporary file still present means
// the move has not happened, so the final file may be an older one. With no known total the file
// must hold at least the bytes already counted.
bool DownloadStorage::finishedFileInPlace(const DownloadPartTask &part) const
{
    if (part.filePath.isEmpty() || part.filePath.endsWith(partSuffix()) || QFileInfo::exists(part.tempFilePath))
        return false;
    const QFileInfo info(part.filePath);
    if (!info.isFile() || info.size() < 1)
        return false;
    return part.totalBytes >= 1 ? info.size() == part.totalBytes : info.size() >= part.downloadedBytes;
}

void DownloadStorage::completeFile(const DownloadPartTask &part) const
{
    QDir().mkpath(QFileInfo(part.filePath).absolutePath());
    // Checked first, so that a missing temporary file never costs the finished file already in place.
    if (!QFileInfo::exists(part.tempFilePath)) {
        // Makes a repeated call harmless: the second finds the temporary file gone and the
        // finished one in place.
        if (finishedFileInPlace(part))
            return;
        throw DownloadFileError(QStringLiteral("临时文件不存在，无法完成下载"));
    }
    // QFile::rename() does not overwrite, so an earlier file has to be removed first.
    QFile finished(part.filePath);
    if (finished.exists() && !finished.remove())
        throw DownloadFileError(QStringLiteral("无法替换已下载的文件：") + finished.errorString());
    QFile temporary(part.tempFilePath);
    if (!temporary.rename(part.filePath))
        throw DownloadFileError(QStringLiteral("无法移动下载文件：") + temporary.errorString());
}

bool DownloadStorage::isInsideRoot(const QString &path) const
{
    const QString root = comparable(rootPath());
    const QString candidate = comparable(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
    // The added slash keeps a sibling such as downloads2 from passing for a path inside downloads;
    // the root itself does not count as inside.
    return !root.isEmpty() && candidate.startsWith(root + u'/');
}

// True means that no file is left at the path, also when there was none to begin with. A file
// outside the root is refused without calling the remover.
bool DownloadStorage::deleteFile(const QString &path) const
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    return isInsideRoot(path) && m_remover(path);
}

void DownloadStorage::deletePartFiles(const DownloadPartTask &part) const
{
    deleteFile(part.filePath);
    deleteFile(part.tempFilePath);
}

void DownloadStorage::deleteTemporaryFile(const DownloadPartTask &part) const
{
    deleteFile(part.tempFilePath);
}

void DownloadStorage::deleteVideoDirectory(qint64 videoId) const
{
    // rmdir refuses a folder that still holds files, such as another quality of the same video.
    QDir().rmdir(videoDirPath(videoId));
}

// A file is deleted only when its name has the form of a part file, no kept task names it and no
// list set aside mentions it. Anything else in the folders stays.
void DownloadStorage::removeOrphanFiles(const QList<DownloadTask> &tasks, const QList<QByteArray> &setAsideLists) const
{
    QSet<QString> named;
    QSet<QString> usedFolders;
    for (const DownloadTask &task : tasks) {
        usedFolders.insert(QString::number(task.videoId));
        for (const DownloadPartTask &part : task.parts) {
            // Both names are noted whatever the part's status, so a half-finished download keeps
            // its temporary file.
            named.insert(comparable(part.filePath));
            named.insert(comparable(part.tempFilePath));
        }
    }
    // "<video folder>/<part file>" wherever a list set aside mentions one, under any escaping of the separator.
    static const QRegularExpression mentioned(QStringLiteral("(\\d+)[\\\\/]+(p[0-9]+_[a-z0-9]+\\.(?:%1)(?:\\.part)?)")
                                                  .arg(mediaExtensions().join(u'|')));
    QSet<QString> spared;
    for (const QByteArray &list : setAsideLists) {
        QRegularExpressionMatchIterator matches = mentioned.globalMatch(QString::fromUtf8(list));
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // Kept as folder and file name, such as 12/p1_720p.mp4, so the file is spared
            // whichever root the list was written under.
            spared.insert(comparable(match.captured(1) + u'/' + match.captured(2)));
        }
    }

    const QDir root(rootPath());
    // Looks only at the root's direct subfolders and leaves out symbolic links, so the cleanup
    // does not follow one elsewhere.
    const QFileInfoList videoDirs = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &videoDir : videoDirs) {
        const QFileInfoList files =
            QDir(videoDir.filePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &file : files) {
            if (!isPartFileName(file.fileName()) || named.contains(comparable(file.filePath()))
                || spared.contains(comparable(videoDir.fileName() + u'/' + file.fileName())))
                continue;
            deleteFile(file.filePath());
        }
        // A deleted task's folder, left behind when its files could not be deleted then.
        static const QRegularExpression videoFolder(QStringLiteral("^[0-9]+$"));
        // Only folders with a purely numeric name are tried, and rmdir leaves those that still
        // hold files.
        if (videoFolder.match(videoDir.fileName()).hasMatch() && !usedFolders.contains(videoDir.fileName()))
            root.rmdir(videoDir.fileName());
    }
}

// Counts every regular file below the root, temporary ones included; root() creates the folder
// first if it is missing.
qint64 DownloadStorage::usedSpaceBytes() const
{
    qint64 total = 0;
    QDirIterator files(root(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        total += files.fileInfo().size();
    }
    return total;
}

// Rewrites part paths that do not lie where this task's files belong. For video 12, a record
// pointing to p1_720p.mkv in some other folder is led to p1_720p.mkv in folder 12. Only the record
// changes; no file is moved.
DownloadTask DownloadStorage::confined(const DownloadTask &task, bool *changed) const
{
    bool replaced = false;
    QList<DownloadPartTask> parts = task.parts;
    const QString folder = videoDirPath(task.videoId);
    for (DownloadPartTask &part : parts) {
        const QString stem = folder + u'/' + partFileStem(part.part, task.quality);
        // The text after the last dot, so a final path wrongly ending in .part yields "part",
        // which is not a known extension, and the source address decides instead.
        const QString extension = QFileInfo(QDir::fromNativeSeparators(part.filePath)).suffix();
        const bool known = mediaExtensions().contains(extension);
        QString expected = part.filePath;
        if (!known || comparable(part.filePath) != comparable(stem + extension)) {
            // The extension the file was created with stays, when it is one of ours.
            expected = stored(stem + (known ? extension : extensionFor(part.sourceUrl)));
        }
        // Always derived from the final path, so the two names cannot drift apart.
        const QString expectedTemp = expected + partSuffix();
        if (expected != part.filePath || expectedTemp != part.tempFilePath) {
            part = part.copyWith({.filePath = expected, .tempFilePath = expectedTemp});
            replaced = true;
        }
    }
    // The flag is optional; callers that do not need it pass nothing.
    if (changed)
        *changed = replaced;
    if (!replaced)
        return task;
    DownloadTask copy = task;
    copy.parts = parts;
    return copy;
}
