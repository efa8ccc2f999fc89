#pragma once

#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QString>

// One run of rich text: plain text, a mention of a member, or a sticker. Its kind follows from its fields:
// a mention when mentionName is set, else a sticker when stickerKey is set, else text (possibly empty).
class CommentSpan
{
    Q_GADGET
    Q_PROPERTY(QString text READ text CONSTANT FINAL)
    Q_PROPERTY(QString stickerKey READ stickerKey CONSTANT FINAL)
    Q_PROPERTY(QString mentionId READ mentionId CONSTANT FINAL)
    Q_PROPERTY(QString mentionName READ mentionName CONSTANT FINAL)
    Q_PROPERTY(bool isMention READ isMention CONSTANT FINAL)
    Q_PROPERTY(bool isSticker READ isSticker CONSTANT FINAL)

public:
    CommentSpan() = default;

    static CommentSpan plain(const QString &text);
    static CommentSpan sticker(const QString &key);
    static CommentSpan mention(const QString &id, const QString &name);

    const QString &text() const { return m_text; }
    const QString &stickerKey() const { return m_stickerKey; }
    const QString &mentionId() const { return m_mentionId; }
    const QString &mentionName() const { return m_mentionName; }

    bool isMention() const { return !m_mentionName.isEmpty(); }
    bool isSticker() const { return !isMention() && !m_stickerKey.isEmpty(); }
    bool isText() const { return !isMention() && !isSticker(); }

    friend bool operator==(const CommentSpan &a, const CommentSpan &b)
    {
        return a.m_text == b.m_text && a.m_stickerKey == b.m_stickerKey && a.m_mentionId == b.m_mentionId
            && a.m_mentionName == b.m_mentionName;
    }
    friend bool operator!=(const CommentSpan &a, const CommentSpan &b) { return !(a == b); }

    friend size_t qHash(const CommentSpan &span, size_t seed = 0)
    {
        return qHashMulti(seed, span.m_text, span.m_stickerKey, span.m_mentionId, span.m_mentionName);
    }

private:
    QString m_text;
    QString m_stickerKey;
    QString m_mentionId;
    QString m_mentionName;
};

using CommentSpans = QList<CommentSpan>;

// The plain text of runs: text runs as they are, mentions as "@" and the name, stickers left out; trimmed.
QString spansPlainText(const CommentSpans &spans);
