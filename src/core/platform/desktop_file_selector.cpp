/*
 * Shows a QML FileDialog from C++ and turns its answer into local files, scaling picked images on
 * request. openFile, openFiles and pickImage build name filters, await runDialog and pass the URLs
 * through pickedFiles; pickImage then sends the first file through fitImage. runDialog sets up the
 * dialog that dialogFor keeps for the window and waits on a DialogOutcome. While it waits,
 * m_dialogOpen refuses a second dialog. The selector or the dialog may be gone when a coroutine
 * resumes, so QPointers are checked before either is used again.
 */
#include "core/platform/desktop_file_selector.h"

#include "core/platform/application_window.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <climits>
#include <cmath>

namespace {

// FileDialog.OpenFile and FileDialog.OpenFiles
constexpr int openOneFile = 0;
constexpr int openSeveralFiles = 1;

const QStringList imagePatterns{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                QStringLiteral("*.webp"), QStringLiteral("*.gif"), QStringLiteral("*.bmp")};

// Ends a dialog's wait on whichever comes first: an answer, or the dialog going away.
class DialogOutcome : public QObject
{
    Q_OBJECT

public:
    // The dialog is known here only as a QObject made from QML, so its own signals are connected
    // by name at run time.
    explicit DialogOutcome(QObject *dialog)
    {
        connect(dialog, SIGNAL(accepted()), this, SLOT(accept()));
        connect(dialog, SIGNAL(rejected()), this, SLOT(reject()));
        connect(dialog, &QObject::destroyed, this, &DialogOutcome::reject);
    }

    bool ended = false;
    bool accepted = false;

Q_SIGNALS:
    void finished();

private Q_SLOTS:
    void accept() { end(true); }
    void reject() { end(false); }

private:
    void end(bool answer)
    {
        // The first ending counts: a dialog destroyed after it was accepted would otherwise
        // overwrite the answer and emit finished twice.
        if (ended)
            return;
        ended = true;
        accepted = answer;
        Q_EMIT finished();
    }
};

QList<FileSelector::TypeFilter> imageFilters()
{
    return {{QStringLiteral("图片"), imagePatterns}};
}

// An absent limit passes. A present one must lie in the inclusive range, so a width of 0 throws
// while a quality of 0 is accepted.
void checkLimit(const std::optional<int> &limit, int lowest, int highest)
{
    if (limit && (*limit < lowest || *limit > highest))
        throw FileSelectorError(QStringLiteral("图片限制不正确：%1").arg(*limit));
}

void checkLimits(const FileSelector::ImageLimits &limits)
{
    checkLimit(limits.maxWidth, 1, INT_MAX);
    checkLimit(limits.maxHeight, 1, INT_MAX);
    checkLimit(limits.quality, 0, 100);
}

} // namespace

DesktopFileSelector::DesktopFileSelector(QObject *parent) : FileSelector(parent) {}

DesktopFileSelector::~DesktopFileSelector() = default;

