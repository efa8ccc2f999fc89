#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// ---- Links in plain text ----

// A web address or a video identifier found in a text; start and end are positions in it, end exclusive.
struct LinkMatch
{
    QString text;
    QString url;
    qsizetype start = 0;
    qsizetype end = 0;

    friend bool operator==(const LinkMatch &, const LinkMatch &) = default;
};

// Web addresses ("http(s)://…" or "www.…", opened with "https://" in front) and "kx" numbers not glued to a
// letter or digit before them (the video's page on the site's host), sorted, an identifier inside an
// address staying part of it.
QList<LinkMatch> findLinks(const QString &text, const QString &siteHost);
// The text without the closing punctuation at its end, or the whole text when nothing else is left. A closing
// bracket that balances an opening one in the text stays ("…/Foo_(bar)" keeps its ")").
QString trimTrailingPunctuation(const QString &text);

// A piece of a plain text: a link (url set) shows its text and opens its url.
struct TextSegment
{
    QString text;
    QString url;

    bool isLink() const { return !url.isEmpty(); }
    friend bool operator==(const TextSegment &, const TextSegment &) = default;
};

// The text cut into plain pieces and links. A link's shown text loses closing punctuation that followed
// the address, which becomes a plain piece after it, and the link opens what it shows: the address without
// that tail. An empty text has no pieces.
QList<TextSegment> textSegments(const QString &text, const QString &siteHost);

// The site's host the "kx" numbers link to.
QString siteLinkHost();

// ---- Styled text ----

// One styled text of runs: stickers as inline images, mentions in bold, links as href="#n". Every piece
// of outside text is escaped before it joins the text, so markup in a comment shows as typed.
struct StyledRuns
{
    QString html;
    QList<TextSegment> links; // behind href="#0", "#1" …
};

// The runs are records with the properties text, stickerKey and mentionName (comment runs, or maps of the
// same names); the kind follows from them: a mention when mentionName is set, else a sticker when
// stickerKey is set, else text.
StyledRuns styledRuns(const QVariantList &runs, int stickerSize, const QColor &mentionColor,
                      const QColor &linkColor, const QString &siteHost);
// A plain text with its links, for LinkText.
StyledRuns styledLinkText(const QString &text, const QColor &linkColor, const QString &siteHost);

// What ContentSpans and LinkText draw, rebuilt whenever an input changes.
class StyledSpans : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Comment runs; when empty, text is drawn as one plain run with its links.
    Q_PROPERTY(QVariantList spans READ spans WRITE setSpans NOTIFY inputChanged FINAL)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputChanged FINAL)
    Q_PROPERTY(int stickerSize READ stickerSize WRITE setStickerSize NOTIFY inputChanged FINAL)
    Q_PROPERTY(QColor mentionColor READ mentionColor WRITE setMentionColor NOTIFY inputChanged FINAL)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY inputChanged FINAL)
    Q_PROPERTY(QString styledText READ styledText NOTIFY styledTextChanged FINAL)

public:
    explicit StyledSpans(QObject *parent = nullptr);

    const QVariantList &spans() const { return m_spans; }
    void setSpans(const QVariantList &spans);
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    int stickerSize() const { return m_stickerSize; }
    void setStickerSize(int size);
    QColor mentionColor() const { return m_mentionColor; }
    void setMentionColor(const QColor &color);
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    const QString &styledText() const { return m_styled.html; }

    // For a link of the styled text ("#n"): the address it opens and the text it shows; "" for anything else.
    Q_INVOKABLE QString linkAddress(const QString &href) const;
    Q_INVOKABLE QString linkDisplayText(const QString &href) const;

Q_SIGNALS:
    void inputChanged();
    void styledTextChanged();

private:
    void rebuild();
    const TextSegment *linkOf(const QString &href) const;

    QVariantList m_spans;
    QString m_text;
    int m_stickerSize = 26;
    QColor m_mentionColor;
    QColor m_linkColor;
    StyledRuns m_styled;
    bool m_providerInstalled = false;
};
