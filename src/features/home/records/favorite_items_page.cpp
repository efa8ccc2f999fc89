/*
 * Reads one page of favourites together with the cursor for the next.
 */
#include "features/home/records/favorite_items_page.h"

#include "core/common/value_converters.h"

FavoriteItemsPage FavoriteItemsPage::fromData(const Json &data)
{
    const Json &object = asMap(data);
    QList<ContentPreview> items = ContentPreview::listFromJson(object);
    std::optional<qint64> lastId = asInt(pick(object, {"last_id"}));
    // An empty page without last_id keeps an empty cursor. This must run before items is moved
    // away.
    if (!lastId && !items.isEmpty())
        lastId = items.constLast().id();
    return FavoriteItemsPage(std::move(items), lastId);
}
