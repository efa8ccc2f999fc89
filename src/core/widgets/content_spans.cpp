/*
 * Turns plain text or a list of runs into rich-text markup in which web addresses and video
 * identifiers are links. findLinks() locates them, textSegments() cuts the text around them, and
 * the markup gets a number for each link while the segment itself goes into a list beside it.
 * StyledSpans rebuilds both when an input changes and later resolves a tapped number through that
 * list. Markup and list therefore belong together and must be replaced together.
 */
#include "core/widgets/content_spans.h"

#include "core/network/service_config.h"
#include "core/widgets/sticker_image_provider.h"

#include <QMetaProperty>
#include <QQmlEngine>
#include <QRegularExpression>
#include <algorithm>

namespace {

QString hrefIndex(qsizetype index)
{
    return u'#' + QString::number(index);
}

QString escapedText(const QString &text)
{
    // Escaping comes first; the other way round, the line-break tags would be escaped too and show
    // up as text.
    QString html = text.toHtmlEscaped();
    html.replace(u'\n', QStringLiteral("<br>"));
    return html;
}

// A property of a run: a record's property by name, or a map's entry.
QString runField(const QVariant &run, const char *name)
{
    if (run.metaType().id() == QMetaType::QVariantMap)
        return run.toMap().value(QString::fromLatin1(name)).toString();
    // A type without a meta-object, or without the named property, gives an empty string, which
    // styledRuns() takes as "not this kind of run".
    const QMetaObject *meta = run.metaType().metaObject();
    if (!meta)
        return {};
    const int index = meta->indexOfProperty(name);
    if (index < 0)
        return {};
    return meta->property(index).readOnGadget(run.constData()).toString();
}

void appendSegments(StyledRuns &out, const QString &text, const QColor &linkColor, const QString &siteHost,
                    bool underline)
{
    for (const TextSegment &segment : textSegments(text, siteHost)) {
        if (!segment.isLink()) {
            out.html += escapedText(segment.text);
            continue;
        }
        // One arg() call fills all the places at once, so a "%1" inside the user's text is not
        // taken for a placeholder. The number is the list's size before the append below, which
        // makes the first link "#0".
        out.html += QStringLiteral("<a href=\"%1\"><font color=\"%2\">%3%4%5</font></a>")
                        .arg(hrefIndex(out.links.size()), linkColor.name(),
                             underline ? QStringLiteral("<u>") : QString(), escapedText(segment.text),
                             underline ? QStringLiteral("</u>") : QString());
        out.links.append(segment);
    }
}

// A matched web address as it is opened.
QString openedAddress(const QString &matched)
{
    return matched.startsWith(QStringLiteral("www."), Qt::CaseInsensitive) ? QStringLiteral("https://") + matched
                                                                            : matched;
}

} // namespace

QList<LinkMatch> findLinks(const QString &text, const QString &siteHost)
{
    static const QRegularExpression web(QStringLiteral("(https?://|www\\.)[a-zA-Z0-9\\-._~:/?#\\[\\]@!$&()*+,;=%]+"),
                                        QRegularExpression::CaseInsensitiveOption);
    // The lookbehind keeps identifiers from starting inside a word: "see kx12" matches, "abckx12"
    // does not.
    static const QRegularExpression video(QStringLiteral("(?<![A-Za-z0-9])kx\\d+"),
                                          QRegularExpression::CaseInsensitiveOption);
    QList<LinkMatch> found;
    for (auto it = web.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString matched = match.captured(0);
        found.append({matched, openedAddress(matched), match.capturedStart(0), match.capturedEnd(0)});
    }
    for (auto it = video.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString matched = match.captured(0);
        found.append({matched, QStringLiteral("https://") + siteHost + u'/' + matched.toLower(),
                      match.capturedStart(0), match.capturedEnd(0)});
    }
    std::sort(found.begin(), found.end(), [](const LinkMatch &a, const LinkMatch &b) { return a.start < b.start; });
    QList<LinkMatch> kept;
    for (const LinkMatch &match : found) {
        if (kept.isEmpty() || match.start >= kept.last().end)
            kept.append(match);
    }
    return kept;
}

QString trimTrailingPunctuation(const QString &text)
{
    static const QString closing = QStringLiteral(")]}>.,;:!?'，。！？；：、」』）】");
    // Each closing bracket of the set with its opening one.
    static const QString closers = QStringLiteral(")]}>」』）】");
    // The same position in both strings must hold the two halves of one pair, because the counts
    // below are indexed by it.
    static const QString openers = QStringLiteral("([{<「『（【");
    // How many of each bracket the text holds before end; kept as end moves, so the trim stays linear.
    QList<qsizetype> opened(closers.size(), 0);
    QList<qsizetype> closed(closers.size(), 0);
    for (const QChar c : text) {
        if (const qsizetype i = openers.indexOf(c); i >= 0)
            ++opened[i];
        else if (const qsizetype j = closers.indexOf(c); j >= 0)
            ++closed[j];
    }
    qsizetype end = text.size();
    while (end > 0 && closing.contains(text.at(end - 1))) {
        // A closing bracket that pairs with an opening one before it is the address's own, as in
        // "…/wiki/Foo_(bar)"; only one left over belongs to the text around.
        if (const qsizetype i = closers.indexOf(text.at(end - 1)); i >= 0) {
            if (closed.at(i) <= opened.at(i))
                break;
            --closed[i];
        }
        --end;
    }
    // Text made up of nothing but such punctuation comes back whole, so text that isn't empty
    // never turns into an empty result.
    return end == 0 ? text : text.left(end);
}

