#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <memory>

// One replacement of the task file: the bytes go to a temporary that takes the file's place on commit(), as
// QSaveFile does. The store checks every step and what the file holds afterwards, so a writer may fail any
// step the way a full disk does, even claim a commit that went wrong; tests inject such writers.
class TaskFileWriter
{
public:
    using Factory = std::function<std::unique_ptr<TaskFileWriter>(const QString &filePath)>;

    // Over QSaveFile.
    static std::unique_ptr<TaskFileWriter> saveFile(const QString &filePath);

    virtual ~TaskFileWriter() = default;

    virtual bool open() = 0;
    // May write fewer bytes than asked for, and may only buffer them.
    virtual qint64 write(QByteArrayView bytes) = 0;
    virtual bool flush() = 0;
    // What the temporary holds, once flushed.
    virtual qint64 size() const = 0;
    virtual bool commit() = 0;
    // Drops the temporary; the file stays as it was.
    virtual void cancel() = 0;
    virtual QFileDevice::FileError error() const = 0;
    virtual QString errorString() const = 0;
};
