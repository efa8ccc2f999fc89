/*
 * Passes reply data straight to the list parser of ContentPreview.
 */
#include "features/home/home_repository.h"

#include "features/home/value_converters.h"

QList<ContentPreview> HomeRepository::toPreviewList(const Json &data)
{
    return ContentPreview::listFromJson(data);
}
