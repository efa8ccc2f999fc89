// Arbitrary bytes as a body of text: the run reader and the plain-text readers must neither crash nor
// give runs of two kinds at once, the composer's delta of any text must be a document, and the link
// finder's pieces must give back the text they were cut from.
#include "core/common/json.h"
#include "core/widgets/content_spans.h"
#include "features/home/rich_text/comment_delta.h"
#include "features/home/rich_text/rich_text.h"

#include <cstdint>
#include <cstdlib>

namespace {
void require(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    for (const CommentSpan &span : commentSpans(body)) {
        const int kinds = int(!span.text().isEmpty()) + int(!span.stickerKey().isEmpty()) + int(!span.mentionName().isEmpty());
        require(kinds <= 1);
    }
    toPlainText(body);
    quillToText(body);
    notifyBodyText(body);
    uniqueImages(contentImages(body));

    const CommentSpans typed = commentSpansFromText(body);
    for (const bool keepTextInline : {false, true}) {
        const std::optional<Json> document = JsonText::parse(buildQuillJson(typed, {body}, keepTextInline));
        require(document && document->is_object() && (*document)["ops"].is_array());
        require((*document)["ops"].back()["insert"].is_string());
    }
    QString pieces;
    for (const TextSegment &segment : textSegments(body, QStringLiteral("www.example.com")))
        pieces += segment.text;
    require(pieces == body);
    return 0;
}