QList<TextSegment> textSegments(const QString &text, const QString &siteHost)
{
    if (text.isEmpty())
        return {};
    QList<TextSegment> segments;
    qsizetype cursor = 0;
    for (const LinkMatch &match : findLinks(text, siteHost)) {
        if (match.start > cursor)
            segments.append({text.mid(cursor, match.start - cursor), {}});
        const QString shown = trimTrailingPunctuation(match.text);
        // The link opens what it shows: a tail that followed the address was never part of it. A video
        // identifier ends in digits and never loses a tail.
        const bool trimmed = shown.size() < match.text.size();
        segments.append({shown, trimmed ? openedAddress(shown) : match.url});
        if (shown.size() < match.text.size())
            segments.append({match.text.mid(shown.size()), {}});
        // Moves past the untrimmed match, since the tail cut from the link has already been added
        // as plain text.
        cursor = match.end;
    }
    if (cursor < text.size())
        segments.append({text.mid(cursor), {}});
    return segments;
}

QString siteLinkHost()
{
    return ServiceConfig::current().siteDomain;
}

// A run counts as a mention first, then as a sticker, and as text only when both fields are empty.
// Link numbers run on across the runs, because they all append to the same list.
StyledRuns styledRuns(const QVariantList &runs, int stickerSize, const QColor &mentionColor,
                      const QColor &linkColor, const QString &siteHost)
{
    StyledRuns out;
    for (const QVariant &run : runs) {
        const QString mention = runField(run, "mentionName");
        const QString sticker = runField(run, "stickerKey");
        if (!mention.isEmpty()) {
            out.html += QStringLiteral("<b><font color=\"%1\">@%2</font></b>")
                            .arg(mentionColor.name(), escapedText(mention));
        } else if (!sticker.isEmpty()) {
            out.html += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%2\" align=\"middle\">")
                            .arg(StickerImageProvider::sourceFor(sticker).toString(QUrl::FullyEncoded).toHtmlEscaped())
                            .arg(stickerSize);
        } else {
            appendSegments(out, runField(run, "text"), linkColor, siteHost, true);
        }
    }
    return out;
}

StyledRuns styledLinkText(const QString &text, const QColor &linkColor, const QString &siteHost)
{
    StyledRuns out;
    appendSegments(out, text, linkColor, siteHost, true);
    return out;
}

// Connected before anyone else can listen, so the markup is already rebuilt when other handlers of
// inputChanged run and when a setter returns.
StyledSpans::StyledSpans(QObject *parent) : QObject(parent)
{
    connect(this, &StyledSpans::inputChanged, this, &StyledSpans::rebuild);
}

void StyledSpans::setSpans(const QVariantList &spans)
{
    if (spans == m_spans)
        return;
    m_spans = spans;
    Q_EMIT inputChanged();
}

// The text shows only while there are no spans; rebuild() prefers the spans when both are set.
void StyledSpans::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT inputChanged();
}

void StyledSpans::setStickerSize(int size)
{
    if (size == m_stickerSize)
        return;
    m_stickerSize = size;
    Q_EMIT inputChanged();
}

void StyledSpans::setMentionColor(const QColor &color)
{
    if (color == m_mentionColor)
        return;
    m_mentionColor = color;
    Q_EMIT inputChanged();
}

void StyledSpans::setLinkColor(const QColor &color)
{
    if (color == m_linkColor)
        return;
    m_linkColor = color;
    Q_EMIT inputChanged();
}

void StyledSpans::rebuild()
{
    if (!m_providerInstalled) {
        // There is no engine for an object that QML didn't create, so the installation is tried
        // again at each rebuild until it succeeds. It comes before the new markup is announced, as
        // the sticker images in it need the provider.
        if (QQmlEngine *engine = qmlEngine(this)) {
            StickerImageProvider::install(engine);
            m_providerInstalled = true;
        }
    }
    // Read anew at each rebuild; a changed host takes effect with the next change of input.
    const QString host = siteLinkHost();
    StyledRuns styled = m_spans.isEmpty() ? styledLinkText(m_text, m_linkColor, host)
                                          : styledRuns(m_spans, m_stickerSize, m_mentionColor, m_linkColor, host);
    // The markup alone can't tell: it holds link numbers, not addresses. With another host "kx12"
    // gives the same markup but opens a different address.
    if (styled.html == m_styled.html && styled.links == m_styled.links)
        return;
    m_styled = std::move(styled);
    Q_EMIT styledTextChanged();
}

// The pointer leads into m_styled and is good only until a rebuild replaces it, so callers copy
// what they need at once.
const TextSegment *StyledSpans::linkOf(const QString &href) const
{
    if (!href.startsWith(u'#'))
        return nullptr;
    bool ok = false;
    const int index = href.mid(1).toInt(&ok);
    // With two links "#1" is the last valid number. An href kept from an earlier, longer text can
    // lie beyond the list, and "#" alone fails the conversion.
    if (!ok || index < 0 || index >= m_styled.links.size())
        return nullptr;
    return &m_styled.links.at(index);
}

// An href that names no current link gives an empty string.
QString StyledSpans::linkAddress(const QString &href) const
{
    const TextSegment *link = linkOf(href);
    return link ? link->url : QString();
}

QString StyledSpans::linkDisplayText(const QString &href) const
{
    const TextSegment *link = linkOf(href);
    return link ? link->text : QString();
}
