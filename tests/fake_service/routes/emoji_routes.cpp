/*
 * Lists sticker packs and face texts and draws the sticker pictures on demand. The pack list
 * builds each picture's address from the base address and the pack and sticker keys, and the
 * wildcard route answers those addresses with a placeholder drawn from the path. The base address
 * is read at installation, so the service must already be listening.
 */
#include "fake_service/fake_service.h"
#include "fake_service/routes/placeholder_image.h"

#include <QHash>
#include <memory>

// The demo's sticker packs and face texts, and the sticker pictures they point at. The packs come in an
// order that is not their keys' order, as the service sends them.

namespace {

struct Pack
{
    const char *key;
    const char *name; // nullptr: the pack has no name of its own
    QList<const char *> stickers;
};

const QList<Pack> &packs()
{
    static const QList<Pack> all = {
        {"tv", "小电视", {"doge", "smile", "cry", "angry", "shy", "cool", "wow", "sleepy", "love", "think"}},
        {"cat", "猫猫", {"hello", "ok", "sorry", "thanks", "run", "eat"}},
        {"blob", nullptr, {"wave", "party", "clap"}},
    };
    return all;
}

} // namespace

void installEmojiRoutes(FakeService &api)
{
    const QString base = api.baseUrl().toString();
    api.route("GET", QStringLiteral("/v1/emoji_pack/list"), [base](const FakeRequest &) {
        Json data = Json::object();
        for (const Pack &pack : packs()) {
            Json list = Json::object();
            for (const char *sticker : pack.stickers) {
                const QString url = base + QStringLiteral("/static/emoji/%1/%2.png").arg(QLatin1String(pack.key),
                                                                                     QLatin1String(sticker));
                // Gives addresses such as base + "/static/emoji/tv/doge.png"; the size of 96
                // agrees with the picture drawn below.
                list[sticker] = Json{{"url", JsonText::toStd(url)}, {"size", 96}};
            }
            Json entry{{"list", list}};
            // A pack without a name sends no "name" key at all, so clients meet that case with
            // "blob".
            if (pack.name)
                entry["name"] = pack.name;
            data[pack.key] = entry;
        }
        return FakeReply::envelope(data);
    });
    api.route("GET", QStringLiteral("/v1/emoji_pack/face_text"), [](const FakeRequest &) {
        return FakeReply::envelope(Json::array({"(ﾟ∀ﾟ)", "(＾▽＾)", "ヾ(≧▽≦*)o", "(｡•́︿•̀｡)", "ᕕ( ᐛ )ᕗ",
                                                "(๑•̀ㅂ•́)و✧", "(´・ω・`)", "¯\\_(ツ)_/¯"}));
    });

    // Each path is drawn once and then served from memory. The path is not checked against the
    // packs, so an unlisted sticker gets a picture too.
    auto cache = std::make_shared<QHash<QString, QByteArray>>();
    api.route("GET", QStringLiteral("/static/emoji/*"), [cache](const FakeRequest &request) {
        auto found = cache->find(request.path);
        if (found == cache->end())
            found = cache->insert(request.path, placeholderPng(request.path, 96, 96, true));
        return FakeReply::raw(*found, 200, "image/png").withHeader("Cache-Control", "max-age=3600");
    });
}
