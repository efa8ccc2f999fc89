/*
 * Decodes the upload credential that a service reply carries as two Base64 JSON texts and flattens
 * it into one object. fromData() decodes both parts before reading any field, so a bad part throws
 * and no half-filled credential is returned; fields absent from well-formed parts stay empty for
 * isUsable() or the uploader to judge.
 */
#include "core/network/video_upload_auth.h"

#include "core/network/kelvu_api_client.h"
#include "core/common/value_converters.h"

namespace {

const QString badFormatText = QStringLiteral("上传凭证格式异常");

// A Base64 text of a UTF-8 JSON object. A decoded value that is not an object counts as an empty one.
Json decodedObject(const Json &data, const char *key)
{
    const Json &value = pick(data, {key});
    if (value.is_null())
        throw KelvuApiException(badFormatText);
    const QByteArray text = trimmedText(asText(value)).toLatin1();
    // Strict decoding: without the abort option, characters outside the alphabet would be skipped
    // and damaged text could still decode to something.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding
                                                                  | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw KelvuApiException(badFormatText);
    std::optional<Json> parsed = JsonText::parse(*decoded);
    if (!parsed)
        throw KelvuApiException(badFormatText);
    // For example, "W10=" decodes to "[]", valid JSON but no object; its fields then read as empty
    // text instead of throwing.
    return parsed->is_object() ? std::move(*parsed) : Json::object();
}

// buildOssPutRequest() puts the bucket and a dot in front of the endpoint to form the host, so a
// scheme left here would spoil it.
QString withoutScheme(QString host)
{
    for (const QLatin1String scheme : {QLatin1String("http://"), QLatin1String("https://")}) {
        if (host.startsWith(scheme)) {
            host.remove(0, scheme.size());
            break;
        }
    }
    return host;
}

} // namespace

VideoUploadAuth::VideoUploadAuth(const Values &values)
    : m_videoId(values.videoId), m_accessKeyId(values.accessKeyId), m_accessKeySecret(values.accessKeySecret),
      m_securityToken(values.securityToken), m_endpoint(values.endpoint), m_bucket(values.bucket),
      m_fileName(values.fileName)
{
}

VideoUploadAuth VideoUploadAuth::fromData(const Json &json)
{
    const Json &data = asMap(json);
    const Json auth = decodedObject(data, "UploadAuth");
    const Json address = decodedObject(data, "UploadAddress");

    VideoUploadAuth read;
    read.m_videoId = asText(pick(data, {"VideoId"}));
    read.m_accessKeyId = asText(pick(auth, {"AccessKeyId"}));
    read.m_accessKeySecret = asText(pick(auth, {"AccessKeySecret"}));
    read.m_securityToken = asText(pick(auth, {"SecurityToken"}));
    read.m_endpoint = withoutScheme(asText(pick(address, {"Endpoint"})));
    read.m_bucket = asText(pick(address, {"Bucket"}));
    read.m_fileName = asText(pick(address, {"FileName", "ObjectName"}));
    return read;
}

bool VideoUploadAuth::isUsable() const
{
    return !m_videoId.isEmpty() && !m_accessKeyId.isEmpty() && !m_bucket.isEmpty() && !m_fileName.isEmpty();
}
