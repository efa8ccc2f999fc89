/*
 * Reads one submission reply into the record behind the detail page and the editor. fromData
 * chooses one source object, fills a default-constructed value from it field by field and returns
 * it, so fields the reply omits end as empty optionals or as 0. The video parts take their own
 * path through submissionVideos, which accepts two encodings and drops unusable entries. The
 * QVariant getters turn an empty optional into an invalid QVariant for QML.
 */
#include "features/home/records/submission_detail.h"

#include "features/home/rich_text/rich_text.h"
#include "features/home/records/submission_item.h"
#include "core/common/value_converters.h"

namespace {

// Only null falls through: an empty string or an empty array in first still wins. The result
// refers to one of the arguments, so both must outlive it.
const Json &orElse(const Json &first, const Json &second)
{
    return first.is_null() ? second : first;
}

// The parts arrive as an array or as the JSON text of one.
QList<SubmissionVideoPart> submissionVideos(const Json &value)
{
    // Declared outside the branch because parts may point into it until the loop below has
    // finished.
    std::optional<Json> decoded;
    const Json *parts = &value;
    if (value.is_string()) {
        const QString text = trimmedText(asText(value));
        if (text.isEmpty())
            return {};
        decoded = JsonText::parse(text);
        if (!decoded)
            return {};
        parts = &*decoded;
    }
    if (!parts->is_array())
        return {};

    QList<SubmissionVideoPart> videos;
    for (const Json &element : *parts) {
        if (!element.is_object())
            continue;
        SubmissionVideoPart part = SubmissionVideoPart::fromJson(element);
        // Null content and content that reads as empty text both drop the part, so an entry with
        // only a title never becomes a video.
        if (!part.content().is_null() && !asText(part.content()).isEmpty())
            videos.append(std::move(part));
    }
    return videos;
}

} // namespace

SubmissionDetail SubmissionDetail::fromData(const Json &json)
{
    const Json &data = asMap(json);
    const Json &contribute = asMap(pick(data, {"contribute"}));
    // The choice is made for the whole object: with a non-empty "contribute", a title standing
    // only beside it is not read. The videos below are the exception.
    const Json &src = contribute.empty() ? data : contribute;

    SubmissionDetail read;
    read.m_resourceId = asInt(pick(src, {"resource_id"}));
    read.m_title = asText(pick(src, {"title"}));
    read.m_content = asText(pick(src, {"content", "summary"}));
    // Derived from m_content, so it has to follow that assignment.
    read.m_summary = toPlainText(read.m_content);
    read.m_status = asInt(pick(src, {"status"})).value_or(0);
    read.m_categoryId = asInt(pick(src, {"category_id", "cid"}));
    read.m_tags = toTags(pick(src, {"tags"}));
    read.m_cover = coverUrl(pick(src, {"cover"}));
    // An empty array inside src is not null, so it wins over a filled one in data and gives no
    // videos.
    read.m_videos = submissionVideos(orElse(pick(src, {"videos", "video"}), pick(data, {"videos", "video"})));
    // Only the kinds the editor offers; anything else counts as not stated.
    if (const std::optional<qint64> copyright = asInt(pick(src, {"copyright"})); copyright && *copyright >= 0
        && *copyright <= 2)
        read.m_copyright = int(*copyright);
    // A boolean is taken as it is, 1 gives true and 0 gives false; a 2 or a missing flag leaves
    // m_draft unset. The draft reference stays in scope for the else branch.
    if (const Json &draft = pick(src, {"draft"}); draft.is_boolean())
        read.m_draft = draft.get<bool>();
    else if (const std::optional<qint64> flag = asInt(draft); flag && (*flag == 0 || *flag == 1))
        read.m_draft = *flag == 1;
    return read;
}

QString SubmissionDetail::statusLabel() const
{
    return submissionStatusLabel(m_status);
}

QVariant SubmissionDetail::resourceIdValue() const
{
    return m_resourceId ? QVariant::fromValue(*m_resourceId) : QVariant();
}

QVariant SubmissionDetail::categoryIdValue() const
{
    return m_categoryId ? QVariant::fromValue(*m_categoryId) : QVariant();
}

QVariant SubmissionDetail::copyrightValue() const
{
    // Tests the optional and not its value, so kind 0 reaches QML as 0 and not as undefined.
    return m_copyright ? QVariant(*m_copyright) : QVariant();
}

QVariant SubmissionDetail::draftValue() const
{
    return m_draft ? QVariant(*m_draft) : QVariant();
}
