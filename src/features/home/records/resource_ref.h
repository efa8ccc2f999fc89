#pragma once

#include <QtGlobal>

// The resource a comment or comment area belongs to: its identifier and resource type (0 article, 1 video,
// 3 feed, 4 comment).
struct ResourceRef
{
    qint64 resourceId = 0;
    int resourceType = 0;

    friend bool operator==(const ResourceRef &a, const ResourceRef &b)
    {
        return a.resourceId == b.resourceId && a.resourceType == b.resourceType;
    }
};
