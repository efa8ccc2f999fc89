#pragma once

#include "core/common/json.h"
#include "core/network/content_preview.h"

#include <QList>
#include <optional>

// The merged page of a tag's articles and videos. The tag page asks again while either kind has more,
// passing back that kind's cursor.
class TagContentPage
{
public:
    // The page size of each kind; a kind with a full page has more.
    static constexpr int pageSize = 20;

    // One kind's page: its cards, the cursor of its next page and whether there is one.
    struct KindPage
    {
        QList<ContentPreview> items;
        std::optional<qint64> lastId;
        bool hasMore = false;

        // Reads one kind's reply: every card is of that kind (0 article, 1 video), whatever the service says.
        static KindPage fromData(const Json &data, int kind);
    };

    TagContentPage() = default;
    TagContentPage(QList<ContentPreview> items, std::optional<qint64> articleLastId,
                   std::optional<qint64> videoLastId, bool articleHasMore, bool videoHasMore);

    // Articles, then videos, each card once (by type and id), newest first. A kind that was not loaded keeps
    // the cursor that was passed in and has no more.
    static TagContentPage merge(const KindPage &articles, const KindPage &videos,
                                std::optional<qint64> articleCursor, bool loadArticles,
                                std::optional<qint64> videoCursor, bool loadVideos);

    const QList<ContentPreview> &items() const { return m_items; }
    std::optional<qint64> articleLastId() const { return m_articleLastId; }
    std::optional<qint64> videoLastId() const { return m_videoLastId; }
    bool articleHasMore() const { return m_articleHasMore; }
    bool videoHasMore() const { return m_videoHasMore; }

private:
    QList<ContentPreview> m_items;
    std::optional<qint64> m_articleLastId;
    std::optional<qint64> m_videoLastId;
    bool m_articleHasMore = false;
    bool m_videoHasMore = false;
};
