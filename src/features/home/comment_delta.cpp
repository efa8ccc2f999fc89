/*
 * Turns typed comment text into plain, mention and sticker spans, and turns spans into a Quill
 * Delta document as JSON. The spans are the link between the two halves, and their order becomes
 * the order of the operations, with images after them. Text is laid out either as one operation
 * per line or inline, so that it shares a line with the embeds around it. Both layouts end the
 * document with a line break.
 */
#include "features/home/comment_delta.h"

#include "core/common/json.h"
#include "core/common/value_converters.h"

#include <QRegularExpression>

CommentSpans commentSpansFromText(const QString &input)
{
    // Without Unicode properties \d stays ASCII, as it is in ECMAScript.
    static const QRegularExpression token(QStringLiteral("\\[@(\\d*):?([^\\]]+)\\]|\\[([A-Za-z]+-\\d+)\\]"));

    const QString text = trimmedText(input);
    CommentSpans spans;
    if (text.isEmpty())
        return spans;
    // End of the last token, so the gap up to the next one is plain text. "hi [@12:Bob] [ok-3]"
    // gives "hi ", mention 12 named Bob, " " and sticker ok-3; "[@Bob]" gives an empty id.
    qsizetype position = 0;
    QRegularExpressionMatchIterator matches = token.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedStart() > position)
            spans.append(CommentSpan::plain(text.mid(position, match.capturedStart() - position)));
        // Group 1 takes part in every mention, even as an empty run of digits.
        if (match.hasCaptured(1))
            spans.append(CommentSpan::mention(match.captured(1), match.captured(2)));
        else
            spans.append(CommentSpan::sticker(match.captured(3)));
        position = match.capturedEnd();
    }
    // Text after the last token, or the whole text when no token was found.
    if (position < text.size())
        spans.append(CommentSpan::plain(text.sliced(position)));
    return spans;
}

QString buildQuillJson(const CommentSpans &spans, const QStringList &images, bool keepTextInline)
{
    Json operations = Json::array();
    const auto insert = [&](Json value) {
        Json operation = Json::object();
        operation["insert"] = std::move(value);
        operations.push_back(std::move(operation));
    };
    const auto text = [](const QString &value) { return Json(JsonText::toStd(value)); };

    for (const CommentSpan &span : spans) {
        if (span.isMention()) {
            Json mention = Json::object();
            mention["id"] = text(span.mentionId());
            mention["value"] = text(span.mentionName());
            Json embed = Json::object();
            embed["mention"] = std::move(mention);
            insert(std::move(embed));
        } else if (span.isSticker()) {
            Json embed = Json::object();
            embed["sticker"] = text(span.stickerKey());
            insert(std::move(embed));
        } else if (keepTextInline) {
            if (!span.text().isEmpty())
                insert(text(span.text()));
        } else {
            // Each line becomes its own operation: "a\nb" gives "a\n" and "b\n", where the inline
            // form keeps "a\nb" as one.
            const QStringList lines = span.text().split(u'\n');
            for (const QString &line : lines)
                insert(text(line + u'\n'));
        }
    }
    for (const QString &image : images) {
        Json embed = Json::object();
        embed["image"] = text(image);
        insert(std::move(embed));
    }

    // Embeds are objects and text is a string, which tells them apart. Quill expects a document to
    // end with a line break, so an embed at the end, or no operations, gets a separate "\n".
    const bool endsWithText = !operations.empty() && operations.back()["insert"].is_string();
    if (keepTextInline && endsWithText) {
        // Changes the stored string in place, so the break joins the last text instead of adding
        // an operation.
        std::string &last = operations.back()["insert"].get_ref<std::string &>();
        if (last.empty() || last.back() != '\n')
            last.push_back('\n');
    } else if (!endsWithText) {
        insert(Json("\n"));
    }

    Json document = Json::object();
    document["ops"] = std::move(operations);
    return JsonText::dump(document);
}

QString commentQuillJson(const CommentSpans &spans)
{
    return buildQuillJson(spans);
}

QString commentReplyQuillJson(const CommentSpans &spans)
{
    // Inline text keeps a mention inside its sentence: "hi ", the mention and " ok" end as three
    // operations, the last being " ok\n".
    return buildQuillJson(spans, {}, true);
}
