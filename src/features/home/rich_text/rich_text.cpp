/*
 * Turns a body of text into runs, plain text or image addresses. quillDocument() decides the form:
 * when it returns a document, the readers walk its operations in order and skip inserts they have
 * no use for; otherwise they go on to HTML or plain text. HTML is read with regular expressions,
 * and an HtmlFragment is built just to decode character references. Nothing is kept between calls
 * apart from constant patterns, compiled on first use.
 */
#include "features/home/rich_text/rich_text.h"

#include "core/common/html_fragment.h"
#include "core/common/json.h"
#include "core/common/value_converters.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <utility>

// Bodies are matched by ECMAScript rules, which PCRE follows only in part: \b is ASCII as in PCRE, \s is
// spelled out as ECMAScript's white-space set, and letter case is ignored for ASCII letters only (PCRE's
// caseless mode would also let "ſ" match "s" and the Kelvin sign match "k").

namespace {

// Already a bracketed class, so a quantifier can follow it directly, as in ecmaSpace + "*".
const QString ecmaSpace = QStringLiteral(
    "[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]");

// A pattern for an ASCII word in any letter case: "br" gives "[bB][rR]".
QString anyCase(QStringView word)
{
    QString pattern;
    for (QChar c : word) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            pattern += u'[' + c + QChar(u - 32) + u']';
        else
            pattern += c;
    }
    return pattern;
}

// The assertion checks the pattern in debug builds only; elsewhere an invalid expression would
// simply match nothing.
QRegularExpression compiled(const QString &pattern)
{
    QRegularExpression expression(pattern);
    Q_ASSERT(expression.isValid());
    return expression;
}

// "\r\n" goes first: were lone "\r" replaced before it, one Windows line end would become two.
QString unifiedLineEnds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Copying or writing out JSON recurses once per level, so a hostile body nested deeper than any document
// could be is not taken for one.
constexpr int maxDocumentDepth = 256;

// Counts open brackets without parsing, in one pass and without recursion. Brackets inside strings
// don't count, and the escaped flag keeps \" from ending a string early. With a limit of 256, the
// 257th open level is refused. Whether brackets pair up is left to the parser.
bool nestedWithin(QStringView json, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const QChar c : json) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == u'"')
                inString = false;
        } else if (c == u'"') {
            inString = true;
        } else if (c == u'[' || c == u'{') {
            if (++depth > limit)
                return false;
        } else if (c == u']' || c == u'}') {
            --depth;
        }
    }
    return true;
}

// A body is a Quill document when, trimmed, it begins with "{", parses, and its "ops" is an array.
std::optional<Json> quillDocument(const QString &trimmedBody)
{
    // The depth is checked before parsing, so a body nested too deeply never becomes a Json value
    // and is read as HTML or plain text instead.
    if (!trimmedBody.startsWith(u'{') || !nestedWithin(trimmedBody, maxDocumentDepth))
        return std::nullopt;
    std::optional<Json> document = JsonText::parse(trimmedBody);
    if (!document || !document->is_object())
        return std::nullopt;
    const auto ops = document->find("ops");
    if (ops == document->end() || !ops->is_array())
        return std::nullopt;
    return document;
}

// Only for a document that quillDocument() returned, since "ops" is dereferenced unchecked. The
// reference points into the document, which must outlive the loop over it.
const Json &operationsOf(const Json &document)
{
    return *document.find("ops");
}

const Json &insertOf(const Json &operation)
{
    return pick(operation, {"insert"});
}

// From "<img" to the next ">". With wordEnd, "<img" must end the tag name ("<imgx" is another tag).
const QRegularExpression &imgTag(bool wordEnd)
{
    static const QRegularExpression any = compiled(u'<' + anyCase(u"img") + QStringLiteral("[^>]*>"));
    static const QRegularExpression word = compiled(u'<' + anyCase(u"img") + QStringLiteral("\\b[^>]*>"));
    return wordEnd ? word : any;
}

