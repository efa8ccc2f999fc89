#pragma once

#include "core/common/kelvu_error.h"

#include <QCoroTask>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// The platform's file and image picker. A cancelled pick is no failure: it answers nothing.
class FileSelector : public QObject
{
    Q_OBJECT

public:
    // A named group of patterns, e.g. {"Videos", {"*.mp4", "*.mkv"}}.
    struct TypeFilter
    {
        QString label;
        QStringList patterns;
    };
    struct PickedFile
    {
        QString path; // absolute local path
        QString name; // its file name, for uploads

        friend bool operator==(const PickedFile &, const PickedFile &) = default;
    };
    // What the phone pickers do to a picked image; a limit left out leaves that side alone.
    struct ImageLimits
    {
        std::optional<int> maxWidth;
        std::optional<int> maxHeight;
        std::optional<int> quality; // 0..100, for lossy formats
    };

    // The name under which the host registers the service.
    static QString serviceName() { return QStringLiteral("file_selector"); }

    using QObject::QObject;
    ~FileSelector() override = default;

    // One existing file; none when cancelled. Throws FileSelectorError when no picker can be shown.
    virtual QCoro::Task<std::optional<PickedFile>> openFile(QList<TypeFilter> filters) = 0;
    // Several existing files in the order the picker gave them; empty when cancelled.
    virtual QCoro::Task<QList<PickedFile>> openFiles(QList<TypeFilter> filters) = 0;
    // One image from the user's pictures, brought within the limits; none when cancelled.
    virtual QCoro::Task<std::optional<PickedFile>> pickImage(ImageLimits limits) = 0;
};

class FileSelectorError : public KelvuError
{
public:
    using KelvuError::KelvuError;
};

// The bytes of a picked image; a file that cannot be read throws FileSelectorError.
inline QByteArray readPickedImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSelectorError(QStringLiteral("无法读取图片：%1").arg(file.errorString()));
    return file.readAll();
}
