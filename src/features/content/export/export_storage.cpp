#include "features/content/export/export_storage.h"

#include "core/common/value_converters.h"
#include "features/content/conversion_worker.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

void makePath(const QString &path)
{
    if (!QDir().mkpath(path))
        throw ExportFileException(QStringLiteral("无法创建文件夹：") + path);
}

void copyReplacing(const QString &source, const QString &target)
{
    if (QFileInfo(target).isFile() && !QFile::remove(target))
        throw ExportFileException(QStringLiteral("无法替换文件：") + target);
    if (!QFile::copy(source, target))
        throw ExportFileException(QStringLiteral("无法复制文件：") + target);
}

// Links are skipped, so a working folder can never pull in files from elsewhere.
void copyDirectory(const QString &source, const QString &target)
{
    makePath(target);
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name.isEmpty() || entry.isSymLink())
            continue;
        const QString destination = QDir(target).filePath(name);
        if (entry.isDir())
            copyDirectory(entry.filePath(), destination);
        else if (entry.isFile())
            copyReplacing(entry.filePath(), destination);
    }
}

// Windows drops a trailing dot or blank itself, so a name ending in one would not be the name written.
void chopTrailingDotsAndBlanks(QString &name)
{
    while (!name.isEmpty() && (name.back() == u'.' || isTrimmedSpace(name.back().unicode())))
        name.chop(1);
}

// Windows opens a device for these names whatever the extension and the case ("nul.md", "Com1", "COM¹",
// "conout$"): an export named so would write nowhere. "_" after the name keeps the title readable.
QString withoutDeviceName(const QString &name)
{
    static const QRegularExpression device(
        QStringLiteral("^(?:CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$|COM[0-9\\x{00B9}\\x{00B2}\\x{00B3}]"
                       "|LPT[0-9\\x{00B9}\\x{00B2}\\x{00B3}])(?= *(?:\\.|$))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = device.match(name);
    if (!match.hasMatch())
        return name;
    QString safe = name;
    safe.insert(match.capturedEnd(), u'_');
    return safe;
}

ExportResult persistDesktop(const ExportResult &result)
{
    const QString folder = ExportStorage::userFolderFor(result.mimeType());
    makePath(folder);
    if (result.mimeType() == QStringLiteral("text/markdown") && !result.directoryPath().isEmpty()
        && QFileInfo(result.directoryPath()).isDir()) {
        const QString destination =
            QDir(folder).filePath(QFileInfo(QDir::cleanPath(result.directoryPath())).fileName());
        copyDirectory(result.directoryPath(), destination);
        return result.copyWith(QDir(destination).filePath(result.fileName()), destination);
    }
    if (QFileInfo::exists(result.path())) {
        const QString destination = QDir(folder).filePath(result.fileName());
        copyReplacing(result.path(), destination);
        return result.copyWith(destination);
    }
    return result;
}

} // namespace

QString sanitizeFileName(const QString &title)
{
    static const QRegularExpression reserved(
        QStringLiteral("[<>:\"/\\\\|?*\\x{0000}-\\x{001F}\\x{007F}-\\x{009F}]"));
    // Bidirectional controls make "x\u202Egnp.exe" show as "xexe.png"; the Arabic letter mark is one too. The
    // zero-width space, word joiner and byte-order mark show as nothing, so two names that read alike differ.
    static const QRegularExpression invisible(QStringLiteral(
        "[\\x{061C}\\x{200B}\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2060}\\x{2066}-\\x{2069}\\x{FEFF}]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString name = title;
    name.remove(invisible);
    name.replace(reserved, QStringLiteral(" "));
    name.replace(spaces, QStringLiteral(" "));
    name = trimmedText(name);
    chopTrailingDotsAndBlanks(name);
    constexpr qsizetype limit = 48;
    if (name.size() > limit) {
        // Never cut a surrogate pair in half.
        qsizetype cut = limit;
        if (name.at(cut - 1).isHighSurrogate())
            --cut;
        name.truncate(cut);
        chopTrailingDotsAndBlanks(name);
    }
    if (name.isEmpty())
        return QStringLiteral("kelvu_article");
    return withoutDeviceName(name);
}

QString ExportStorage::homeDirectory()
{
    const QString profile = qEnvironmentVariable("USERPROFILE");
    if (!profile.isEmpty())
        return profile;
    // An empty HOME counts as unset: it would place exports relative to the working directory.
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    return QDir::tempPath();
}

QString ExportStorage::userFolderFor(const QString &mimeType)
{
    QString kind = QStringLiteral("Pictures");
    if (mimeType == QStringLiteral("text/markdown"))
        kind = QStringLiteral("Documents");
    else if (mimeType.startsWith(QStringLiteral("video/")))
        kind = QStringLiteral("Videos");
    return QDir(QDir(homeDirectory()).filePath(kind)).filePath(QStringLiteral("Kelvu Client"));
}

QCoro::Task<QList<ExportResult>> ExportStorage::persist(QList<ExportResult> results, ExportProgress onProgress)
{
    QList<ExportResult> stored;
    const qsizetype count = results.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (onProgress)
            onProgress(QStringLiteral("正在保存到本地（%1/%2）…").arg(i + 1).arg(count));
        // Copying a folder of pictures or a video takes its time; the window goes on drawing meanwhile.
        QFuture<ExportResult> copying = ConversionWorker::run([result = results.at(i)] { return persistDesktop(result); });
        stored.append(co_await copying);
    }
    co_return stored;
}