// The tag text of one sticker image when the class attribute names a sticker (for splitting into runs).
bool isSplittingStickerTag(QStringView tag)
{
    // Looser than isStickerImageTag() about the name, as "sticker" may be part of a longer word:
    // class="stickers" matches here but not there. It is stricter about spacing: class = "sticker"
    // matches there but not here.
    static const QRegularExpression pattern =
        compiled(anyCase(u"class") + QStringLiteral("=[\"'][^\"']*") + anyCase(u"sticker") + QStringLiteral("[^\"']*[\"']"));
    return pattern.match(tag).hasMatch();
}

// The attribute's value, taken from the pattern's first group. The patterns passed in ask for at
// least one character, so alt="" counts as no attribute.
std::optional<QString> quotedAttribute(const QRegularExpression &pattern, QStringView tag)
{
    const QRegularExpressionMatch match = pattern.match(tag);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

} // namespace

CommentSpans commentSpans(const QString &body)
{
    const QString trimmed = trimmedText(body);
    // An empty body returns here with no runs at all; the single empty run comes from htmlSpans(),
    // which is not reached.
    if (trimmed.isEmpty())
        return {};
    const std::optional<Json> document = quillDocument(trimmed);
    if (!document)
        return htmlSpans(trimmed);

    CommentSpans spans;
    // Consecutive text inserts merge into one run; collecting them first keeps that linear.
    QString pendingText;
    // Must run before a mention or sticker is appended, or the text typed ahead of it would land
    // behind it. The exchange empties pendingText for the next stretch.
    const auto flushText = [&] {
        if (!pendingText.isEmpty())
            spans.append(CommentSpan::plain(std::exchange(pendingText, QString())));
    };
    for (const Json &operation : operationsOf(*document)) {
        if (!operation.is_object())
            continue;
        const Json &insert = insertOf(operation);
        if (insert.is_string()) {
            pendingText += unifiedLineEnds(asText(insert));
            continue;
        }
        // Inserts that give no run, such as images, don't flush, so the text before and after them
        // becomes one run.
        if (!insert.is_object())
            continue;
        if (const Json &mention = pick(insert, {"mention"}); mention.is_object()) {
            const QString name = asText(pick(mention, {"value"}));
            // A mention without a name is dropped, since CommentSpan would take it for an empty
            // text run.
            if (!name.isEmpty()) {
                flushText();
                spans.append(CommentSpan::mention(asText(pick(mention, {"id"})), name));
            }
        }
        if (const Json &sticker = pick(insert, {"sticker"}); sticker.is_string()) {
            const QString key = asText(sticker);
            if (!key.isEmpty()) {
                flushText();
                spans.append(CommentSpan::sticker(key));
            }
        }
    }
    // Takes off the one line end that closes a document, such as buildQuillJson() writes: "hi\n"
    // gives "hi", while "hi\n\n" keeps one. After a closing sticker, a lone "\n" shrinks to
    // nothing and adds no run.
    if (pendingText.endsWith(u'\n'))
        pendingText.chop(1);
    flushText();
    return spans;
}

CommentSpans htmlSpans(const QString &html)
{
    static const QRegularExpression altPattern = compiled(anyCase(u"alt") + QStringLiteral("=[\"']([^\"']+)[\"']"));
    static const QRegularExpression srcPattern = compiled(anyCase(u"src") + QStringLiteral("=[\"']([^\"']+)[\"']"));

    CommentSpans spans;
    // Each stretch is trimmed by htmlToText(), and one holding only blanks or tags adds no run, so
    // the spaces around a sticker are lost.
    const auto addText = [&](qsizetype from, qsizetype to) {
        const QString text = htmlToText(html.mid(from, to - from));
        if (!text.isEmpty())
            spans.append(CommentSpan::plain(text));
    };
    // One expression for the whole sticker tag would retry from every "<img" across the rest of a body
    // without ">"; finding the tag first is linear. A tag that is no sticker cannot hold one either: an
    // "<img" inside it ends at the same ">".
    qsizetype textStart = 0;
    QRegularExpressionMatchIterator tags = imgTag(false).globalMatch(html);
    while (tags.hasNext()) {
        const QRegularExpressionMatch match = tags.next();
        const QStringView tag = match.capturedView();
        // An ordinary image doesn't move textStart; its tag stays in the current stretch, where
        // htmlToText() removes it.
        if (!isSplittingStickerTag(tag))
            continue;
        addText(textStart, match.capturedStart());
        // When no key can be found the tag is still consumed, and the run counts as empty text.
        spans.append(CommentSpan::sticker(stickerKey(quotedAttribute(altPattern, tag), quotedAttribute(srcPattern, tag))));
        textStart = match.capturedEnd();
    }
    addText(textStart, html.size());
    if (spans.isEmpty())
        spans.append(CommentSpan::plain(QString()));
    return spans;
}

