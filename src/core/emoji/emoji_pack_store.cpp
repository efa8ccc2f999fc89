/*
 * Turns two service answers, sticker packs and face texts, into EmojiData and keeps it for later
 * callers. load() answers from m_data when it can; otherwise it joins or starts the one EmojiLoad
 * in m_pending. fetch() fills that object, carries its outcome into the store and then signals the
 * waiters. The store takes the outcome only while that load is still m_pending, so clearCache()
 * can cut a running load off from it.
 */
#include "core/emoji/emoji_pack_store.h"

#include "core/common/detached_task.h"
#include "core/common/kelvu_error.h"
#include "core/common/value_converters.h"
#include "core/network/kelvu_api_client.h"

#include <QCoroSignal>

namespace {

// The text form the service's loose values are read with: absent and null are empty.
QString textForm(const Json &value)
{
    if (value.is_null())
        return {};
    if (value.is_object() || value.is_array())
        return JsonText::dump(value);
    return asText(value);
}

// Returns a reference into object, or to the static null when the key is missing, so the caller
// must keep object alive while using it.
const Json &member(const Json &object, const char *key)
{
    static const Json none;
    if (!object.is_object())
        return none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

// An exception_ptr shows its type only when rethrown. It must not be null; fetch() calls this only
// after its catch has set the error.
QString failureText(std::exception_ptr error)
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

} // namespace

// A pack of the wrong shape is kept rather than dropped: {"a": 5} gives a pack with key and name
// "a" and no stickers.
EmojiData EmojiData::fromJson(const Json &listData, const Json &faceData)
{
    EmojiData data;
    if (listData.is_object()) {
        for (const auto &[packKey, packValue] : listData.items()) {
            EmojiPack pack;
            pack.key = JsonText::toQString(packKey);
            const Json &name = member(packValue, "name");
            pack.name = name.is_null() ? pack.key : textForm(name);
            const Json &stickers = member(packValue, "list");
            if (stickers.is_object()) {
                for (const auto &[stickerKey, stickerValue] : stickers.items())
                    pack.stickers.append({JsonText::toQString(stickerKey), textForm(member(stickerValue, "url"))});
            }
            data.packs.append(pack);
        }
    }
    if (faceData.is_array()) {
        for (const Json &face : faceData) {
            if (!face.is_string())
                continue;
            const QString text = trimmedText(JsonText::toQString(face.get<std::string>()));
            if (!text.isEmpty())
                data.faceTexts.append(text);
        }
    }
    return data;
}

std::optional<QString> EmojiData::stickerUrl(const QString &code) const
{
    // "12-3-4" splits at index 2 into "12" and "3-4". "-5" (index 0), "12-" (last index) and "12"
    // (index -1) have no usable split.
    const qsizetype dash = code.indexOf(u'-');
    if (dash <= 0 || dash == code.size() - 1)
        return std::nullopt;
    const QStringView packKey = QStringView(code).left(dash);
    const QStringView stickerKey = QStringView(code).mid(dash + 1);
    for (const EmojiPack &pack : packs) {
        if (pack.key != packKey)
            continue;
        for (const EmojiSticker &sticker : pack.stickers) {
            if (sticker.key == stickerKey)
                return sticker.url;
        }
        // The first pack with that key settles the answer, even when it lacks the sticker.
        return std::nullopt;
    }
    return std::nullopt;
}

// One fetch and everyone waiting for it.
class EmojiLoad : public QObject
{
    Q_OBJECT

public:
    std::optional<EmojiData> data;
    std::exception_ptr error;
    // Tells a late caller that settled() has already been emitted and must not be awaited.
    bool done = false;

Q_SIGNALS:
    void settled();
};

EmojiPackStore &EmojiPackStore::instance()
{
    static EmojiPackStore *store = new EmojiPackStore(KelvuApiClient::Settings{});
    return *store;
}

EmojiPackStore::EmojiPackStore(const KelvuApiClient::Settings &settings, QObject *parent)
    : QObject(parent), m_client(new KelvuApiClient(settings, this))
{
}

EmojiPackStore::~EmojiPackStore() = default;

QCoro::Task<EmojiData> EmojiPackStore::load()
{
    // A copy: co_return moves from an lvalue it is handed, which would empty the cache.
    if (m_data)
        co_return EmojiData(*m_data);
    // The local pointer keeps the load alive for this caller when clearCache() drops m_pending
    // during the wait.
    std::shared_ptr<EmojiLoad> pending = m_pending;
    if (!pending) {
        pending = std::make_shared<EmojiLoad>();
        // Set before setStatus() and fetch(): a changed() slot that calls load() then joins this
        // load, and fetch() recognises it as the store's.
        m_pending = pending;
        setStatus(Status::loading);
        startDetached(fetch(pending));
    }
    // fetch() may finish before this point, and waiting for a signal already sent would never end.
    if (!pending->done)
        co_await qCoro(pending.get(), &EmojiLoad::settled);
    if (pending->error)
        std::rethrow_exception(pending->error);
    co_return EmojiData(*pending->data);
}

QCoro::Task<> EmojiPackStore::fetch(std::shared_ptr<EmojiLoad> pending)
{
    try {
        ApiQuery listQuery;
        listQuery.append({QStringLiteral("with_vip"), 1});
        // Both requests are started before either is awaited, so they overlap.
        QCoro::Task<ApiResponse> listRequest = m_client->get(QStringLiteral("/v1/emoji_pack/list"), listQuery);
        QCoro::Task<ApiResponse> faceRequest = m_client->get(QStringLiteral("/v1/emoji_pack/face_text"));
        const ApiResponse list = co_await std::move(listRequest);
        const ApiResponse face = co_await std::move(faceRequest);
        pending->data = EmojiData::fromJson(list.data, face.data);
    } catch (...) {
        // Stored instead of thrown, because the waiters in load() rethrow it; this task runs
        // detached.
        pending->error = std::current_exception();
    }
    pending->done = true;
    // A load that the cache was cleared under still answers its callers but is no longer the store's.
    if (m_pending == pending) {
        // Cleared before changed() goes out, so a slot that calls load() after a failure starts a
        // new one.
        m_pending.reset();
        if (pending->data) {
            m_data = pending->data;
            m_errorText.clear();
            setStatus(Status::loaded);
        } else {
            m_errorText = failureText(pending->error);
            setStatus(Status::failed);
        }
    }
    Q_EMIT pending->settled();
}

void EmojiPackStore::clearCache()
{
    // Only the store's reference goes; fetch() and the waiters hold their own and finish normally.
    m_pending.reset();
    m_data.reset();
    m_errorText.clear();
    setStatus(Status::idle);
}

// Emits even when the status stays the same, so callers set the data and error text first.
void EmojiPackStore::setStatus(Status status)
{
    m_status = status;
    Q_EMIT changed();
}

#include "emoji_pack_store.moc"
