#pragma once

#include "core/platform/file_selector.h"

#include <QList>

// Answers picks from a queue a test fills (an empty answer is a cancelled pick; an empty queue cancels every
// pick) and records what each pick asked for; can be made to fail them.
class RecordingFileSelector final : public FileSelector
{
    Q_OBJECT

public:
    enum class Kind { oneFile, severalFiles, image };
    struct Pick
    {
        Kind kind = Kind::oneFile;
        QList<TypeFilter> filters;
        ImageLimits limits;
    };

    using FileSelector::FileSelector;

    QCoro::Task<std::optional<PickedFile>> openFile(QList<TypeFilter> filters) override;
    QCoro::Task<QList<PickedFile>> openFiles(QList<TypeFilter> filters) override;
    QCoro::Task<std::optional<PickedFile>> pickImage(ImageLimits limits) override;

    bool failPicks = false;
    QList<QList<PickedFile>> answers;
    QList<Pick> picks;

private:
    QList<PickedFile> nextAnswer(Pick pick);
};