QString stickerKey(const std::optional<QString> &alt, const std::optional<QString> &src)
{
    if (alt) {
        const QString trimmed = trimmedText(*alt);
        // "[ ac-3 ]" gives "ac-3"; "[]" and "[ ]" hold no key and go on to the source path.
        if (trimmed.size() >= 2 && trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            const QString key = trimmedText(QStringView(trimmed).sliced(1, trimmed.size() - 2));
            if (!key.isEmpty())
                return key;
        }
    }
    if (!src)
        return {};
    const QUrl url(*src);
    if (!url.isValid())
        return {};
    // Split before decoding, so that an encoded "/" stays inside its segment.
    QString path = url.path(QUrl::FullyEncoded);
    // Without the leading "/", "/12.png" is one segment and gives no key; left in, it would split
    // into an empty segment and "12.png" and give "-12".
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    if (path.isEmpty())
        return {};
    const QStringList segments = path.split(u'/');
    if (segments.size() < 2)
        return {};
    const auto decoded = [](const QString &segment) { return QUrl::fromPercentEncoding(segment.toUtf8()); };
    // The suffix is cut after decoding, at the last dot only: "a.b.png" gives "a.b", and a dot
    // written as "%2E" counts too.
    QString last = decoded(segments.last());
    if (const qsizetype dot = last.lastIndexOf(u'.'); dot >= 0)
        last.truncate(dot);
    return decoded(segments.at(segments.size() - 2)) + u'-' + last;
}

