/*
 * Copies finished parts out one at a time and hands the copies to the platform's share service.
 * For each existing file the extension is worked out first, since both the export name and the
 * MIME type depend on it. What the storage returns for the copies is the input of the share step.
 * No state is kept between calls.
 */
#include "features/download/video_exporter.h"

#include "core/platform/platform_registry.h"
#include "core/platform/share_service.h"

#include <QFileInfo>
#include <QSet>

namespace {

// Counts UTF-16 code units before the dot, suffix included.
constexpr qsizetype nameLimit = 48;

const QSet<QString> &knownExtensions()
{
    static const QSet<QString> extensions{
        QStringLiteral("mp4"), QStringLiteral("flv"),  QStringLiteral("webm"), QStringLiteral("mkv"),
        QStringLiteral("mov"), QStringLiteral("ts"),   QStringLiteral("m4s"),  QStringLiteral("m3u8"),
        QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac")};
    return extensions;
}

// At most limit code units, never half a surrogate pair, no blank at the end.
QString cutTo(QString text, qsizetype limit)
{
    if (text.size() > limit) {
        // With limit 4 and a surrogate pair at indexes 3 and 4, the cut moves back to 3 and the
        // whole pair goes. A negative limit counts as zero.
        qsizetype cut = std::max<qsizetype>(limit, 0);
        if (cut > 0 && text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace

QString VideoExporter::extensionOf(const QString &path)
{
    // The last dot of the whole path is taken, so "/a.b/clip" gives "b/clip", which is not known
    // and ends as mp4, while "A.MKV" gives mkv.
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || dot == path.size() - 1)
        return QStringLiteral("mp4");
    const QString extension = path.mid(dot + 1).toLower();
    return knownExtensions().contains(extension) ? extension : QStringLiteral("mp4");
}

QString VideoExporter::mimeTypeOf(const QString &extension)
{
    // Compares lower case only, the form extensionOf returns.
    if (extension == u"webm")
        return QStringLiteral("video/webm");
    if (extension == u"mkv")
        return QStringLiteral("video/x-matroska");
    if (extension == u"flv")
        return QStringLiteral("video/x-flv");
    if (extension == u"ts")
        return QStringLiteral("video/mp2t");
    return QStringLiteral("video/mp4");
}

QString VideoExporter::exportNameOf(const VideoExportItem &item, const QString &extension)
{
    // The label is filled in last, so a percent sign in it is not taken for a place marker.
    const QString suffix = QStringLiteral("_P%1_%2").arg(item.part).arg(item.qualityLabel);
    // Cleaned as one name, as long as nothing has to be cut; a title that cleans to nothing leaves the suffix.
    const QString joined = sanitizeFileName(item.title + suffix);
    // Begins with "_P", so it never cleans to nothing.
    const QString cleanSuffix = sanitizeFileName(suffix);
    QString name = joined;
    if (!joined.endsWith(cleanSuffix)) {
        // The leading mark keeps an empty title from turning into the fallback name.
        QString title = sanitizeFileName(QStringLiteral("_") + item.title).mid(1).trimmed();
        // For part 2 at "1080P" the suffix "_P2_1080P" takes 9 units and leaves the title 39. Only
        // the title is shortened here, before the suffix is joined.
        name = cutTo(title, nameLimit - cleanSuffix.size()) + cleanSuffix;
        name = cutTo(name, nameLimit);
    }
    return name + u'.' + extension;
}

QCoro::Task<QList<ExportResult>> VideoExporter::persist(QList<VideoExportItem> items, ExportProgress onProgress)
{
    QList<ExportResult> results;
    const qsizetype count = items.size();
    for (qsizetype i = 0; i < count; ++i) {
        // The reference stays valid across the co_await because items is a by-value parameter,
        // kept in the coroutine's frame.
        const VideoExportItem &item = items.at(i);
        if (onProgress)
            onProgress(QStringLiteral("正在保存到本地（%1/%2）…").arg(i + 1).arg(count));
        if (item.filePath.isEmpty() || !QFileInfo::exists(item.filePath))
            continue;
        const QString extension = extensionOf(item.filePath);
        QList<ExportResult> sources;
        sources.append(ExportResult(item.filePath, exportNameOf(item, extension), mimeTypeOf(extension)));
        const QList<ExportResult> stored = co_await ExportStorage::persist(std::move(sources));
        if (!stored.isEmpty())
            results.append(stored.first());
    }
    co_return results;
}

QCoro::Task<ShareService::Delivery> VideoExporter::share(QList<ExportResult> results)
{
    if (results.isEmpty())
        co_return ShareService::Delivery::Nothing;
    // Looked up only once there is something to share, so an empty list completes even without a
    // service.
    auto *service = PlatformRegistry::service<ShareService>(ShareService::serviceName());
    if (!service)
        throw ShareServiceError(QStringLiteral("系统分享不可用"));
    QList<ShareService::SharedFile> files;
    for (const ExportResult &result : std::as_const(results)) {
        ShareService::SharedFile file;
        file.path = result.path();
        file.mimeType = result.mimeType();
        files.append(file);
    }
    co_return co_await service->shareFiles(std::move(files));
}
