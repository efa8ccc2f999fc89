/*
 * Holds the pages of an image viewer, either one address or a list, and saves the image shown.
 * Count, start index and title are derived from the inputs on each read. A save is a coroutine
 * that filters the address, downloads the body into memory under a size cap, picks a file name and
 * hands the bytes to the saver, with success and failure both ending in one notice. After each
 * await it checks that the page still exists before touching a member. A separate singleton opens
 * the page through the navigator.
 */
#include "core/widgets/image_preview_page_state.h"

#include "core/common/clock.h"
#include "core/common/detached_task.h"
#include "core/common/kelvu_error.h"
#include "core/navigation/navigator.h"
#include "core/widgets/image_saver.h"
#include "core/widgets/web_address.h"

#include <QBuffer>
#include <QDateTime>
#include <QJSEngine>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// Rethrowing is the way to get the type back from an exception_ptr. A KelvuError gives its own
// message, and anything outside std::exception gets a generic text.
QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const KelvuError &failure) {
        return failure.message();
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

// Integer division rounds down: 52428800 bytes give "50 MB" and 1536 give "1 KB".
QString sizeText(qint64 bytes)
{
    constexpr qint64 mebibyte = 1024 * 1024;
    return bytes >= mebibyte ? QString::number(bytes / mebibyte) + QStringLiteral(" MB")
                             : QString::number(bytes / 1024) + QStringLiteral(" KB");
}

// Being a KelvuError, it reaches the notice with its own text through describe().
class SaveFailure : public KelvuError
{
public:
    using KelvuError::KelvuError;
};

} // namespace

QString imageExtensionFor(const QString &address, const QString &contentType)
{
    const QString path = QUrl(address).path().toLower();
    for (const char *extension : {"png", "webp", "gif", "jpg", "jpeg"}) {
        // The dot is part of the test, so a path ending in "/mypng" does not count as a PNG.
        if (path.endsWith(u'.' + QLatin1StringView(extension)))
            return QLatin1StringView(extension) == QLatin1StringView("jpeg") ? QStringLiteral("jpg")
                                                                             : QString::fromLatin1(extension);
    }
    // Parameters are cut off and case is ignored: "Image/PNG; q=1" becomes "image/png".
    const QString type = contentType.section(u';', 0, 0).trimmed().toLower();
    if (type == u"image/png")
        return QStringLiteral("png");
    if (type == u"image/webp")
        return QStringLiteral("webp");
    if (type == u"image/gif")
        return QStringLiteral("gif");
    return QStringLiteral("jpg");
}

QString imageMimeTypeFor(const QString &extension)
{
    if (extension == u"png")
        return QStringLiteral("image/png");
    if (extension == u"webp")
        return QStringLiteral("image/webp");
    if (extension == u"gif")
        return QStringLiteral("image/gif");
    // Also the answer for an unknown extension, in step with the "jpg" fallback of
    // imageExtensionFor().
    return QStringLiteral("image/jpeg");
}

ImagePreviewPageState::Settings &ImagePreviewPageState::defaultSettings()
{
    static Settings settings;
    return settings;
}

ImagePreviewPageState::ImagePreviewPageState(QObject *parent) : QObject(parent) {}

ImagePreviewPageState::~ImagePreviewPageState()
{
    // Dropping the client aborts a save in flight, which resumes while this object is still being torn down.
    m_leaving = true;
}

void ImagePreviewPageState::setUri(const QString &uri)
{
    if (uri == m_uri)
        return;
    m_uri = uri;
    Q_EMIT inputChanged();
    Q_EMIT currentChanged();
}

void ImagePreviewPageState::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT inputChanged();
    Q_EMIT currentChanged();
}

void ImagePreviewPageState::setHeroTag(const QString &tag)
{
    if (tag == m_heroTag)
        return;
    m_heroTag = tag;
    Q_EMIT inputChanged();
}

void ImagePreviewPageState::setUris(const QStringList &uris)
{
    if (uris == m_uris)
        return;
    m_uris = uris;
    Q_EMIT inputChanged();
    // The title contains the count, and the current index follows startIndex() until one is
    // stored, so a new list can change both.
    Q_EMIT currentChanged();
}

void ImagePreviewPageState::setInitialIndex(int index)
{
    if (index == m_initialIndex)
        return;
    m_initialIndex = index;
    Q_EMIT inputChanged();
    Q_EMIT currentChanged();
}

void ImagePreviewPageState::setSaver(ImageSaver *saver)
{
    if (saver == m_saver)
        return;
    m_saver = saver;
    Q_EMIT saverChanged();
}

int ImagePreviewPageState::count() const
{
    // An empty list still has one page, the single uri. This keeps count() - 1 at 0 or more, which
    // the clamps in this class need for a valid range.
    return m_uris.isEmpty() ? 1 : int(m_uris.size());
}

QStringList ImagePreviewPageState::pages() const
{
    QStringList addresses;
    for (const QString &address : m_uris.isEmpty() ? QStringList{m_uri} : m_uris)
        addresses.append(webAddress(address));
    return addresses;
}

int ImagePreviewPageState::startIndex() const
{
    return std::clamp(m_initialIndex, 0, count() - 1);
}

void ImagePreviewPageState::setCurrentIndex(int index)
{
    const int clamped = std::clamp(index, 0, count() - 1);
    // Nothing is stored when the index already applies, so m_currentIndex stays unset, and keeps
    // following the initial index, until the pager really moves.
    if (clamped == currentIndex())
        return;
    m_currentIndex = clamped;
    Q_EMIT currentChanged();
}

