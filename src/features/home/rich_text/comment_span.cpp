/*
 * Each factory fills just its own fields and leaves the others empty, because a run's kind is read
 * from which fields are set.
 */
#include "features/home/rich_text/comment_span.h"

#include "core/common/value_converters.h"

CommentSpan CommentSpan::plain(const QString &text)
{
    CommentSpan span;
    span.m_text = text;
    return span;
}

CommentSpan CommentSpan::sticker(const QString &key)
{
    CommentSpan span;
    span.m_stickerKey = key;
    return span;
}

// An empty name gives a run that counts as empty text, whatever the id.
CommentSpan CommentSpan::mention(const QString &id, const QString &name)
{
    CommentSpan span;
    span.m_mentionId = id;
    span.m_mentionName = name;
    return span;
}

QString spansPlainText(const CommentSpans &spans)
{
    QString text;
    for (const CommentSpan &span : spans) {
        if (span.isMention())
            text += u'@' + span.mentionName();
        else if (!span.isSticker())
            text += span.text();
    }
    return trimmedText(text);
}
