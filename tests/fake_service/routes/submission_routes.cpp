/*
 * Serves the member's submissions and the upload steps around them from one SubmissionStore,
 * filled from submissions.json and changed in memory for as long as the handlers live. List, get,
 * create, update and delete work on its two JSON arrays. A video upload runs in order:
 * get_upload_auth issues an identifier, a PUT to the storage path marks it as landed, and
 * upload_complete then answers with a number for it. Uploaded bytes are not kept; image addresses
 * are answered with painted placeholders.
 */
#include "fake_service/fake_service.h"
#include "fake_service/routes/placeholder_image.h"

#include <QDateTime>
#include <QRegularExpression>
#include <memory>

namespace {

// The member's submissions of both kinds, changed by the create, update and delete calls of a run.
struct SubmissionStore
{
    Json articles = Json::array();
    Json videos = Json::array();
    // One counter serves both kinds, because find looks an identifier up across both lists.
    qint64 nextId = 45201;
    // Counters behind the made-up image paths and video identifiers. They only go up, so no name
    // is issued twice in a run.
    int images = 0;
    int uploads = 0;
    // Upload identifiers issued, and whether their file has landed in the storage.
    QHash<QString, bool> issuedUploads;

    // Kind 1 means videos and any other number means articles, so a list request without a type
    // gets the articles.
    Json &kindList(int kind) { return kind == 1 ? videos : articles; }

    // Searches the articles first, then the videos, and returns nullptr if neither has the id. The
    // pointer leads into the array, so it must not be used after an insert or erase.
    Json *find(qint64 id)
    {
        for (Json *list : {&articles, &videos}) {
            for (Json &entry : *list) {
                if (entry.value("id", qint64(0)) == id)
                    return &entry;
            }
        }
        return nullptr;
    }

    // Looks only in the given list, so a video's id sent to the article delete call is not found.
    // Returning right after the erase matters, as the iterator is no longer valid for the loop.
    bool remove(Json &list, qint64 id)
    {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->value("id", qint64(0)) == id) {
                list.erase(it);
                return true;
            }
        }
        return false;
    }
};

