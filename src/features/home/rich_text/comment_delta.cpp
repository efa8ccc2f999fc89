#include "features/home/rich_text/comment_delta.h"

#include "core/common/json.h"
#include "core/common/value_converters.h"

#include <optional>

namespace {

// ECMAScript's \d and [A-Za-z]: ASCII only.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

struct Token
{
    CommentSpan span;
    qsizetype end = 0; // just after the closing bracket
};

// "[@" digits, an optional ":" and a name up to the first "]", read as the pattern
// \[@(\d*):?([^\]]+)\] reads it with backtracking: the identifier takes as many digits as leave a name of
// at least one character, so "[@12]" is the identifier 1 named 2 and "[@12:]" the identifier 12 named ":".
std::optional<Token> mentionAt(const QString &text, qsizetype start, qsizetype close)
{
    const qsizetype first = start + 2;
    if (close <= first)
        return std::nullopt;
    qsizetype digits = first;
    while (digits < close && isDigit(text.at(digits)))
        ++digits;
    qsizetype name = digits;
    if (digits == close)
        name = --digits;
    else if (text.at(digits) == u':' && digits + 1 < close)
        name = digits + 1;
    return Token{CommentSpan::mention(text.mid(first, digits - first), text.mid(name, close - name)), close + 1};
}

// "[" letters "-" digits "]".
std::optional<Token> stickerAt(const QString &text, qsizetype start)
{
    const qsizetype size = text.size();
    qsizetype at = start + 1;
    while (at < size && isLetter(text.at(at)))
        ++at;
    if (at == start + 1 || at >= size || text.at(at) != u'-')
        return std::nullopt;
    const qsizetype dash = at++;
    while (at < size && isDigit(text.at(at)))
        ++at;
    if (at == dash + 1 || at >= size || text.at(at) != u']')
        return std::nullopt;
    return Token{CommentSpan::sticker(text.mid(start + 1, at - start - 1)), at + 1};
}

} // namespace

// A hand scan rather than the pattern: a backtracking engine takes quadratic time on "[@" and a long run
// without "]". Every character is looked at a bounded number of times.
CommentSpans commentSpansFromText(const QString &input)
{
    const QString text = trimmedText(input);
    CommentSpans spans;
    const qsizetype size = text.size();
    qsizetype stretch = 0;    // start of the text not yet in a run
    qsizetype close = -1;     // the first "]" at or after the scan, or size when there is none
    qsizetype at = 0;
    while (at < size) {
        if (text.at(at) != u'[') {
            ++at;
            continue;
        }
        std::optional<Token> token;
        if (at + 1 < size && text.at(at + 1) == u'@') {
            if (close < at + 2) {
                close = text.indexOf(u']', at + 2);
                if (close < 0)
                    close = size;
            }
            if (close < size)
                token = mentionAt(text, at, close);
        } else {
            token = stickerAt(text, at);
        }
        if (!token) {
            ++at;
            continue;
        }
        if (at > stretch)
            spans.append(CommentSpan::plain(text.mid(stretch, at - stretch)));
        spans.append(std::move(token->span));
        at = stretch = token->end;
    }
    if (stretch < size)
        spans.append(CommentSpan::plain(text.sliced(stretch)));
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

    const bool endsWithText = !operations.empty() && operations.back()["insert"].is_string();
    if (keepTextInline && endsWithText) {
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
    return buildQuillJson(spans, {}, true);
}
