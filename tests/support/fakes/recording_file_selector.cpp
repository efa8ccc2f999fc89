/*
 * Passes all three kinds of pick through nextAnswer(), which logs the request and then fails or
 * takes the next queued answer.
 */
#include "support/fakes/recording_file_selector.h"

QList<FileSelector::PickedFile> RecordingFileSelector::nextAnswer(Pick pick)
{
    picks.append(std::move(pick));
    // A failed pick leaves the queue as it was, so its answer goes to the next pick.
    if (failPicks)
        throw FileSelectorError(QStringLiteral("文件选择不可用"));
    return answers.isEmpty() ? QList<PickedFile>() : answers.takeFirst();
}

QCoro::Task<std::optional<FileSelector::PickedFile>> RecordingFileSelector::openFile(QList<TypeFilter> filters)
{
    const QList<PickedFile> answer = nextAnswer({Kind::oneFile, std::move(filters), {}});
    if (answer.isEmpty())
        co_return std::nullopt;
    // Just the first file is returned; others in the same answer are dropped.
    co_return answer.constFirst();
}

QCoro::Task<QList<FileSelector::PickedFile>> RecordingFileSelector::openFiles(QList<TypeFilter> filters)
{
    co_return nextAnswer({Kind::severalFiles, std::move(filters), {}});
}

QCoro::Task<std::optional<FileSelector::PickedFile>> RecordingFileSelector::pickImage(ImageLimits limits)
{
    const QList<PickedFile> answer = nextAnswer({Kind::image, {}, limits});
    if (answer.isEmpty())
        co_return std::nullopt;
    co_return answer.constFirst();
}
