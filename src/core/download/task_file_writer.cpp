/*
 * Puts QSaveFile behind the writer interface: bytes go to a temporary file, and commit() renames
 * it over the target, so the old content stays until then.
 */
#include "core/download/task_file_writer.h"

#include <QSaveFile>

namespace {

class SaveFileWriter final : public TaskFileWriter
{
public:
    explicit SaveFileWriter(const QString &filePath) : m_file(filePath) {}

    bool open() override { return m_file.open(QIODevice::WriteOnly); }
    qint64 write(QByteArrayView bytes) override { return m_file.write(bytes.data(), bytes.size()); }
    bool flush() override { return m_file.flush(); }
    qint64 size() const override { return m_file.size(); }
    bool commit() override { return m_file.commit(); }
    // After this, commit() discards the temporary and returns false, leaving the target file as it
    // was.
    void cancel() override { m_file.cancelWriting(); }
    QFileDevice::FileError error() const override { return m_file.error(); }
    QString errorString() const override { return m_file.errorString(); }

private:
    QSaveFile m_file;
};

} // namespace

std::unique_ptr<TaskFileWriter> TaskFileWriter::saveFile(const QString &filePath)
{
    return std::make_unique<SaveFileWriter>(filePath);
}
