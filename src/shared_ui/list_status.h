#pragma once

#include "shared_ui/list_states.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The body a list shows from its count, loading flag and error: the placeholders while nothing is held. A list
// that pages also has its footer, from its loading-more and has-more flags.
class ListStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY changed FINAL)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY changed FINAL)
    Q_PROPERTY(bool hasError READ hasError WRITE setHasError NOTIFY changed FINAL)
    Q_PROPERTY(ListStates::ListBody body READ body NOTIFY changed FINAL)
    Q_PROPERTY(bool pages READ pages WRITE setPages NOTIFY changed FINAL)
    Q_PROPERTY(bool loadingMore READ loadingMore WRITE setLoadingMore NOTIFY changed FINAL)
    Q_PROPERTY(bool hasMore READ hasMore WRITE setHasMore NOTIFY changed FINAL)
    Q_PROPERTY(ListStates::ListFooter footer READ footer NOTIFY changed FINAL)
    // Scrolling near the end asks for more: more exist, nothing loads them and no error waits in the footer.
    Q_PROPERTY(bool loadsOnScroll READ loadsOnScroll NOTIFY changed FINAL)

public:
    explicit ListStatus(QObject *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    bool loading() const { return m_loading; }
    void setLoading(bool loading);
    bool hasError() const { return m_hasError; }
    void setHasError(bool hasError);
    ListBody body() const { return ListStates::bodyOf(m_loading, m_hasError, m_count); }
    bool pages() const { return m_pages; }
    void setPages(bool pages);
    bool loadingMore() const { return m_loadingMore; }
    void setLoadingMore(bool loadingMore);
    bool hasMore() const { return m_hasMore; }
    void setHasMore(bool hasMore);
    ListFooter footer() const { return ListStates::footerOf(m_pages, m_loadingMore, m_hasError, m_hasMore); }
    bool loadsOnScroll() const { return footer() == ListFooter::More; }

Q_SIGNALS:
    void changed();

private:
    int m_count = 0;
    bool m_loading = false;
    bool m_hasError = false;
    bool m_pages = false;
    bool m_loadingMore = false;
    bool m_hasMore = false;
};
