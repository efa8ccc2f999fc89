/*
 * Reads one row of the submission list and holds the status wording that the detail record shares.
 * fromJson takes title and cover from the row first and from its nested "resource" when the row's
 * value is null.
 */
#include "features/home/records/submission_item.h"

#include "core/common/value_converters.h"

namespace {

const Json &orElse(const Json &first, const Json &second)
{
    return first.is_null() ? second : first;
}

} // namespace

QString submissionStatusLabel(qint64 status)
{
    switch (status) {
    case 0:
        return QStringLiteral("草稿");
    case 1:
        return QStringLiteral("已发布");
    case 2:
        return QStringLiteral("审核中");
    case 3:
        return QStringLiteral("驳回");
    case 4:
        return QStringLiteral("被驳回修改");
    case 5:
        return QStringLiteral("定时发布");
    default:
        // An unlisted status stays visible by number: 7 gives "状态 7".
        return QStringLiteral("状态 ") + QString::number(status);
    }
}

SubmissionItem SubmissionItem::fromJson(const Json &json)
{
    const Json &item = asMap(json);
    const Json &resource = asMap(pick(item, {"resource"}));
    SubmissionItem read;
    // A missing identifier becomes 0, the value by which SubmissionItemsPage::fromData drops a
    // row.
    read.m_id = asInt(pick(item, {"id"})).value_or(0);
    // Only null falls back, so an empty title in the row hides the resource's title.
    read.m_title = asText(orElse(pick(item, {"title"}), pick(resource, {"title"})));
    read.m_status = asInt(pick(item, {"status"})).value_or(0);
    read.m_createdAt = asDateTime(pick(item, {"created_at"}));
    read.m_cover = coverUrl(orElse(pick(item, {"cover"}), pick(resource, {"cover"})));
    return read;
}

QVariant SubmissionItem::createdAtValue() const
{
    return m_createdAt ? QVariant(*m_createdAt) : QVariant();
}