QStringList DesktopFileSelector::nameFilters(const QList<TypeFilter> &filters)
{
    // In the finished filter whitespace separates patterns and parentheses enclose them, so either
    // one inside a pattern would change how the dialog splits it.
    static const QRegularExpression unsafe(QStringLiteral("[\\s()]"));
    QStringList result;
    for (const TypeFilter &filter : filters) {
        QStringList patterns;
        for (const QString &given : filter.patterns) {
            // One entry may hold several patterns: "*.mp4; *.mkv" becomes two, and trimming
            // removes the blank before the second.
            for (const QString &part : given.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString pattern = part.trimmed();
                if (pattern.isEmpty())
                    continue;
                if (pattern.contains(unsafe))
                    throw FileSelectorError(QStringLiteral("文件类型不正确：%1").arg(pattern));
                patterns.append(pattern);
            }
        }
        if (patterns.isEmpty())
            throw FileSelectorError(QStringLiteral("文件类型不正确：%1").arg(filter.label));
        // The dialog reads the patterns from the last parenthesised group, so a label may carry its own.
        const QString label = filter.label.trimmed().isEmpty() ? patterns.join(QLatin1Char(' ')) : filter.label.trimmed();
        result.append(label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return result;
}

QList<FileSelector::PickedFile> DesktopFileSelector::pickedFiles(const QList<QUrl> &urls)
{
    QList<PickedFile> files;
    for (const QUrl &url : urls) {
        // Remote addresses are dropped silently, so an answer made up only of them looks like a
        // cancelled pick to the callers.
        if (!url.isLocalFile())
            continue;
        // cleanPath removes a trailing slash, so "/a/b/" is named "b"; a root such as "/" has no
        // name and is skipped.
        const QString path = QDir::cleanPath(url.toLocalFile());
        const QString name = QFileInfo(path).fileName();
        if (name.isEmpty())
            continue;
        files.append({QFileInfo(path).absoluteFilePath(), name});
    }
    return files;
}

FileSelector::PickedFile DesktopFileSelector::fitImage(const PickedFile &image, const ImageLimits &limits,
                                                       const QString &folder)
{
    checkLimits(limits);
    // Quality alone causes no re-encoding: with neither side limited, the original is returned
    // even if a quality is set.
    if (!limits.maxWidth && !limits.maxHeight)
        return image;

    QImageReader reader(image.path);
    // Applies the stored orientation while reading, so a rotated photo is measured against the
    // limits as the user sees it.
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    // Animations and formats Qt cannot write stay as they are, as the phone pickers keep them.
    const bool animated = reader.supportsAnimation() && reader.imageCount() != 1;
    if (format.isEmpty() || animated || !QImageWriter::supportedImageFormats().contains(format)) {
        if (format.isEmpty())
            throw FileSelectorError(QStringLiteral("无法读取图片：%1").arg(image.name));
        return image;
    }
    QImage picture = reader.read();
    if (picture.isNull())
        throw FileSelectorError(QStringLiteral("无法读取图片：%1").arg(image.name));

    const double widthScale = limits.maxWidth ? double(*limits.maxWidth) / picture.width() : 1.0;
    const double heightScale = limits.maxHeight ? double(*limits.maxHeight) / picture.height() : 1.0;
    // The tighter limit decides: 4000x3000 within 1000x1000 gives 0.25 and 0.333, so the copy is
    // 1000x750. The 1.0 keeps small images from being enlarged.
    const double scale = std::min({widthScale, heightScale, 1.0});
    if (scale >= 1.0)
        return image;
    // Keeps each rounded side between 1 and its limit. A 5000x2 image limited to 100 wide scales
    // by 0.02; its height of 0.04 rounds to 0 and is raised to 1.
    const auto side = [scale](int length, const std::optional<int> &limit) {
        const int scaled = std::max(1, int(std::lround(length * scale)));
        return limit ? std::min(scaled, *limit) : scaled;
    };
    const QSize fitted(side(picture.width(), limits.maxWidth), side(picture.height(), limits.maxHeight));
    picture = picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    if (!QDir().mkpath(folder))
        throw FileSelectorError(QStringLiteral("无法保存缩放后的图片：%1").arg(folder));
    const QString path = QDir(folder).filePath(image.name);
    // The detected format is passed explicitly, so the copy keeps the original's encoding even
    // when the file name's extension says otherwise.
    QImageWriter writer(path, format);
    if (limits.quality)
        writer.setQuality(*limits.quality);
    if (!writer.write(picture))
        throw FileSelectorError(QStringLiteral("无法保存缩放后的图片：%1").arg(writer.errorString()));
    return {path, image.name};
}

QCoro::Task<std::optional<FileSelector::PickedFile>> DesktopFileSelector::openFile(QList<TypeFilter> filters)
{
    // Converting the filters first makes a malformed one throw before any dialog appears.
    const QStringList names = nameFilters(filters);
    const QList<QUrl> urls = co_await runDialog(false, names, QUrl(), QStringLiteral("选择文件"));
    const QList<PickedFile> files = pickedFiles(urls);
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.constFirst();
}

QCoro::Task<QList<FileSelector::PickedFile>> DesktopFileSelector::openFiles(QList<TypeFilter> filters)
{
    const QStringList names = nameFilters(filters);
    const QList<QUrl> urls = co_await runDialog(true, names, QUrl(), QStringLiteral("选择文件"));
    co_return pickedFiles(urls);
}

QCoro::Task<std::optional<FileSelector::PickedFile>> DesktopFileSelector::pickImage(ImageLimits limits)
{
    // Bad limits fail before the user has chosen anything.
    checkLimits(limits);

    // A missing pictures folder would leave the dialog in the working folder; home is the better start.
    QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!QFileInfo(start).isDir())
        start = QDir::homePath();
    const QUrl pictures = QUrl::fromLocalFile(start);
    QPointer<DesktopFileSelector> self(this);
    const QList<QUrl> urls = co_await runDialog(false, nameFilters(imageFilters()), pictures, QStringLiteral("选择图片"));
    const QList<PickedFile> files = pickedFiles(urls);
    // m_fitted and m_fittedCount belong to this object, so they may be used after the wait only
    // while self is still set.
    if (files.isEmpty() || !self)
        co_return std::nullopt;
    // The temporary folder is created together with the selector; if that failed, it is reported
    // here, whether or not the image needs scaling.
    if (!m_fitted.isValid())
        throw FileSelectorError(QStringLiteral("无法保存缩放后的图片：%1").arg(m_fitted.errorString()));
    // A folder per pick, so two picks of one file never overwrite each other's copy.
    const QString folder = m_fitted.filePath(QString::number(++m_fittedCount));
    co_return fitImage(files.constFirst(), limits, folder);
}

// Created on first need and then kept, for when there is no window or the window has no QML
// engine.
QQmlEngine *DesktopFileSelector::ownEngine()
{
    if (!m_engine)
        m_engine = new QQmlEngine(this);
    return m_engine;
}

// Returns the kept dialog if it was made for this same window, and otherwise deletes it and builds
// another. A null window never matches, so without a window each call builds a new dialog.
QObject *DesktopFileSelector::dialogFor(QQuickWindow *window)
{
    if (m_dialog && window && m_dialogWindow == window)
        return m_dialog;
    delete m_dialog;

    // Qt's own dialog lives inside the window, so it has to come from that window's engine.
    QQmlEngine *engine = window ? qmlEngine(window) : nullptr;
    if (!engine)
        engine = ownEngine();
    QQmlComponent component(engine);
    component.setData(QByteArrayLiteral("import QtQuick.Dialogs\nFileDialog {}\n"), QUrl());
    // Creation is split in two so that parentWindow is already set when completeCreate finishes
    // the dialog.
    QObject *dialog = component.beginCreate(engine->rootContext());
    if (!dialog)
        throw FileSelectorError(QStringLiteral("无法打开文件选择窗口：%1").arg(component.errorString().trimmed()));
    // C++ ownership keeps the engine's garbage collector away from the dialog; the parent set next
    // deletes it with the selector.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    dialog->setParent(this);
    dialog->setObjectName(QStringLiteral("fileDialog"));
    if (window)
        dialog->setProperty("parentWindow", QVariant::fromValue<QWindow *>(window));
    component.completeCreate();
    m_dialog = dialog;
    m_dialogWindow = window;
    return dialog;
}

QCoro::Task<QList<QUrl>> DesktopFileSelector::runDialog(bool several, QStringList filters, QUrl folder, QString title)
{
    if (m_dialogOpen)
        throw FileSelectorError(QStringLiteral("已有一个文件选择窗口打开"));
    // One dialog per window, reused: Qt's own dialog leaves its popup in the window when it goes.
    QObject *dialog = dialogFor(applicationWindow());
    // The dialog is reused, so title, mode and filters are set on every run to replace those of
    // the previous pick. An invalid folder leaves currentFolder as it was.
    dialog->setProperty("title", title);
    dialog->setProperty("fileMode", several ? openSeveralFiles : openOneFile);
    dialog->setProperty("nameFilters", filters);
    if (folder.isValid())
        dialog->setProperty("currentFolder", folder);

    // Connected before open is invoked, so an answer given inside that call is not missed.
    DialogOutcome outcome(dialog);
    QPointer<QObject> guard(dialog);
    QMetaObject::invokeMethod(dialog, "open");
    // A dialog that is neither answered nor visible after open did not come up, and waiting for it
    // might never end.
    if (!outcome.ended && !dialog->property("visible").toBool())
        throw FileSelectorError(QStringLiteral("无法打开文件选择窗口"));
    if (!outcome.ended) {
        m_dialogOpen = true;
        QPointer<DesktopFileSelector> self(this);
        // Deleting the selector also deletes its child dialog, which ends this wait as a
        // rejection. self is null by then, and m_dialogOpen must not be written.
        co_await qCoro(&outcome, &DialogOutcome::finished);
        if (!self)
            co_return {};
        m_dialogOpen = false;
    }
    if (!outcome.accepted || !guard)
        co_return {};
    co_return guard->property("selectedFiles").value<QList<QUrl>>();
}

#include "desktop_file_selector.moc"