// The order of steps matters. Line-ending tags are replaced before the remaining tags are deleted,
// or their line ends would be lost. References are decoded after that, so "&lt;b&gt;" ends up as
// the visible text "<b>" and is not removed as a tag.
QString htmlToText(const QString &html)
{
    // Matches "<br>", "<BR />" and the like. A "<br" with attributes is not matched and goes with
    // the other tags, leaving no line end.
    static const QRegularExpression lineBreak = compiled(u'<' + anyCase(u"br") + ecmaSpace + QStringLiteral("*/?>"));
    // Only closing tags end a line: "<p>a</p><p>b</p>" becomes "a\nb\n", and the final trim leaves
    // "a\nb".
    static const QRegularExpression blockEnd = compiled(QStringLiteral("</(?:%1|%2|%3|%4|%5[1-6])")
                                                            .arg(anyCase(u"p"), anyCase(u"div"), anyCase(u"li"),
                                                                 anyCase(u"blockquote"), anyCase(u"h"))
                                                        + ecmaSpace + QStringLiteral("*>"));
    static const QRegularExpression anyTag = compiled(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blanks = compiled(QStringLiteral("[\\t\\f\\x{0B} ]+"));
    static const QRegularExpression emptyLines = compiled(QStringLiteral("\\n{3,}"));

    QString text = html;
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(blockEnd, QStringLiteral("\n"));
    text.replace(anyTag, QString());
    // Text without "&" has nothing to decode and skips the parse. If the fragment is not valid,
    // the references stay as written.
    if (text.contains(u'&')) {
        const HtmlFragment fragment(text);
        if (fragment.isValid())
            text = fragment.textContent();
    }
    // Comes after decoding, because "&nbsp;" only then becomes U+00A0; as ordinary spaces these
    // collapse with their neighbours.
    text.replace(QChar(0x00A0), u' ');
    text = unifiedLineEnds(std::move(text));

    // Lines are trimmed before empty ones are counted, so a line of blanks counts as empty: "a\n
    // \n \nb" becomes "a\n\n\nb" and then "a\n\nb".
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = trimmedText(line.replace(blanks, QStringLiteral(" ")));
    text = lines.join(u'\n');
    text.replace(emptyLines, QStringLiteral("\n\n"));
    return trimmedText(text);
}

QString quillToText(const QString &body)
{
    const QString trimmed = trimmedText(body);
    if (trimmed.isEmpty() || !trimmed.startsWith(u'{'))
        return trimmed;
    const std::optional<Json> document = quillDocument(trimmed);
    if (!document)
        return trimmed;

    QString text;
    for (const Json &operation : operationsOf(*document)) {
        if (!operation.is_object())
            continue;
        const Json &insert = insertOf(operation);
        if (insert.is_string()) {
            text += asText(insert);
        } else if (insert.is_object()) {
            // A sticker takes precedence here: an insert holding both gives only its placeholder,
            // whereas commentSpans() gives a run for each.
            if (pick(insert, {"sticker"}).is_string())
                text += QStringLiteral("[表情]");
            else if (const Json &mention = pick(insert, {"mention"}); mention.is_object())
                text += u'@' + asText(pick(mention, {"value"}));
        }
    }
    return trimmedText(text);
}

// Unlike quillToText(), it leaves mentions and stickers out. The placeholder is for a body of
// length zero; one of only white space gives "".
QString toPlainText(const QString &body)
{
    if (body.isEmpty())
        return QStringLiteral("暂无简介");
    if (const std::optional<Json> document = quillDocument(trimmedText(body))) {
        QString text;
        for (const Json &operation : operationsOf(*document)) {
            if (const Json &insert = insertOf(operation); insert.is_string())
                text += asText(insert);
        }
        // A document without text gives "", so the caller's own default applies, never the JSON itself.
        return trimmedText(text);
    }
    return htmlToText(body);
}

QString notifyBodyText(const QString &body)
{
    const QString trimmed = trimmedText(body);
    if (trimmed.isEmpty())
        return trimmed;
    // A body starting with "{" never reaches the HTML reading: if it is no document, quillToText()
    // returns it as it is.
    if (trimmed.startsWith(u'{'))
        return quillToText(trimmed);
    // Without a "<" the text is returned unchanged, so references such as "&amp;" are not decoded
    // and blanks don't collapse.
    if (trimmed.contains(u'<'))
        return htmlToText(trimmed);
    return trimmed;
}

QStringList contentImages(const QString &body)
{
    static const QRegularExpression srcPattern =
        compiled(QStringLiteral("\\b") + anyCase(u"src") + QStringLiteral("=[\"']([^\"']+)[\"']"));

    const QString trimmed = trimmedText(body);
    QStringList images;
    if (trimmed.isEmpty())
        return images;

    // A valid document settles the form: the list is returned even when it is empty, and no tags
    // are searched for.
    if (const std::optional<Json> document = quillDocument(trimmed)) {
        for (const Json &operation : operationsOf(*document)) {
            const Json &image = pick(insertOf(operation), {"image"});
            if (!image.is_string() || image.get_ref<const std::string &>().empty())
                continue;
            if (const QString address = coverUrl(image); !address.isEmpty())
                images.append(address);
        }
        return images;
    }

    QRegularExpressionMatchIterator tags = imgTag(true).globalMatch(trimmed);
    while (tags.hasNext()) {
        const QRegularExpressionMatch match = tags.next();
        const QStringView tag = match.capturedView();
        const std::optional<QString> src = quotedAttribute(srcPattern, tag);
        if (!src || isStickerImageTag(tag))
            continue;
        if (const QString address = coverUrl(*src); !address.isEmpty())
            images.append(address);
    }
    return images;
}

// A hyphen ends a word, so class="sticker-big" matches, while class="stickers" does not.
bool isStickerImageTag(QStringView tag)
{
    static const QRegularExpression pattern = compiled(
        QStringLiteral("\\b%1%3*=%3*[\"'][^\"']*\\b%2\\b[^\"']*[\"']").arg(anyCase(u"class"), anyCase(u"sticker"), ecmaSpace));
    return pattern.match(tag).hasMatch();
}

// Addresses are compared exactly, and the first of equal ones keeps its place: a, b, "", a gives
// a, b.
QStringList uniqueImages(const QStringList &addresses)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &address : addresses) {
        if (address.isEmpty() || seen.contains(address))
            continue;
        seen.insert(address);
        unique.append(address);
    }
    return unique;
}
