#pragma once

#include "core/common/json.h"

#include <QDebug>
#include <QString>

// The temporary credential and target the service issues for uploading one video file to object storage.
// Its values are short-lived secrets: it has no debug output, no JSON writer and no QML face, and it lives
// only as long as the one upload it was issued for.
class VideoUploadAuth
{
public:
    VideoUploadAuth() = default;

    // Decodes the reply's data, whose "UploadAuth" and "UploadAddress" are Base64 of UTF-8 JSON objects.
    // Throws KelvuApiException "上传凭证格式异常" when either is missing or does not decode; values the
    // decoded objects lack are "".
    static VideoUploadAuth fromData(const Json &data);

    // Whether the service gave everything an upload and its confirmation need.
    bool isUsable() const;

    // The media identifier of the upload, later confirmed.
    const QString &videoId() const { return m_videoId; }
    const QString &accessKeyId() const { return m_accessKeyId; }
    // The key of the request signature; never sent.
    const QString &accessKeySecret() const { return m_accessKeySecret; }
    // May be empty: then no token is sent.
    const QString &securityToken() const { return m_securityToken; }
    // The storage endpoint's host, without a scheme.
    const QString &endpoint() const { return m_endpoint; }
    const QString &bucket() const { return m_bucket; }
    // The object key to write.
    const QString &fileName() const { return m_fileName; }

    // Built by the reader; tests build their own.
    struct Values
    {
        QString videoId;
        QString accessKeyId;
        QString accessKeySecret;
        QString securityToken;
        QString endpoint;
        QString bucket;
        QString fileName;
    };
    explicit VideoUploadAuth(const Values &values);

private:
    QString m_videoId;
    QString m_accessKeyId;
    QString m_accessKeySecret;
    QString m_securityToken;
    QString m_endpoint;
    QString m_bucket;
    QString m_fileName;
};

// A credential is never printed, not even by accident.
QDebug operator<<(QDebug debug, const VideoUploadAuth &auth) = delete;