// Gives 0 for a missing key and for anything but an integer, including a number sent as text.
qint64 idOf(const Json &body, const char *key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

std::string nowText()
{
    return JsonText::toStd(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// The row of the list: what the list endpoint shows of a submission.
Json listRow(const Json &entry)
{
    Json row = Json::object();
    // Only keys the entry has are copied; a missing one is left out, not sent as null. Content and
    // tags are left to the get call.
    for (const char *key : {"id", "title", "status", "created_at", "cover", "resource"}) {
        if (const auto it = entry.find(key); it != entry.end())
            row[key] = *it;
    }
    return row;
}

QByteArray base64Json(const Json &object)
{
    return JsonText::dumpUtf8(object).toBase64();
}

// Copies the fields a save sends onto the stored submission.
void applySave(Json &entry, const Json &body, bool video)
{
    // A save replaces, it does not patch: a field missing from the body falls back to its default
    // here. The cover is the exception and stays as stored unless the body names one.
    entry["title"] = body.value("title", std::string());
    entry["category_id"] = body.value("cid", qint64(0));
    entry["content"] = body.value("content", std::string());
    entry["tags"] = body.value("tags", std::string());
    entry["copyright"] = body.value("copyright", 0);
    if (const auto cover = body.find("cover"); cover != body.end())
        entry["cover"] = *cover;
    if (video) {
        // Sent as video but stored as videos, in both cases as JSON text and not as an array,
        // hence the "[]" default.
        entry["videos"] = body.value("video", std::string("[]"));
        entry["status"] = 2;
    } else {
        entry["content_format"] = body.value("content_format", std::string("markdown"));
        entry["draft"] = body.value("draft", false);
        // An article saved as a draft gets 0; any other save gets 2, the same as a video. Saving a
        // draft again without the draft flag therefore moves it to 2.
        entry["status"] = body.value("draft", false) ? 0 : 2;
    }
}

} // namespace

void installSubmissionRoutes(FakeService &api)
{
    auto store = std::make_shared<SubmissionStore>();
    const Json seed = loadSeed(QStringLiteral("submissions.json"));
    store->articles = seed.at("articles");
    store->videos = seed.at("videos");

    api.route("GET", QStringLiteral("/v1/contribute/list"), [store](const FakeRequest &request) {
        const int kind = request.queryValue(QStringLiteral("type")).toInt();
        const int page = qMax(1, request.queryValue(QStringLiteral("page")).toInt());
        // A missing or unreadable size reads as 0 and becomes 1; 200 becomes 50. The lower bound
        // guarantees that each page before the end has a row.
        const int size = qBound(1, request.queryValue(QStringLiteral("size")).toInt(), 50);
        const Json &all = store->kindList(kind);
        Json list = Json::array();
        // Page 2 of size 20 starts at index 20. Past the end the list is empty while total still
        // gives the full number.
        for (size_t i = size_t(page - 1) * size; i < all.size() && list.size() < size_t(size); ++i)
            list.push_back(listRow(all[i]));
        Json data = Json::object();
        data["list"] = list;
        data["total"] = all.size();
        return FakeReply::envelope(data);
    });

    api.route("GET", QStringLiteral("/v1/contribute/get"), [store](const FakeRequest &request) {
        // Needs no type, since find covers both kinds. The reply carries the whole entry, not the
        // shortened list row.
        const Json *entry = store->find(request.queryValue(QStringLiteral("contribute_id")).toLongLong());
        if (!entry)
            return FakeReply::failure(0, QStringLiteral("投稿不存在"));
        Json data = Json::object();
        data["contribute"] = *entry;
        return FakeReply::envelope(data);
    });

    // Registers delete, create and update once per kind. The handlers capture kind by value,
    // because the loop variable is gone by the time they run.
    for (const int kind : {0, 1}) {
        const QString kindPath = kind == 1 ? QStringLiteral("video") : QStringLiteral("article");

        api.route("POST", QStringLiteral("/v1/contribute/%1/delete").arg(kindPath),
                  [store, kind](const FakeRequest &request) {
                      const qint64 id = idOf(request.jsonBody().value_or(Json::object()), "contribute_id");
                      if (!store->remove(store->kindList(kind), id))
                          return FakeReply::failure(0, QStringLiteral("投稿不存在"));
                      return FakeReply::envelope(nullptr, 1, QStringLiteral("删除成功"));
                  });

        api.route("POST", QStringLiteral("/v1/contribute/%1/create").arg(kindPath),
                  [store, kind](const FakeRequest &request) {
                      const Json body = request.jsonBody().value_or(Json::object());
                      // Checked before an identifier is taken, so a refused create uses up no
                      // number.
                      if (body.value("title", std::string()).empty())
                          return FakeReply::failure(0, QStringLiteral("标题不能为空"));
                      Json entry = Json::object();
                      // These three are set before applySave: it never writes id or created_at,
                      // and it replaces the empty cover only if the body has one.
                      entry["id"] = store->nextId++;
                      entry["created_at"] = nowText();
                      entry["cover"] = "";
                      applySave(entry, body, kind == 1);
                      // The newest submission heads the list.
                      Json &list = store->kindList(kind);
                      list.insert(list.begin(), entry);
                      return FakeReply::envelope(nullptr, 1, QStringLiteral("投稿成功，等待审核"));
                  });

        api.route("POST", QStringLiteral("/v1/contribute/%1/update").arg(kindPath),
                  [store, kind](const FakeRequest &request) {
                      const Json body = request.jsonBody().value_or(Json::object());
                      Json *entry = store->find(idOf(body, "contribute_id"));
                      if (!entry)
                          return FakeReply::failure(0, QStringLiteral("投稿不存在"));
                      // Changes the stored entry in place, so its id, created_at and position in
                      // the list stay the same.
                      applySave(*entry, body, kind == 1);
                      return FakeReply::envelope(nullptr, 1, QStringLiteral("修改成功，等待审核"));
                  });
    }

    api.route("POST", QStringLiteral("/v1/media/upload_image"), [store](const FakeRequest &request) {
        // Captures the extension of the file name in the multipart header: "cat.PNG" gives .png
        // after lowering, "a.b.png" gives just .png, and "photo" has none and falls back to .jpg.
        // Being static, the pattern is compiled once.
        static const QRegularExpression fileName(QStringLiteral("filename=\"[^\"]*?(\\.[A-Za-z0-9]+)?\""));
        // Only the first 1024 bytes are decoded, as the part's header stands ahead of the binary
        // image data.
        const QRegularExpressionMatch match = fileName.match(QString::fromUtf8(request.body.left(1024)));
        if (!match.hasMatch())
            return FakeReply::failure(0, QStringLiteral("请选择图片"));
        const QString extension = match.captured(1).isEmpty() ? QStringLiteral(".jpg") : match.captured(1).toLower();
        Json file = Json::object();
        // The counter is raised first, so the first path is demo-1. The picture itself is dropped;
        // the path is all that the route below needs to paint one.
        file["file_path"] = JsonText::toStd(QStringLiteral("/uploads/images/demo-%1%2").arg(++store->images).arg(extension));
        Json data = Json::object();
        data["file"] = file;
        return FakeReply::envelope(data);
    });

    // What an uploaded image shows as: a placeholder of its own per path.
    api.route("GET", QStringLiteral("/uploads/images/*"), [](const FakeRequest &request) {
        return FakeReply::raw(placeholderPng(request.path, 240, 240), 200, "image/png");
    });

    // The seeded submissions' covers.
    api.route("GET", QStringLiteral("/static/covers/*"), [](const FakeRequest &request) {
        return FakeReply::raw(placeholderPng(request.path, 320, 180), 200, "image/png");
    });

    // Object storage, for a client whose uploads are pointed at the demo: any signed PUT of a body is kept,
    // and the upload it belongs to is registered.
    api.route("PUT", QStringLiteral("/sv/*"), [store](const FakeRequest &request) {
        // Checks just the "OSS " prefix and that there is a body. The refusal is raw XML, unlike
        // the JSON envelopes of the other calls.
        if (!request.header("authorization").startsWith("OSS ") || request.body.isEmpty())
            return FakeReply::raw("<Error><Code>AccessDenied</Code></Error>", 403, "application/xml");
        // Takes the last path segment up to its first dot: /sv/demo/demo-video-3.mp4 gives
        // demo-video-3, the identifier that get_upload_auth put into FileName.
        const QString videoId = request.path.section(u'/', -1).section(u'.', 0, 0);
        // A file name that was never issued still gets 200 but registers nothing.
        if (const auto issued = store->issuedUploads.find(videoId); issued != store->issuedUploads.end())
            *issued = true;
        return FakeReply::raw({}, 200);
    });

    api.route("POST", QStringLiteral("/v1/contribute/video/get_upload_auth"), [store](const FakeRequest &request) {
        const Json body = request.jsonBody().value_or(Json::object());
        if (body.value("file_size", qint64(0)) <= 0)
            return FakeReply::failure(0, QStringLiteral("文件大小无效"));
        const int n = ++store->uploads;
        const QString videoId = QStringLiteral("demo-video-%1").arg(n);
        // False until the PUT for this identifier arrives; upload_complete refuses it until then.
        store->issuedUploads.insert(videoId, false);

        // Made-up values of the demo; a real credential is issued per file and lives minutes.
        Json auth = Json::object();
        auth["AccessKeyId"] = "DEMO-ACCESS-KEY";
        auth["AccessKeySecret"] = JsonText::toStd(QStringLiteral("demo-secret-%1").arg(n));
        auth["SecurityToken"] = JsonText::toStd(QStringLiteral("demo-token-%1").arg(n));
        Json address = Json::object();
        address["Endpoint"] = "https://oss-demo.invalid";
        address["Bucket"] = "kelvu-demo";
        address["FileName"] = JsonText::toStd(QStringLiteral("sv/demo/%1.mp4").arg(videoId));

        Json data = Json::object();
        data["VideoId"] = JsonText::toStd(videoId);
        // Both values travel as Base64 text of a JSON object, so a client has to decode and then
        // parse them.
        data["UploadAuth"] = base64Json(auth).toStdString();
        data["UploadAddress"] = base64Json(address).toStdString();
        return FakeReply::envelope(data);
    });

    api.route("POST", QStringLiteral("/v1/contribute/video/upload_complete"), [store](const FakeRequest &request) {
        const Json body = request.jsonBody().value_or(Json::object());
        const QString videoId = JsonText::toQString(body.value("videoId", std::string()));
        const auto issued = store->issuedUploads.find(videoId);
        // An identifier that was never issued is told apart from one whose file is still to come.
        if (issued == store->issuedUploads.end())
            return FakeReply::failure(0, QStringLiteral("视频不存在"));
        // Asked before its file has landed, the service has nothing to register yet.
        if (!*issued)
            return FakeReply::failure(0, QStringLiteral("视频处理未完成"));
        Json data = Json::object();
        // The number comes from the end of the identifier: demo-video-3 gives 46103. Asking again
        // gives the same number, and no submission is added; that takes the create call.
        data["id"] = 46100 + videoId.section(u'-', -1).toInt();
        return FakeReply::envelope(data);
    });
}
