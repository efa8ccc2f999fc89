// Arbitrary bytes as an article body through the Markdown and plain-text conversions, the blocks the card
// draws and the export's image scan. Nothing may throw or crash, however deep or broken the markup, and no
// link or image of the Markdown may point where the address filter refuses.

#include "features/content/export/markdown_exporter.h"
#include "features/content/rich_content_blocks.h"
#include "features/content/rich_content_normalizer.h"
#include "support/markdown_reading.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void requireSafeLinks(const QString &markdown)
{
    cmark_node *document = KelvuTest::parseMarkdown(markdown);
    cmark_iter *iter = cmark_iter_new(document);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node *node = cmark_iter_get_node(iter);
        const cmark_node_type type = cmark_node_get_type(node);
        if (event == CMARK_EVENT_ENTER && (type == CMARK_NODE_LINK || type == CMARK_NODE_IMAGE)
            && !safeHttpUri(QString::fromUtf8(cmark_node_get_url(node))))
            std::abort();
    }
    cmark_iter_free(iter);
    cmark_node_free(document);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString markdown = normalizeRichContent(body);
    requireSafeLinks(markdown);
    replaceImageUrls(markdown, {{extractImageUrls(markdown).value(0), QStringLiteral("assets/image_001.png")}});
    stickerCodesFromPlaceholders(markdown);
    richContentToPlainText(body);
    richBlocksFromMarkdown(markdown);
    richBlocksFromMarkdown(body);
    return 0;
}
