/*
 * Lists, reads, creates, updates and deletes video and article submissions, and handles the
 * uploads they depend on. Create and update share one body builder per kind, which tells the two
 * apart by whether a submission identifier is given. A video takes several calls in order:
 * getVideoUploadAuth supplies the credentials, the upload itself happens outside these methods,
 * completeVideoUpload polls until the service returns a media identifier, and the create or update
 * call then sends the parts.
 */
#include "features/home/repository/home_repository.h"

#include "core/common/value_converters.h"

#include <QCoroTimer>

namespace {

// With a 2000 ms interval, twelve "not finished" answers in a row cost eleven waits, 22 s plus
// request time, before completeVideoUpload lets the twelfth error through.
constexpr int videoUploadConfirmAttempts = 12;

// Returns one JSON string, not an array: "a" and "b" become "a,b". The body builders skip the call
// for an empty list, so the key is then absent.
Json textList(const QStringList &tags)
{
    return JsonText::toStd(tags.join(u','));
}

// The summary of a video travels as the JSON text of a one-insert Quill document.
std::string summaryDocument(const QString &summary)
{
    Json insert = Json::object();
    // A Quill document ends with a newline, so one is appended: the summary "Hi" becomes
    // {"ops":[{"insert":"Hi\n"}]}.
    insert["insert"] = JsonText::toStd(summary + u'\n');
    Json document = Json::object();
    document["ops"] = Json::array({insert});
    return JsonText::toStd(JsonText::dump(document));
}

std::string partsText(const QList<SubmissionVideoPart> &parts)
{
    Json list = Json::array();
    for (const SubmissionVideoPart &part : parts)
        list.push_back(part.toJson());
    return JsonText::toStd(JsonText::dump(list));
}

// Builds the body for both create and update; a submissionId makes it an update. "content" and
// "video" are themselves JSON text stored as strings, so the service has to decode them a second
// time.
Json videoBody(std::optional<qint64> submissionId, qint64 categoryId, const QString &summary, int copyright,
               const QString &cover, const QStringList &tags, const QString &title,
               const QList<SubmissionVideoPart> &parts)
{
    Json body = Json::object();
    if (submissionId)
        body["contribute_id"] = *submissionId;
    body["cid"] = categoryId;
    body["title"] = JsonText::toStd(title);
    body["content"] = summaryDocument(summary);
    // A new submission always names its cover; an update leaves an empty one alone.
    if (!submissionId)
        body["cover"] = JsonText::toStd(cover);
    body["video"] = partsText(parts);
    body["copyright"] = copyright;
    if (!tags.isEmpty())
        body["tags"] = textList(tags);
    if (submissionId && !cover.isEmpty())
        body["cover"] = JsonText::toStd(cover);
    return body;
}

// Content goes out as the markdown text itself, not as a Quill document. In contrast to videoBody,
// an empty cover is left out for a new article too.
Json articleBody(std::optional<qint64> submissionId, qint64 categoryId, const QString &content, int copyright,
                 const QString &cover, bool draft, const QStringList &tags, const QString &title)
{
    Json body = Json::object();
    if (submissionId)
        body["contribute_id"] = *submissionId;
    body["cid"] = categoryId;
    body["title"] = JsonText::toStd(title);
    body["content"] = JsonText::toStd(content);
    body["content_format"] = "markdown";
    body["copyright"] = copyright;
    body["draft"] = draft;
    if (!tags.isEmpty())
        body["tags"] = textList(tags);
    if (!cover.isEmpty())
        body["cover"] = JsonText::toStd(cover);
    return body;
}

} // namespace

