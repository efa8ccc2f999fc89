// Arbitrary bytes as an article body through the Markdown and plain-text conversions, the blocks the card
// draws and the export's image scan. Nothing may throw or crash, however deep or broken the markup, and no
// link or image of the Markdown may point where the address filter refuses.

#include "features/content/export/markdown_exporter.h"
#include "features/content/markdown_parser.h"
#include "features/content/rich_content_blocks.h"
#include "features/content/rich_content_normalizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Every written link and image of the Markdown, read as the card reads it.
class LinkCheck : public MarkdownReader
{
protected:
    void enterBlock(MD_BLOCKTYPE, void *) override {}
    void leaveBlock(MD_BLOCKTYPE, void *) override {}
    void enterSpan(MD_SPANTYPE type, void *detail) override
    {
        if (type == MD_SPAN_A)
            require(attribute(static_cast<MD_SPAN_A_DETAIL *>(detail)->href));
        else if (type == MD_SPAN_IMG)
            require(attribute(static_cast<MD_SPAN_IMG_DETAIL *>(detail)->src));
    }
    void leaveSpan(MD_SPANTYPE, void *) override {}
    void text(MD_TEXTTYPE, const char *, unsigned) override {}

private:
    static void require(const QString &address)
    {
        if (!safeHttpUri(address))
            std::abort();
    }
};

void requireSafeLinks(const QString &markdown)
{
    readMarkdown(markdownSource(markdown), false, LinkCheck());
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
