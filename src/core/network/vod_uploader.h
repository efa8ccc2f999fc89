#pragma once

#include "core/common/clock.h"
#include "core/common/kelvu_error.h"
#include "core/network/reply_body_limit.h"
#include "core/network/video_upload_auth.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

// A failed upload that is not the storage's refusal (that one is a KelvuApiException): the local file, the
// connection, or a refusal whose body is not text.
class VodUploadException : public KelvuError
{
public:
    enum class Kind { File, Connection, Reply };

    VodUploadException(Kind kind, QString message) : KelvuError(std::move(message)), m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

// The signed PUT of one file to object storage, as it will be sent. Holds the credential's token and
// signature: built for one upload and dropped with it.
struct OssPutRequest
{
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers; // in the order sent
    QByteArray stringToSign;
};

// The fixed English HTTP date of the moment in UTC: "Sun, 06 Nov 1994 08:49:37 GMT".
QByteArray ossHttpDate(const QDateTime &moment);

// The request for a file of that size at that moment, signed with the credential's secret (HMAC-SHA1,
// standard Base64). Pure: sends and reads nothing.
OssPutRequest buildOssPutRequest(const VideoUploadAuth &auth, qint64 fileSize, const QDateTime &moment);

// Bytes sent so far and the file's size, once per chunk handed to the request, on the calling thread. Must
// not throw.
using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

class VodUploadSettings
{
public:
    VodUploadSettings() {}

    const Clock *clock = &Clock::system();
    // When set, its scheme, host and port replace the storage's in the address the request goes to (tests
    // and the demo receive uploads on loopback); what is signed stays the same.
    QUrl origin;
    // That long without a byte sent, and before the storage answers, the upload is given up ("上传超时"): a
    // stalled connection would otherwise hold the upload flow for ever.
    std::chrono::milliseconds inactivityLimit{60000};
    // The storage's answer is read for its error code only: a small part of it, within a time limit.
    ReplyLimits replyLimits{16 * 1024, std::chrono::milliseconds(30000), std::chrono::milliseconds(60000), true};
};

// Streams the file at the path to the credential's object with one signed PUT. Fails with
// VodUploadException (kind File) "视频文件不存在" or "视频文件为空", and KelvuApiException "上传凭证不完整" or
// "上传凭证格式异常", before anything is sent; with KelvuApiException "OSS 上传失败（<status>）：<code>" when the
// storage refuses the file, <code> being the storage's error code or nothing; with VodUploadException (kind Connection) "上传超时" after the inactivity limit.
// Nothing is retried.
QCoro::Task<> uploadVideoToOss(VideoUploadAuth auth, QString path, UploadProgress progress,
                               VodUploadSettings settings = VodUploadSettings());
