/*
 * Validates a forward request and builds its JSON body; bad input ends in an exception before any
 * payload exists.
 */
#include "features/home/records/feed_forward_payload.h"

#include "features/home/rich_text/comment_delta.h"
#include "core/network/content_preview.h"
#include "features/home/repository/invalid_argument_error.h"
#include "core/common/value_converters.h"

Json buildFeedForwardPayload(const QString &text, qint64 resourceId, int resourceType)
{
    // The trimmed copy is both checked and sent, while the error carries the text as it was typed.
    const QString content = trimmedText(text);
    if (content.isEmpty())
        throw InvalidArgumentError(QStringLiteral("content"), QStringLiteral("转发内容不能为空"), text);
    if (resourceId < 1)
        throw InvalidArgumentError(QStringLiteral("resourceId"), QStringLiteral("资源 ID 必须大于 0"), resourceId);
    // A new kind of resource has to be added to this condition, or forwarding it is refused.
    if (resourceType != ContentPreview::articleType && resourceType != ContentPreview::videoType
        && resourceType != ContentPreview::feedType) {
        throw InvalidArgumentError(QStringLiteral("resourceType"), QStringLiteral("仅支持文章、视频或动态"),
                                   resourceType);
    }

    Json payload = Json::object();
    // The composer's tokens are sent as typed: one plain run.
    payload["content"] = JsonText::toStd(commentQuillJson({CommentSpan::plain(content)}));
    payload["resource_type"] = resourceType;
    payload["resource_id"] = resourceId;
    return payload;
}
