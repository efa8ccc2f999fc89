/*
 * Builds a category node from JSON, leaving the parent empty when parent_id gives no number, so it
 * stays distinct from parent 0.
 */
#include "features/home/records/category_node.h"

#include "core/common/value_converters.h"

CategoryNode CategoryNode::fromJson(const Json &object)
{
    return CategoryNode(asInt(pick(object, {"id"})).value_or(0), asText(pick(object, {"name"})),
                        asInt(pick(object, {"parent_id"})));
}

QVariant CategoryNode::parentIdValue() const
{
    return m_parentId ? QVariant::fromValue(*m_parentId) : QVariant();
}
