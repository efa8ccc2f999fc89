#pragma once

#include "app/controller/content_list_model.h"
#include "shared_ui/content_grid_rows.h"
#include "shared_ui/list_states.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The decisions of a content grid: which placeholder or the list, which footer, whether scrolling may ask
// for more, and the tiles' geometry. Its inputs are the grid's own; the rows it lays out are its model.
class ContentGridState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentListModel *items READ items WRITE setItems NOTIFY itemsChanged FINAL)
    // The list is loading from scratch; a list with items shows them meanwhile.
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError WRITE setHasError NOTIFY inputsChanged FINAL)
    // The grid asks for more: it has a footer and a load-more trigger.
    Q_PROPERTY(bool pages READ pages WRITE setPages NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool loadingMore READ loadingMore WRITE setLoadingMore NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool hasMore READ hasMore WRITE setHasMore NOTIFY inputsChanged FINAL)
    // Leading items shown above the junction marker; 0 for none.
    Q_PROPERTY(int freshCount READ freshCount WRITE setFreshCount NOTIFY freshCountChanged FINAL)
    // The grid's width, and the window's shape, which chooses the number of columns.
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(bool landscape READ landscape WRITE setLandscape NOTIFY geometryChanged FINAL)

    Q_PROPERTY(ListStates::ListBody body READ body NOTIFY bodyChanged FINAL)
    Q_PROPERTY(ListStates::ListFooter footer READ footer NOTIFY footerChanged FINAL)
    Q_PROPERTY(bool loadsOnScroll READ loadsOnScroll NOTIFY footerChanged FINAL)
    Q_PROPERTY(int columns READ columns NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal tileWidth READ tileWidth NOTIFY geometryChanged FINAL)
    Q_PROPERTY(qreal tileHeight READ tileHeight NOTIFY geometryChanged FINAL)
    Q_PROPERTY(ContentGridRows *rows READ rows CONSTANT FINAL)

public:
    // The trigger's distance from the end.
    static constexpr qreal loadMoreExtent = 300;

    explicit ContentGridState(QObject *parent = nullptr);

    ContentListModel *items() const { return m_items; }
    void setItems(ContentListModel *items);
    bool loading() const { return m_loading; }
    void setLoading(bool loading);
    bool hasError() const { return m_hasError; }
    void setHasError(bool hasError);
    bool pages() const { return m_pages; }
    void setPages(bool pages);
    bool loadingMore() const { return m_loadingMore; }
    void setLoadingMore(bool loadingMore);
    bool hasMore() const { return m_hasMore; }
    void setHasMore(bool hasMore);
    int freshCount() const { return m_freshCount; }
    void setFreshCount(int freshCount);
    qreal width() const { return m_width; }
    void setWidth(qreal width);
    bool landscape() const { return m_landscape; }
    void setLandscape(bool landscape);

    ListBody body() const;
    ListFooter footer() const;
    // The footer would offer more and nothing runs or failed.
    bool loadsOnScroll() const { return footer() == ListFooter::More; }
    int columns() const;
    qreal tileWidth() const;
    qreal tileHeight() const;
    ContentGridRows *rows() const { return m_rows; }

Q_SIGNALS:
    void itemsChanged();
    void inputsChanged();
    void freshCountChanged();
    void geometryChanged();
    void bodyChanged();
    void footerChanged();

private:
    void update();

    QPointer<ContentListModel> m_items;
    bool m_loading = false;
    bool m_hasError = false;
    bool m_pages = false;
    bool m_loadingMore = false;
    bool m_hasMore = false;
    int m_freshCount = 0;
    qreal m_width = 0;
    bool m_landscape = false;
    ContentGridRows *m_rows;
    ListBody m_shownBody = ListBody::Empty;
    ListFooter m_shownFooter = ListFooter::None;
};
