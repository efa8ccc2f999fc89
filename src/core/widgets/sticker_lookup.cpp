/*
 * Turns a sticker code into a filtered address from the emoji packs. It resolves on each new code
 * and again whenever the store reports a change, so a code set before the packs have loaded gets
 * its address later.
 */
#include "core/widgets/sticker_lookup.h"

#include "core/common/detached_task.h"
#include "core/emoji/emoji_pack_store.h"
#include "core/widgets/web_address.h"

StickerLookup::StickerLookup(QObject *parent) : QObject(parent)
{
    connect(&EmojiPackStore::instance(), &EmojiPackStore::changed, this, &StickerLookup::resolve);
}

void StickerLookup::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    Q_EMIT codeChanged();
    EmojiPackStore &store = EmojiPackStore::instance();
    // An empty code draws nothing and asks for nothing.
    if (!code.isEmpty() && !store.data() && store.status() != EmojiPackStore::Status::loading)
        startDetached(store.load());
    resolve();
}

void StickerLookup::resolve()
{
    const std::optional<EmojiData> &data = EmojiPackStore::instance().data();
    const QString address = data && !m_code.isEmpty() ? webAddress(data->stickerUrl(m_code).value_or(QString()))
                                                      : QString();
    // A pack change often leaves this code's address as it was, and then resolved is not emitted.
    if (address == m_address)
        return;
    m_address = address;
    Q_EMIT resolved();
}
