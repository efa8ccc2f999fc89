#pragma once

#include "core/download/download_part_task.h"
#include "core/download/download_task.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Where downloaded media lie and what happens to the files: root/<videoId>/p<part>_<quality key>.<ext>, written
// as the same name plus ".part" until the part is complete. Only completeFile reports failures; every other
// operation swallows file-system errors. Nothing is ever deleted outside the root.
class DownloadStorage
{
public:
    using RootProvider = std::function<QString()>;
    // Deletes one file; true when it is gone. Every delete of the downloads goes through it, so that a test can
    // refuse, as Windows does for a file that is open.
    using FileRemover = std::function<bool(const QString &path)>;

    // The folder "downloads" in the user's documents folder.
    static QString defaultRoot();

    explicit DownloadStorage(RootProvider rootProvider = &DownloadStorage::defaultRoot, FileRemover remover = {});

    // The root and a video's folder, created with missing parents (a failure to create is ignored).
    QString root() const;
    QString videoDir(qint64 videoId) const;
    QString filePathFor(qint64 videoId, int part, const QString &quality, const QString &url) const;
    QString tempFilePathFor(qint64 videoId, int part, const QString &quality, const QString &url) const;

    // The finished file of a completed part; none for any other part or a path that still ends in ".part".
    static std::optional<QString> completedFileOf(const DownloadPartTask &part);
    // Whether a finished part's file exists, is not empty and, when its length is known, has that length.
    bool verifyCompletedFile(const DownloadPartTask &part) const;
    // Whether the part's bytes were moved to their final name already, though the record may not say so (a
    // run cut off right after the move, often before any record of the part's total was written). The final
    // name is given only to a complete part, so its file counts: no temporary file beside it, not empty, of
    // the recorded total where that is known and never shorter than the bytes recorded.
    bool finishedFileInPlace(const DownloadPartTask &part) const;
    // Moves the part's temporary file to its final name, replacing an older file there; nothing to do when
    // the finished file is in place already. Throws DownloadFileError, leaving the older file alone when
    // there is no temporary file.
    void completeFile(const DownloadPartTask &part) const;
    // A file below the root; true when it is gone (also when it was not there).
    bool deleteFile(const QString &path) const;
    void deletePartFiles(const DownloadPartTask &part) const;
    void deleteTemporaryFile(const DownloadPartTask &part) const;
    // Removes the video's folder only when it is empty.
    void deleteVideoDirectory(qint64 videoId) const;
    // Deletes the part files in the video folders that none of the tasks names, and a video folder that this
    // leaves empty and no task uses; other files stay. A part file that one of the lists set aside names (their
    // text as it is, damaged or not) stays too: such a list may still be all that knows of it.
    void removeOrphanFiles(const QList<DownloadTask> &tasks, const QList<QByteArray> &setAsideLists = {}) const;
    // The summed length of every file below the root.
    qint64 usedSpaceBytes() const;

    // The task with every part path that this layout would not have produced (a file read back from disk is
    // outside input) replaced by the path the layout gives; true in changed when any path was replaced.
    DownloadTask confined(const DownloadTask &task, bool *changed = nullptr) const;

private:
    QString rootPath() const;
    QString videoDirPath(qint64 videoId) const;
    bool isInsideRoot(const QString &path) const;

    RootProvider m_rootProvider;
    FileRemover m_remover;
};
