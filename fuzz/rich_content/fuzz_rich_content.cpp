// Arbitrary bytes as an article body through the Markdown and plain-text conversions, the blocks the card
// draws and the export's image scan. Nothing may throw or crash, however deep or broken the markup.

#include "features/content/export/markdown_exporter.h"
#include "features/content/rich_content_blocks.h"
#include "features/content/rich_content_normalizer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString markdown = normalizeRichContent(body);
    replaceImageUrls(markdown, {{extractImageUrls(markdown).value(0), QStringLiteral("assets/image_001.png")}});
    stickerCodesFromPlaceholders(markdown);
    richContentToPlainText(body);
    richBlocksFromMarkdown(markdown);
    richBlocksFromMarkdown(body);
    return 0;
}
