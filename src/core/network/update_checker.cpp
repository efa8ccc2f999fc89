/*
 * Fetches the release manifest over HTTP, turns it into release records and decides whether a
 * release is ahead of the running program. fetch() builds the accelerated address, checks the
 * status, reads a size-limited body and hands it to readManifest(), which parses it and passes the
 * object down to the fromJson() readers. isNewer() works apart from the fetch, on values its
 * caller passes in. An unusable answer becomes UpdateCheckException, while other HTTP client
 * errors pass through unchanged.
 */
#include "core/network/update_checker.h"

#include "core/common/app_version.h"
#include "core/config/user_preferences.h"
#include "core/network/service_config.h"
#include "core/common/value_converters.h"

#include <QBuffer>
#include <QNetworkRequest>
#include <QUrl>
#include <exception>

namespace {

QString textOf(const Json &object, const char *key)
{
    return asText(pick(object, {key}));
}

const QString notAManifestText = QStringLiteral("更新清单格式不正确");

// The body up to the manifest's limit, inflated bytes counted; a longer one, or one that does not inflate, fails as
// no manifest, and the exchange is aborted.
QCoro::Task<QByteArray> readManifestBody(HttpResponse &response)
{
    // Stays false when the header is absent or no number; the limit given to readBodyInto() then
    // does the refusing alone.
    bool announced = false;
    const qint64 length = response.rawHeader("content-length").toLongLong(&announced);
    if (announced && length > UpdateChecker::maxManifestBytes)
        throw UpdateCheckException(UpdateCheckException::Kind::format, notAManifestText);
    QByteArray body;
    QBuffer sink(&body);
    sink.open(QIODevice::WriteOnly);
    try {
        QCoro::Task<qint64> read = response.readBodyInto(&sink, UpdateChecker::maxManifestBytes);
        co_await std::move(read);
    } catch (const HttpClientException &error) {
        // These two kinds describe the answer itself, so they become format errors; time-outs and
        // network failures keep their type for the caller.
        if (error.kind() != HttpClientException::Kind::tooLarge && error.kind() != HttpClientException::Kind::malformed)
            throw;
        throw UpdateCheckException(UpdateCheckException::Kind::format, notAManifestText);
    }
    sink.close();
    co_return body;
}

} // namespace

UpdateRelease UpdateRelease::fromJson(const Json &object)
{
    UpdateRelease release;
    release.version = textOf(object, "version");
    release.build = asInt(pick(object, {"build"}));
    release.name = textOf(object, "name");
    release.date = textOf(object, "date");
    release.notes = textOf(object, "notes");
    const Json &urls = pick(object, {"urls"});
    // Without an object here windowsUrl stays empty and the rest of the release is still read.
    if (urls.is_object())
        release.windowsUrl = textOf(urls, "windows");
    release.page = textOf(object, "page");
    return release;
}

UpdateManifest UpdateManifest::fromJson(const Json &object)
{
    UpdateManifest manifest;
    if (const Json &latest = pick(object, {"latest"}); latest.is_object())
        manifest.latest = UpdateRelease::fromJson(latest);
    return manifest;
}

UpdateManifest UpdateChecker::readManifest(const QByteArray &body)
{
    const std::optional<Json> parsed = JsonText::parse(body);
    if (!parsed)
        throw UpdateCheckException(UpdateCheckException::Kind::format, QStringLiteral("更新清单不是有效的 JSON"));
    if (!parsed->is_object())
        throw UpdateCheckException(UpdateCheckException::Kind::format, notAManifestText);
    return UpdateManifest::fromJson(*parsed);
}

QString UpdateChecker::normalizeBase(const QString &base)
{
    QString text = trimmedText(base);
    if (text.isEmpty())
        return UserPreferences::defaultAcceleratorBase();
    if (!text.startsWith(u"http://") && !text.startsWith(u"https://"))
        text.prepend(u"https://");
    if (!text.endsWith(u'/'))
        text.append(u'/');
    return text;
}

QString UpdateChecker::accelerate(const QString &base, const QString &address)
{
    return normalizeBase(base) + address;
}

QCoro::Task<UpdateManifest> UpdateChecker::fetch(QString base)
{
    HttpLimits limits;
    limits.open = timeout;
    limits.head = timeout;
    limits.body = timeout;
    // This overload is no coroutine itself: it hands its arguments by value to the other one,
    // whose frame owns them while it runs.
    return fetch(std::move(base), std::make_unique<HttpClient>(timeout), limits);
}

QCoro::Task<UpdateManifest> UpdateChecker::fetch(QString base, std::unique_ptr<HttpClient> client, HttpLimits limits)
{
    const QUrl address(accelerate(base, ServiceConfig::current().updateManifestUrl));
    QNetworkRequest request(address);
    request.setRawHeader("accept", "application/json");

    UpdateManifest manifest;
    // Holds the error until the client is closed, so that success and failure share one close()
    // and the response is already destroyed by then.
    std::exception_ptr failure;
    try {
        QCoro::Task<HttpResponse> answer = client->get(request, limits);
        HttpResponse response = co_await std::move(answer);
        if (response.status() != 200) {
            throw UpdateCheckException(UpdateCheckException::Kind::status,
                                       QStringLiteral("更新服务器返回 ") + QString::number(response.status()),
                                       response.status());
        }
        QCoro::Task<QByteArray> read = readManifestBody(response);
        const QByteArray body = co_await std::move(read);
        manifest = readManifest(body);
    } catch (...) {
        failure = std::current_exception();
    }
    client->close();
    if (failure)
        std::rethrow_exception(failure);
    co_return manifest;
}

// Splits at dots, stops at the first unusable piece, then pads with zeros: "2.1" gives 2, 1, 0,
// and "2..5" gives 2, 0, 0. Parts beyond the third are kept, though isNewer() reads three.
QList<qint64> UpdateChecker::versionParts(const QString &version)
{
    QList<qint64> parts;
    for (const QString &piece : version.split(u'.')) {
        const QString trimmed = trimmedText(piece);
        if (trimmed.isEmpty())
            break;
        const std::optional<qint64> number = asInt(Json(JsonText::toStd(trimmed)));
        if (!number)
            break;
        parts.append(*number);
    }
    while (parts.size() < 3)
        parts.append(0);
    return parts;
}

bool UpdateChecker::isNewer(const QString &version, std::optional<qint64> build)
{
    const QList<qint64> remote = versionParts(version);
    const QList<qint64> running = versionParts(AppVersion::name());
    // The first difference settles it: with 2.0.9 running, "2.1" is newer because 1 beats 0, and
    // the 9 is not compared. The index stays in range because versionParts() pads to three.
    for (int i = 0; i < 3; ++i) {
        if (remote[i] != running[i])
            return remote[i] > running[i];
    }
    // Reached when all three numbers match; the comparison is strict, so the running release
    // compared with itself gives false.
    return build.value_or(0) > AppVersion::buildNumber();
}
