/*
 * Presents the shared emoji pack store to a picker without keeping a copy: the getters read the
 * store anew, and its change signal is passed on as this object's own. start() begins the load,
 * and the lists stay empty until the store has data. A pick becomes a run map with either its text
 * or its sticker code filled in.
 */
#include "core/widgets/emoji_picker_state.h"

#include "core/common/detached_task.h"
#include "core/emoji/emoji_pack_store.h"

namespace {

// The mention name must stay empty: a run with one counts as a mention even when it has a sticker
// key.
QVariantMap run(const QString &text, const QString &stickerKey)
{
    return {{QStringLiteral("text"), text},
            {QStringLiteral("stickerKey"), stickerKey},
            {QStringLiteral("mentionId"), QString()},
            {QStringLiteral("mentionName"), QString()}};
}

} // namespace

EmojiPickerState::EmojiPickerState(QObject *parent) : QObject(parent)
{
    connect(&EmojiPackStore::instance(), &EmojiPackStore::changed, this, &EmojiPickerState::changed);
}

void EmojiPickerState::start()
{
    EmojiPackStore &store = EmojiPackStore::instance();
    // A failed store without data passes both tests, so opening the picker again retries the load.
    if (!store.data() && store.status() != EmojiPackStore::Status::loading)
        startDetached(store.load());
}

EmojiPickerState::Status EmojiPickerState::status() const
{
    switch (EmojiPackStore::instance().status()) {
    case EmojiPackStore::Status::loaded:
        return Status::Loaded;
    case EmojiPackStore::Status::failed:
        return Status::Failed;
    // A load that has not started yet also shows as loading.
    default:
        return Status::Loading;
    }
}

QString EmojiPickerState::errorText() const
{
    return QStringLiteral("表情包加载失败：") + EmojiPackStore::instance().errorText();
}

QStringList EmojiPickerState::tabs() const
{
    QStringList names;
    const std::optional<EmojiData> &data = EmojiPackStore::instance().data();
    if (!data)
        return names;
    for (const EmojiPack &pack : data->packs)
        names.append(pack.name);
    // Added after the packs so that tab indexes below packCount() match pack indexes: with 3
    // packs, tab 3 is the face texts.
    if (!data->faceTexts.isEmpty())
        names.append(QStringLiteral("颜文字"));
    return names;
}

int EmojiPickerState::packCount() const
{
    const std::optional<EmojiData> &data = EmojiPackStore::instance().data();
    return data ? int(data->packs.size()) : 0;
}

QStringList EmojiPickerState::faceTexts() const
{
    const std::optional<EmojiData> &data = EmojiPackStore::instance().data();
    return data ? data->faceTexts : QStringList();
}

QStringList EmojiPickerState::stickerCodes(int pack) const
{
    QStringList codes;
    const std::optional<EmojiData> &data = EmojiPackStore::instance().data();
    // The face text tab's index equals the pack count, so it ends here with an empty list.
    if (!data || pack < 0 || pack >= data->packs.size())
        return codes;
    const EmojiPack &chosen = data->packs.at(pack);
    for (const EmojiSticker &sticker : chosen.stickers)
        codes.append(chosen.key + u'-' + sticker.key);
    return codes;
}

QVariantMap EmojiPickerState::stickerRun(const QString &code)
{
    return run(QString(), code);
}

QVariantMap EmojiPickerState::faceTextRun(const QString &text)
{
    return run(text, QString());
}
