/*
 * Reads the article and video replies of a tag and joins them into one page. KindPage::fromData
 * turns each reply into cards, a cursor and a has-more flag; merge then removes duplicates, orders
 * the cards by time and carries both cursors forward. The kinds are paged separately, so each
 * keeps its own cursor and flag through the merge.
 */
#include "features/home/records/tag_content_page.h"

#include "core/common/value_converters.h"

#include <QSet>
#include <algorithm>
#include <initializer_list>

TagContentPage::KindPage TagContentPage::KindPage::fromData(const Json &data, int kind)
{
    KindPage page;
    const Json &raw = listArray(data);
    for (const Json &element : raw) {
        if (!element.is_object())
            continue;
        // The reply is const, so the kind is written into a copy, both on the element and in a
        // non-empty "resource_info", before ContentPreview reads it.
        Json copy = element;
        copy["type"] = kind;
        const auto info = copy.find("resource_info");
        if (info != copy.end() && info->is_object() && !info->empty())
            (*info)["type"] = kind;
        ContentPreview card = ContentPreview::fromJson(copy);
        if (card.id() != 0)
            page.items.append(std::move(card));
    }
    // The cursor comes from the last raw element even if its card was dropped above. The check is
    // needed because back() on an empty array is undefined.
    if (!raw.empty())
        page.lastId = asInt(pick(asMap(raw.back()), {"last_id", "id"}));
    // Counts raw elements and not cards: 20 elements of which 3 were dropped give 17 cards and
    // still report more.
    page.hasMore = raw.size() >= std::size_t(pageSize);
    return page;
}

TagContentPage::TagContentPage(QList<ContentPreview> items, std::optional<qint64> articleLastId,
                               std::optional<qint64> videoLastId, bool articleHasMore, bool videoHasMore)
    : m_items(std::move(items)),
      m_articleLastId(articleLastId),
      m_videoLastId(videoLastId),
      m_articleHasMore(articleHasMore),
      m_videoHasMore(videoHasMore)
{
}

TagContentPage TagContentPage::merge(const KindPage &articles, const KindPage &videos,
                                     std::optional<qint64> articleCursor, bool loadArticles,
                                     std::optional<qint64> videoCursor, bool loadVideos)
{
    QList<ContentPreview> items;
    // Keyed by type as well as id, so article 5 and video 5 both stay. The first copy of a
    // repeated card is the one kept.
    QSet<QPair<int, qint64>> seen;
    for (const KindPage *page : {&articles, &videos}) {
        for (const ContentPreview &card : page->items) {
            if (!seen.contains({card.type(), card.id()})) {
                seen.insert({card.type(), card.id()});
                items.append(card);
            }
        }
    }
    // Newest first. An item without a time has no place in that order: it keeps its slot, and the timed
    // items are sorted into the others.
    QList<qsizetype> timedSlots;
    QList<ContentPreview> timed;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].createdAt()) {
            timedSlots.append(i);
            timed.append(items[i]);
        }
    }
    // Being stable, the sort leaves cards with equal times in their merged order, articles before
    // videos.
    std::stable_sort(timed.begin(), timed.end(), [](const ContentPreview &a, const ContentPreview &b) {
        return *a.createdAt() > *b.createdAt();
    });
    // For A (time 1), B (no time), C (time 3) the slots are 0 and 2 and the sorted cards C, A, so
    // the result is C, B, A.
    for (qsizetype i = 0; i < timedSlots.size(); ++i)
        items[timedSlots[i]] = timed[i];
    // A page without a lastId, such as an empty one, hands back the caller's cursor, so the
    // position is not lost.
    return TagContentPage(std::move(items), articles.lastId ? articles.lastId : articleCursor,
                          videos.lastId ? videos.lastId : videoCursor, loadArticles && articles.hasMore,
                          loadVideos && videos.hasMore);
}
