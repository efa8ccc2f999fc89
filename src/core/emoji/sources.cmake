# The run's sticker packs and face texts, loaded once without the member's token
target_sources(app PRIVATE
  core/emoji/emoji_pack_store.h core/emoji/emoji_pack_store.cpp
)