QString ImagePreviewPageState::pageTitle() const
{
    if (!gallery())
        return m_title;
    // Index 1 of 5 pages with the title "Photo" reads "Photo 2/5".
    return m_title + u' ' + QString::number(currentIndex() + 1) + u'/' + QString::number(count());
}

QString ImagePreviewPageState::currentAddress() const
{
    const int index = currentIndex();
    // Without a list, index 0 is not below size 0 and the single uri is used. The same test keeps
    // at() in range when the list became shorter after an index was stored.
    return index < m_uris.size() ? m_uris.at(index) : m_uri;
}

QString ImagePreviewPageState::transitionTag() const
{
    return m_heroTag.isEmpty() ? QStringLiteral("image-") + m_uri : m_heroTag;
}

void ImagePreviewPageState::save()
{
    if (m_saving)
        return;
    startDetached(saveCurrent());
}

QCoro::Task<> ImagePreviewPageState::saveCurrent()
{
    // Tested here as well as in save(), because this coroutine can also be called directly.
    if (m_saving)
        co_return;
    QPointer<ImagePreviewPageState> self(this);
    // A QPointer is cleared only in ~QObject, after the members are gone. The flag covers the time
    // before that; it is still readable when the client, declared last and so destroyed first,
    // resumes this coroutine.
    const auto gone = [&self] { return !self || self->m_leaving; };
    m_saving = true;
    Q_EMIT savingChanged();

    // A copy keeps the limits unchanged across the awaits. The connect timeout matters only to the
    // save that creates the client, since later saves reuse it.
    const Settings settings = defaultSettings();
    // Read before the first await, so turning the page during the download does not change which
    // image is saved.
    const QString address = currentAddress();
    QPointer<ImageSaver> saver = m_saver;
    QString outcome;
    try {
        const QString url = webAddress(address);
        if (url.isEmpty())
            throw SaveFailure(QStringLiteral("图片地址无效"));
        if (!m_client)
            m_client = std::make_unique<HttpClient>(settings.connectTimeout);
        QCoro::Task<HttpResponse> request = m_client->get(QNetworkRequest(QUrl(url)), settings.limits);
        HttpResponse response = co_await std::move(request);
        if (gone())
            co_return;
        if (response.status() < 200 || response.status() > 299)
            throw SaveFailure(QStringLiteral("图片下载失败（%1）").arg(response.status()));
        const QString tooLarge = QStringLiteral("图片过大（超过 %1）").arg(sizeText(settings.maxBytes));
        // Refuses early when the declared length is over the cap. A missing or malformed header
        // converts to 0 and passes, so the read below enforces the cap again.
        if (response.rawHeader("content-length").trimmed().toLongLong() > settings.maxBytes)
            throw SaveFailure(tooLarge);
        QByteArray bytes;
        QBuffer sink(&bytes);
        sink.open(QIODevice::WriteOnly);
        try {
            QCoro::Task<qint64> reading = response.readBodyInto(&sink, settings.maxBytes);
            co_await std::move(reading);
        } catch (const HttpClientException &failure) {
            // Gives an overrun during the read the same text as one announced by the header; other
            // failures go on to the outer handler unchanged.
            if (failure.kind() == HttpClientException::Kind::tooLarge)
                throw SaveFailure(tooLarge);
            throw;
        }
        if (gone())
            co_return;

        const QString extension = imageExtensionFor(url, QString::fromLatin1(response.rawHeader("content-type")));
        const QString name = QStringLiteral("kelvu_%1.%2").arg(Clock::system().nowMsecsSinceEpoch()).arg(extension);
        // Tested after the download because the weak pointer may have become null during it.
        if (!saver)
            throw SaveFailure(QStringLiteral("无法保存图片"));
        QCoro::Task<QString> storing = saver->saveImage(bytes, name, imageMimeTypeFor(extension));
        const QString location = co_await std::move(storing);
        if (gone())
            co_return;
        outcome = location.isEmpty() ? QStringLiteral("图片已保存到相册") : QStringLiteral("图片已保存到 ") + location;
    } catch (...) {
        // Destroying the client can end the request with an exception, and by then neither the
        // flag nor the signals may be used.
        if (gone())
            co_return;
        outcome = QStringLiteral("保存失败：") + describe(std::current_exception());
    }
    // Success and failure both arrive here. The flag is cleared before the notice, so a handler of
    // the notice can already start another save.
    m_saving = false;
    Q_EMIT savingChanged();
    Q_EMIT notice(outcome);
}

ImagePreview::ImagePreview(QObject *parent) : QObject(parent) {}

ImagePreview *ImagePreview::create(QQmlEngine *, QJSEngine *)
{
    static ImagePreview *preview = new ImagePreview(nullptr);
    // The one static instance is shared by all engines; without C++ ownership an engine would
    // delete it on shutdown.
    QJSEngine::setObjectOwnership(preview, QJSEngine::CppOwnership);
    return preview;
}

void ImagePreview::open(const QString &uri, const QString &title, const QString &heroTag, const QStringList &uris,
                        int initialIndex)
{
    if (Navigator *navigator = Navigator::instance())
        navigator->push(QStringLiteral("ImagePreviewPage"), {{QStringLiteral("uri"), uri},
                                                             {QStringLiteral("title"), title},
                                                             {QStringLiteral("heroTag"), heroTag},
                                                             {QStringLiteral("uris"), uris},
                                                             {QStringLiteral("initialIndex"), initialIndex}});
}
