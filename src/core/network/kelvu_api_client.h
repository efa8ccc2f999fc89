#pragma once

#include "core/common/json.h"
#include "core/common/kelvu_error.h"
#include "core/network/connect_timeout.h"
#include "core/network/reply_body_limit.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>

// A successful envelope of the web interface.
struct ApiResponse
{
    int code = 1;
    QString message;
    // Whether the envelope carried a "msg" at all; message holds the default text when it did not.
    bool carriesMessage = false;
    Json data; // null when the envelope has none

    // The message to show for the success: "" when the envelope carried none, so that the caller words it
    // instead of showing the failure default.
    QString successMessage() const { return carriesMessage ? message : QString(); }
};

// The failure of the web interface. Repositories, the controller and the uploader throw it for their own
// checks too.
class KelvuApiException : public KelvuError
{
public:
    explicit KelvuApiException(QString message, std::optional<int> code = std::nullopt,
                               std::optional<int> httpStatus = std::nullopt)
        : KelvuError(std::move(message)), m_code(code), m_httpStatus(httpStatus)
    {
    }

    // The envelope's code, or the HTTP status when the envelope has none; none for transport and format
    // failures.
    std::optional<int> code() const noexcept { return m_code; }
    // The HTTP status of the reply the failure was read from; none when no reply arrived.
    std::optional<int> httpStatus() const noexcept { return m_httpStatus; }

private:
    std::optional<int> m_code;
    std::optional<int> m_httpStatus;
};

// Query entries in the order sent. A null QVariant is "none" and leaves its entry out.
using ApiQuery = QList<QPair<QString, QVariant>>;
// Form fields in the order sent.
using ApiFormFields = QList<QPair<QString, QString>>;

// The one gateway to the community's web interface: builds each request under the API host, sends the fixed
// headers and the member's token, and turns the reply's envelope into an ApiResponse or a KelvuApiException.
class KelvuApiClient : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        std::chrono::milliseconds connectTimeout = ConnectTimeout::defaultDuration;
        // A larger body is a malformed reply; a head that does not come within its wait, or a body that stops
        // arriving for the stall limit, one that timed out. However slowly, a body that keeps arriving is read
        // to its end.
        ReplyLimits replyLimits;
    };

    explicit KelvuApiClient(QObject *parent = nullptr);
    explicit KelvuApiClient(Settings settings, QObject *parent = nullptr);

    // Sent as the whole "authorization" value of every request built while it is set; empty means none.
    QString accessToken() const { return m_accessToken; }
    void setAccessToken(QString token) { m_accessToken = std::move(token); }

    QCoro::Task<ApiResponse> get(QString path, ApiQuery query = {});
    // A GET that sends this token instead of the stored one, for this request only: checking a candidate
    // token must not change what the requests in flight beside it carry. An empty token sends none.
    QCoro::Task<ApiResponse> getWithToken(QString token, QString path, ApiQuery query = {});
    // The body is a JSON object; its key order is kept on the wire.
    QCoro::Task<ApiResponse> postJson(QString path, Json body);
    QCoro::Task<ApiResponse> postForm(QString path, ApiFormFields fields);
    // Uploads one image to "/v1/media/upload_image".
    QCoro::Task<ApiResponse> postMultipart(QByteArray fileBytes, QString contentType, QString fileName);

    // Ends every request in flight; each fails as a connection that did not come up. For a caller that has
    // stopped waiting and must not leave a request behind.
    void abortPending();

    // The content type an image upload is sent with, from the file name's ending.
    static QString imageContentType(const QString &fileName);

    // The envelope rule over a complete reply: the response of a success, or KelvuApiException. Throws
    // nothing else.
    static ApiResponse readEnvelope(int httpStatus, const QByteArray &body);

private:
    QCoro::Task<ApiResponse> send(QByteArray method, QString path, ApiQuery query = {},
                                  std::optional<QByteArray> body = std::nullopt, QByteArray contentType = {},
                                  std::optional<QString> token = std::nullopt);

    Settings m_settings;
    QNetworkAccessManager m_network;
    QString m_accessToken;
};
