/*
 * Merges a detail reply with the card the user came from into one ContentDetail. fromJson first
 * decides which object is the body, then reads the text, tags and comment area, and detailPreview
 * rebuilds the card by laying the reply's values over the given ones. Most fields can sit either
 * on the outer data or on the body, and the helpers fix which place is asked first.
 */
#include "features/home/records/content_detail.h"

#include "features/home/rich_text/rich_text.h"
#include "core/common/value_converters.h"

namespace {

// Returns one of its arguments by reference, so the result lives no longer than the JSON passed
// in. Only null counts as absent: a 0 or an empty string in the first argument still wins.
const Json &orElse(const Json &first, const Json &second)
{
    return first.is_null() ? second : first;
}

// The object at the key of data when it is a non-empty object, else the one at the key of the body.
const Json &nonEmptyObjectOf(const Json &data, const Json &body, const char *key)
{
    // An empty object on data must not hide a filled one on the body, hence the test for empty
    // rather than null.
    const Json &outer = asMap(pick(data, {key}));
    return outer.empty() ? asMap(pick(body, {key})) : outer;
}

// Tries comment_count, then the counts inside comments, then floor_num, moving on whenever a step
// yields no number. With no comment_count anywhere and a comments.floor_count of 12, the result is
// 12 even if floor_num says 30.
std::optional<qint64> detailCommentCount(const Json &data, const Json &body)
{
    if (const auto count = asInt(orElse(pick(data, {"comment_count"}), pick(body, {"comment_count"}))))
        return count;
    const Json &comments = asMap(pick(data, {"comments"}));
    if (const auto count = asInt(pick(comments, {"floor_count", "floor_num"})))
        return count;
    return asInt(orElse(pick(data, {"floor_num"}), pick(body, {"floor_num"})));
}

ContentPreview detailPreview(const Json &data, const Json &body, const ContentPreview &card)
{
    const Json &user = nonEmptyObjectOf(data, body, "user");
    const Json &category = nonEmptyObjectOf(data, body, "category");
    const Json &like = asMap(pick(asMap(pick(data, {"like_status"})), {"like"}));

    const ContentPreview::Fields &given = card.fields();
    // Starting from a copy of the card keeps every field that is not assigned below.
    ContentPreview::Fields fields = given;
    fields.id = asInt(pick(body, {"id"})).value_or(given.id);
    fields.title = asText(pick(body, {"title"}), given.title);
    fields.summary = asText(pick(body, {"summary", "content"}), given.summary);
    // The cover is replaced only by a usable address, so a reply without one leaves the card's
    // picture in place.
    if (const QString cover = coverUrl(pick(body, {"cover"})); !cover.isEmpty())
        fields.cover = cover;
    fields.authorName = asText(pick(user, {"name", "username"}), given.authorName);
    fields.category = asText(pick(category, {"name"}), given.category);
    std::optional<qint64> likeCount = asInt(pick(like, {"count"}));
    if (!likeCount)
        likeCount = asInt(pick(body, {"like_count"}));
    fields.likeCount = likeCount.value_or(given.likeCount);
    fields.commentCount = detailCommentCount(data, body).value_or(given.commentCount);
    fields.viewCount = asInt(orElse(pick(data, {"view_count"}), pick(body, {"view_count"}))).value_or(given.viewCount);
    // Assigned only when a number was read; a plain assignment would erase an author the card
    // already knows.
    if (const auto authorId = asInt(pick(user, {"id", "user_id"})))
        fields.authorId = authorId;
    if (const QString avatar = coverUrl(pick(user, {"avatar", "face"})); !avatar.isEmpty())
        fields.authorAvatar = avatar;
    // Both places are asked for created_at before either is asked for time. A created_at that is
    // present but unreadable does not fall through to time; the card's date then stays.
    const Json &time = orElse(orElse(pick(data, {"created_at"}), pick(body, {"created_at"})),
                              orElse(pick(data, {"time"}), pick(body, {"time"})));
    if (auto createdAt = asDateTime(time))
        fields.createdAt = std::move(createdAt);
    return ContentPreview(std::move(fields));
}

} // namespace

ContentDetail::ContentDetail(ContentPreview preview, QString plainText, QString content, QStringList tags,
                             std::optional<qint64> commentAreaId)
    : m_preview(std::move(preview)),
      m_plainText(std::move(plainText)),
      m_content(std::move(content)),
      m_tags(std::move(tags)),
      m_commentAreaId(commentAreaId)
{
}

ContentDetail ContentDetail::fromJson(const Json &json, const ContentPreview &card)
{
    const Json &data = asMap(json);
    // For a video both names refer to the same object, so the paired lookups below simply ask it
    // twice.
    const Json &body = card.isVideo() ? data : asMap(pick(data, {"article"}));

    QString content = asText(pick(body, {"content", "summary"}));
    // Must be derived before content is moved into the result.
    QString plainText = toPlainText(content);
    QStringList tags = toTags(orElse(pick(data, {"tags"}), pick(body, {"tags", "tag"})));
    // Here the body is asked before data, the reverse of the tags above.
    const std::optional<qint64> commentAreaId =
        asInt(orElse(pick(body, {"comment_area_id"}), pick(data, {"commentId", "comment_area_id"})));
    return ContentDetail(detailPreview(data, body, card), std::move(plainText), std::move(content), std::move(tags),
                         commentAreaId);
}

QVariant ContentDetail::commentAreaIdValue() const
{
    return m_commentAreaId ? QVariant::fromValue(*m_commentAreaId) : QVariant();
}
