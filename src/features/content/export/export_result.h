#pragma once

#include <QString>
#include <optional>

// One exported file: before storage its working copy, after storage the copy in the user's folder.
class ExportResult
{
public:
    ExportResult() = default;
    ExportResult(QString path, QString fileName, QString mimeType, QString directoryPath = {},
                 int failedImageCount = 0)
        : m_path(std::move(path)), m_fileName(std::move(fileName)), m_mimeType(std::move(mimeType)),
          m_directoryPath(std::move(directoryPath)), m_failedImageCount(failedImageCount)
    {
    }

    const QString &path() const { return m_path; }
    const QString &fileName() const { return m_fileName; }
    const QString &mimeType() const { return m_mimeType; }
    // For a Markdown export the folder holding the file and its assets; "" otherwise.
    const QString &directoryPath() const { return m_directoryPath; }
    int failedImageCount() const { return m_failedImageCount; }

    ExportResult copyWith(QString path, std::optional<QString> directoryPath = std::nullopt) const
    {
        ExportResult copy = *this;
        copy.m_path = std::move(path);
        if (directoryPath)
            copy.m_directoryPath = std::move(*directoryPath);
        return copy;
    }

    friend bool operator==(const ExportResult &, const ExportResult &) = default;

private:
    QString m_path;
    QString m_fileName;
    QString m_mimeType;
    QString m_directoryPath;
    int m_failedImageCount = 0;
};