QCoro::Task<SubmissionItemsPage> HomeRepository::getSubmissionsPage(int page, int kind)
{
    const ApiQuery query = {{QStringLiteral("type"), kind},
                            {QStringLiteral("page"), page},
                            {QStringLiteral("size"), SubmissionItemsPage::pageSize}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/contribute/list"), query);
    co_return SubmissionItemsPage::fromData(response.data, page);
}

QCoro::Task<qint64> HomeRepository::getSubmissionTotal(int kind)
{
    // One row is enough, as the figure wanted is "total". If that cannot be read, the rows in the
    // answer are counted, first as a bare array, then under "list"; with neither the result is 0.
    const ApiQuery query = {{QStringLiteral("type"), kind}, {QStringLiteral("page"), 1}, {QStringLiteral("size"), 1}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/contribute/list"), query);
    const Json &data = response.data;
    if (const std::optional<qint64> total = asInt(pick(asMap(data), {"total"})))
        co_return *total;
    if (data.is_array())
        co_return qint64(data.size());
    if (const Json &list = pick(asMap(data), {"list"}); list.is_array())
        co_return qint64(list.size());
    co_return 0;
}

QCoro::Task<SubmissionDetail> HomeRepository::getSubmissionDetail(qint64 submissionId)
{
    const ApiQuery query = {{QStringLiteral("contribute_id"), checkedSubmissionId(submissionId)}};
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/contribute/get"), query);
    co_return SubmissionDetail::fromData(response.data);
}

QCoro::Task<> HomeRepository::deleteSubmission(qint64 submissionId, int kind)
{
    // Any kind other than video goes to the article endpoint.
    const QString path = kind == SubmissionKind::video ? QStringLiteral("/v1/contribute/video/delete")
                                                       : QStringLiteral("/v1/contribute/article/delete");
    Json body = Json::object();
    body["contribute_id"] = checkedSubmissionId(submissionId);
    co_await m_client.postJson(path, std::move(body));
}

QCoro::Task<QString> HomeRepository::uploadImage(QByteArray bytes, QString fileName)
{
    const QString contentType = KelvuApiClient::imageContentType(fileName);
    const ApiResponse response = co_await m_client.postMultipart(std::move(bytes), contentType, fileName);
    const QString path = asText(pick(asMap(pick(asMap(response.data), {"file"})), {"file_path"}));
    // An answer without a path counts as a failure, so callers never receive an empty string.
    if (path.isEmpty())
        throw KelvuApiException(QStringLiteral("图片上传响应中没有 file_path"));
    co_return path;
}

QCoro::Task<VideoUploadAuth> HomeRepository::getVideoUploadAuth(QString fileName, qint64 fileSize)
{
    Json body = Json::object();
    body["file_name"] = JsonText::toStd(fileName);
    body["file_size"] = fileSize;
    const ApiResponse response = co_await m_client.postJson(QStringLiteral("/v1/contribute/video/get_upload_auth"),
                                                            std::move(body));
    VideoUploadAuth auth = VideoUploadAuth::fromData(response.data);
    // Unusable credentials end here as an exception, so a returned VideoUploadAuth has passed
    // isUsable.
    if (!auth.isUsable())
        throw KelvuApiException(QStringLiteral("未获取到有效的上传凭证"));
    co_return auth;
}

QCoro::Task<qint64> HomeRepository::completeVideoUpload(QString videoId, std::chrono::milliseconds retryInterval)
{
    for (int attempt = 1; attempt <= videoUploadConfirmAttempts; ++attempt) {
        // Rebuilt on each attempt because the previous one was moved into its request.
        Json body = Json::object();
        body["videoId"] = JsonText::toStd(videoId);
        // Held outside the try block so that the code after the catch can tell an answer from a
        // swallowed error. The wait has to stand out there too, as C++ does not allow co_await
        // inside a catch handler.
        std::optional<ApiResponse> response;
        try {
            response = co_await m_client.postJson(QStringLiteral("/v1/contribute/video/upload_complete"),
                                                  std::move(body));
        } catch (const KelvuApiException &error) {
            // The service answers "not finished" until it has registered the file.
            if (!error.message().contains(QStringLiteral("未完成")) || attempt == videoUploadConfirmAttempts)
                throw;
        }
        if (response) {
            if (const std::optional<qint64> mediaId = asInt(pick(asMap(response->data), {"id"})))
                co_return *mediaId;
        }
        // Reached after "not finished" and also after an answer without a readable "id"; both
        // count as not ready yet.
        co_await QCoro::sleepFor(retryInterval);
    }
    // A twelfth error is rethrown above, so this is reached when the last attempt was answered but
    // carried no identifier.
    throw KelvuApiException(QStringLiteral("视频上传完成确认失败，请稍后重试"));
}

QCoro::Task<> HomeRepository::createVideoSubmission(qint64 categoryId, QString summary, int copyright, QString cover,
                                                    QStringList tags, QString title,
                                                    QList<SubmissionVideoPart> parts)
{
    Json body = videoBody(std::nullopt, categoryId, summary, copyright, cover, tags, title, parts);
    co_await m_client.postJson(QStringLiteral("/v1/contribute/video/create"), std::move(body));
}

QCoro::Task<> HomeRepository::updateVideoSubmission(qint64 categoryId, QString summary, qint64 submissionId,
                                                    int copyright, QString cover, QStringList tags, QString title,
                                                    QList<SubmissionVideoPart> parts)
{
    // Passing the identifier is what switches videoBody to its update form. The check runs while
    // the body is built, before the request is started.
    Json body =
        videoBody(checkedSubmissionId(submissionId), categoryId, summary, copyright, cover, tags, title, parts);
    co_await m_client.postJson(QStringLiteral("/v1/contribute/video/update"), std::move(body));
}

QCoro::Task<> HomeRepository::createArticleSubmission(qint64 categoryId, QString content, int copyright,
                                                      QString cover, bool draft, QStringList tags, QString title)
{
    Json body = articleBody(std::nullopt, categoryId, content, copyright, cover, draft, tags, title);
    co_await m_client.postJson(QStringLiteral("/v1/contribute/article/create"), std::move(body));
}

QCoro::Task<> HomeRepository::updateArticleSubmission(qint64 categoryId, QString content, qint64 submissionId,
                                                      int copyright, QString cover, bool draft, QStringList tags,
                                                      QString title)
{
    // As for videos, the identifier selects the update form. Empty tags or an empty cover leave
    // their keys out, so this call never sends them as blank values.
    Json body =
        articleBody(checkedSubmissionId(submissionId), categoryId, content, copyright, cover, draft, tags, title);
    co_await m_client.postJson(QStringLiteral("/v1/contribute/article/update"), std::move(body));
}
