#pragma once

#include "core/common/json.h"
#include "core/common/kelvu_error.h"
#include "core/network/http_client.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

// One release as the manifest describes it; a text the manifest lacks is "".
struct UpdateRelease
{
    QString version;
    std::optional<qint64> build;
    QString name;
    QString date;
    QString notes;
    QString windowsUrl;
    QString page;

    static UpdateRelease fromJson(const Json &object);
};

// The published version manifest. Its release history is accepted and not used.
struct UpdateManifest
{
    std::optional<UpdateRelease> latest; // none unless "latest" is an object

    static UpdateManifest fromJson(const Json &object);
};

// The update server answered, but not with a manifest: a status other than 200, or a body that is not a JSON
// object. Time-outs and network failures arrive as HttpClientException.
class UpdateCheckException : public KelvuError
{
public:
    enum class Kind { status, format };

    UpdateCheckException(Kind kind, QString message, std::optional<int> status = std::nullopt)
        : KelvuError(std::move(message)), m_kind(kind), m_status(status)
    {
    }

    Kind kind() const noexcept { return m_kind; }
    std::optional<int> status() const noexcept { return m_status; }

private:
    Kind m_kind;
    std::optional<int> m_status;
};

// Fetches the version manifest through the user's accelerator, a prefix put straight in front of the
// repository's own address so that a mirror can serve it, and compares releases with the running one.
class UpdateChecker final
{
public:
    UpdateChecker() = delete;

    // The limit on connecting, on the answer's head and on its body.
    static constexpr std::chrono::milliseconds timeout{12000};
    // A manifest is a few KB; a longer answer is refused as no manifest, by its announced length or once
    // that much arrived, and is not read further.
    static constexpr qint64 maxManifestBytes = 1024 * 1024;

    // Trimmed; empty gives the built-in accelerator; "https://" in front unless it is http or https already;
    // always ends in "/".
    static QString normalizeBase(const QString &base);
    // The normalised base with the whole address appended, scheme and all.
    static QString accelerate(const QString &base, const QString &address);

    // Fails with HttpClientException (time-out, network) or UpdateCheckException (status, format; a body
    // over maxManifestBytes is a format error).
    static QCoro::Task<UpdateManifest> fetch(QString base);
    // The same over the caller's client and limits; the client is closed at the end either way.
    static QCoro::Task<UpdateManifest> fetch(QString base, std::unique_ptr<HttpClient> client, HttpLimits limits);

    // The manifest in the body as answered; fails with UpdateCheckException (format) when it is not JSON or
    // not a JSON object.
    static UpdateManifest readManifest(const QByteArray &body);

    // Whether that release is newer than the running one: the first three version numbers decide, then the
    // build (none counts as 0).
    static bool isNewer(const QString &version, std::optional<qint64> build);

private:
    // At least three numbers: those before the first piece that is empty or not a whole number.
    static QList<qint64> versionParts(const QString &version);
};
