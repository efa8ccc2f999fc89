/*
 * Downloads the images of an export into a folder and keeps only files that turn out to be images.
 * A download first looks in the cache, then fetches: status and announced size are checked before
 * a file is opened, the body is streamed to disk, and the finished file is examined by content.
 * Failures come back as an empty optional rather than an exception, so a caller can carry on with
 * the next image.
 */
#include "features/content/export/image_downloader.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QNetworkRequest>
#include <QUrl>

QString inferImageExtension(const QString &address, const std::optional<QString> &mimeType)
{
    const QUrl url(address, QUrl::TolerantMode);
    const QString path = url.isValid() ? url.path() : QString();
    // The last dot may belong to a folder: "/v1.2/photo" yields "2/photo", which is not a known
    // type, so the MIME type decides.
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot >= 0 && dot + 1 < path.size()) {
        QString extension = path.mid(dot + 1).toLower();
        // The path comes back decoded, so an encoded "%3F" shows up here as a question mark:
        // "a.png%3Fw=1" still gives "png".
        if (const qsizetype query = extension.indexOf(u'?'); query >= 0)
            extension.truncate(query);
        if (extension == u"jpeg")
            return QStringLiteral("jpg");
        static const QStringList known{QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("gif"),
                                       QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("svg"),
                                       QStringLiteral("avif")};
        if (known.contains(extension))
            return extension;
    }
    // The header may carry parameters ("image/png; charset=…").
    const QString type = mimeType.value_or(QString()).section(u';', 0, 0).trimmed().toLower();
    if (type == u"image/jpeg")
        return QStringLiteral("jpg");
    if (type == u"image/png")
        return QStringLiteral("png");
    if (type == u"image/webp")
        return QStringLiteral("webp");
    if (type == u"image/gif")
        return QStringLiteral("gif");
    if (type == u"image/svg+xml")
        return QStringLiteral("svg");
    if (type == u"image/bmp")
        return QStringLiteral("bmp");
    return QStringLiteral("img");
}

namespace {

// Signatures of kinds that a build may have no decoder for; any other kind must decode.
bool isUndecodableImageKind(const QByteArray &head)
{
    // Both marks lie within the first 12 bytes. A shorter file gives shorter slices, which compare
    // unequal.
    const bool webp = head.startsWith("RIFF") && head.mid(8, 4) == "WEBP";
    const bool avif = head.mid(4, 8) == "ftypavif" || head.mid(4, 8) == "ftypavis";
    return webp || avif;
}

// Whether the file holds an image rather than an error page or anything else served under an image's name.
// Decoding keeps to the reader's allocation limit, so a hostile picture size fails instead of filling memory.
bool isImageFile(const QString &path)
{
    QImageReader reader(path);
    // The file's extension came from the address or a header and may be wrong, so the content
    // picks the decoder.
    reader.setDecideFormatFromContent(true);
    if (reader.canRead())
        return !reader.read().isNull();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && isUndecodableImageKind(file.read(16));
}

} // namespace

ImageDownloader::ImageDownloader(Settings settings)
    : m_settings(settings), m_client(settings.connectTimeout)
{
}

QCoro::Task<std::optional<QString>> ImageDownloader::download(QString baseName, QString folder, QString address)
{
    // A hit returns the path saved earlier, whatever base name and folder this call passes.
    if (const auto cached = m_cache.constFind(address); cached != m_cache.constEnd())
        co_return *cached;
    try {
        // The address is copied, not moved, because it is still needed as the cache key after the
        // wait.
        QCoro::Task<std::optional<QString>> task = fetch(std::move(baseName), std::move(folder), address);
        std::optional<QString> path = co_await std::move(task);
        if (path)
            m_cache.insert(address, *path);
        co_return path;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> ImageDownloader::fetch(QString baseName, QString folder, QString address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        co_return std::nullopt;
    QCoro::Task<HttpResponse> request = m_client.get(QNetworkRequest(url), m_settings.limits);
    HttpResponse response = co_await std::move(request);
    if (response.status() != 200)
        co_return std::nullopt;
    bool announced = false;
    // The flag stays false for a missing or non-numeric header; the limit is then enforced only
    // while the body is read.
    const qint64 length = response.rawHeader("content-length").trimmed().toLongLong(&announced);
    if (announced && length > m_settings.maxImageBytes)
        co_return std::nullopt;
    const QByteArray contentType = response.rawHeader("content-type");
    const QString extension = inferImageExtension(
        address, contentType.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromLatin1(contentType)));

    const QString path = QDir(folder).filePath(baseName + u'.' + extension);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return std::nullopt;
    bool kept = false;
    try {
        QCoro::Task<qint64> read = response.readBodyInto(&file, m_settings.maxImageBytes);
        co_await std::move(read);
        // Flushing pushes out buffered bytes, so a write that fails this late, as on a full disk,
        // also counts as not kept.
        kept = file.flush();
    } catch (const std::exception &) {
    }
    // Closed before the check and the removal: the check opens the file anew by its path, and
    // Windows refuses to delete a file that is still open.
    file.close();
    if (!kept || !isImageFile(path)) {
        QFile::remove(path);
        co_return std::nullopt;
    }
    co_return path;
}
