#pragma once

#include "core/network/http_client.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <optional>

// The extension (without dot) for an image: from the address's path when it names a known image type,
// else from the MIME type; "img" when neither tells.
QString inferImageExtension(const QString &address, const std::optional<QString> &mimeType);

// Fetches the images of one export run. Each address is fetched at most once: the cache outlives the call.
class ImageDownloader
{
public:
    struct Settings
    {
        std::chrono::milliseconds connectTimeout{15000};
        HttpLimits limits{std::chrono::milliseconds(20000), std::chrono::milliseconds(20000),
                          std::chrono::milliseconds(20000)};
        // A larger image fails: by its announced length before anything is written, else once that much
        // has arrived.
        qint64 maxImageBytes = 32 * 1024 * 1024;
    };

    ImageDownloader() : ImageDownloader(Settings()) {}
    explicit ImageDownloader(Settings settings);

    // The saved file <folder>/<baseName>.<ext>, or none when the address does not answer 200, the body is
    // too large or does not decode as an image, or anything on the way fails (nothing is kept or cached then).
    QCoro::Task<std::optional<QString>> download(QString baseName, QString folder, QString address);

private:
    QCoro::Task<std::optional<QString>> fetch(QString baseName, QString folder, QString address);

    Settings m_settings;
    HttpClient m_client;
    QHash<QString, QString> m_cache;
};
