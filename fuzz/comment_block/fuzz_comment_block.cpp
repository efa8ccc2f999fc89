// Arbitrary bytes as the comments of an article, through the comment block of its Markdown export and the
// export's image scan and rewriting. The bytes are fields apart by 0x01, each led by its kind: "c" a new
// comment named by the rest, "r" a new reply to the last comment named so, "t" a text run, "@" a mention,
// "s" a sticker, "i" an image address. The block read as Markdown may hold no raw HTML, no link and no image
// but those of the images the filter accepts, and all of them; anything else, a crash or a hang is a finding.

#include "features/content/export/comment_collector.h"
#include "features/content/export/markdown_exporter.h"
#include "features/content/rich_content_normalizer.h"
#include "support/markdown_reading.h"

#include <QSet>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct Draft
{
    QString name;
    CommentSpans spans;
    QStringList images;
    std::vector<Draft> replies;
};

ArticleExportComment exported(const Draft &draft)
{
    CommunityComment::Fields fields;
    fields.id = 1;
    fields.userName = draft.name;
    fields.spans = draft.spans;
    fields.images = draft.images;
    ArticleExportComment comment{draft.name, commentContentMarkdown(CommunityComment(fields)), std::nullopt, {}};
    for (const Draft &reply : draft.replies)
        comment.replies.append(exported(reply));
    return comment;
}

// The images of the block and their addresses as a Markdown reader takes them (entities decoded). A reply
// left out for its blank text had no image either.
void expectImages(const Draft &draft, qsizetype &count, QSet<QString> &readAddresses, QSet<QString> &written)
{
    for (const QString &image : draft.images) {
        const auto url = safeHttpUri(image);
        if (!url)
            continue;
        ++count;
        const QString address = markdownAddress(*url);
        written.insert(address);
        const QStringList alone = KelvuTest::readMarkdown(QStringLiteral("![](") + address + u')').nodes;
        if (alone.size() != 1 || !alone.front().startsWith(QStringLiteral("image ")))
            __builtin_trap();
        readAddresses.insert(alone.front().sliced(6));
    }
    for (const Draft &reply : draft.replies)
        expectImages(reply, count, readAddresses, written);
}

void requireOnlyTheImages(const QString &markdown, qsizetype count, const QSet<QString> &addresses)
{
    const QStringList nodes = KelvuTest::readMarkdown(markdown).nodes;
    for (const QString &node : nodes) {
        if (!node.startsWith(QStringLiteral("image ")) || !addresses.contains(node.sliced(6)))
            __builtin_trap();
    }
    if (nodes.size() != count)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<Draft> drafts;
    Draft *current = nullptr;
    for (const QString &field : input.split(QChar(0x01))) {
        if (field.isEmpty())
            continue;
        const QChar kind = field.front();
        const QString value = field.sliced(1);
        if (kind == u'c' || !current) {
            drafts.append(Draft{kind == u'c' ? value : QString(), {}, {}, {}});
            current = &drafts.back();
            if (kind == u'c')
                continue;
        }
        if (kind == u'r') {
            drafts.back().replies.push_back(Draft{value, {}, {}, {}});
            current = &drafts.back().replies.back();
        } else if (kind == u't') {
            current->spans.append(CommentSpan::plain(value));
        } else if (kind == u'@') {
            current->spans.append(CommentSpan::mention(QStringLiteral("1"), value));
        } else if (kind == u's') {
            current->spans.append(CommentSpan::sticker(value));
        } else if (kind == u'i') {
            current->images.append(value);
        }
    }

    QList<ArticleExportComment> comments;
    qsizetype count = 0;
    QSet<QString> readAddresses;
    QSet<QString> written;
    for (const Draft &draft : drafts) {
        comments.append(exported(draft));
        expectImages(draft, count, readAddresses, written);
    }
    const QString block = buildCommentsMarkdown(comments);
    requireOnlyTheImages(block, count, readAddresses);

    // Each address the scan finds is one of the images.
    QHash<QString, QString> map;
    for (const QString &address : extractImageUrls(block)) {
        if (!written.contains(address))
            __builtin_trap();
        map.insert(address, QStringLiteral("assets/comment_image_001.png"));
    }
    (void)replaceImageUrls(block, map);
    (void)textOnlyComments(comments);
    return 0;
}
