#pragma once

#include "app/controller/category_list_model.h"
#include "app/controller/content_list_model.h"
#include "app/controller/pending_result.h"
#include "app/shell/refreshable_tab.h"
#include "shared_ui/swipe_sections.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;

// The Discover tab: its three sections (推荐, 排行, 分区), the chosen category and the count of fresh
// recommendations. The lists are the controller's; the tab keeps only what the user chose and saw.
class DiscoverPageState : public QObject, public RefreshableTab
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(RefreshableTab)
    // The app controller; any other object leaves the tab without lists.
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(ContentListModel *homeItems READ homeItems NOTIFY controllerChanged FINAL)
    Q_PROPERTY(ContentListModel *hotRankings READ hotRankings NOTIFY controllerChanged FINAL)
    Q_PROPERTY(CategoryListModel *categories READ categories NOTIFY controllerChanged FINAL)
    Q_PROPERTY(ContentListModel *categoryItems READ categoryItems NOTIFY controllerChanged FINAL)

    // The swipe's offset and page width, and whether it is moving; a section counts once the swipe settles.
    Q_PROPERTY(qreal swipeOffset READ swipeOffset WRITE setSwipeOffset NOTIFY positionChanged FINAL)
    Q_PROPERTY(qreal swipeWidth READ swipeWidth WRITE setSwipeWidth NOTIFY positionChanged FINAL)
    // The swipe position in sections.
    Q_PROPERTY(qreal position READ position NOTIFY positionChanged FINAL)
    Q_PROPERTY(bool moving READ moving WRITE setMoving NOTIFY movingChanged FINAL)
    Q_PROPERTY(int sectionIndex READ sectionIndex NOTIFY sectionIndexChanged FINAL)
    // The category chosen in the strip, or null.
    Q_PROPERTY(QVariant selectedCategoryId READ selectedCategoryIdValue NOTIFY selectedCategoryChanged FINAL)
    Q_PROPERTY(bool categorySelected READ categorySelected NOTIFY selectedCategoryChanged FINAL)
    // New items of the last refresh that found any; 0 until one did.
    Q_PROPERTY(int freshCount READ freshCount NOTIFY freshCountChanged FINAL)
    // The category section's grid: loading while the contents or the tree load; the contents' error first.
    Q_PROPERTY(bool categoryGridLoading READ categoryGridLoading NOTIFY categoryGridChanged FINAL)
    Q_PROPERTY(QString categoryGridError READ categoryGridError NOTIFY categoryGridChanged FINAL)
    Q_PROPERTY(bool categoryGridHasError READ categoryGridHasError NOTIFY categoryGridChanged FINAL)

public:
    enum Section { Recommendations = 0, Ranking = 1, Categories = 2 };
    Q_ENUM(Section)
    static constexpr int sectionCount = 3;

    explicit DiscoverPageState(QObject *parent = nullptr);

    QObject *controller() const;
    void setController(QObject *controller);
    ContentListModel *homeItems() const;
    ContentListModel *hotRankings() const;
    CategoryListModel *categories() const;
    ContentListModel *categoryItems() const;

    qreal swipeOffset() const { return m_swipe.offset(); }
    void setSwipeOffset(qreal offset);
    qreal swipeWidth() const { return m_swipe.width(); }
    void setSwipeWidth(qreal width);
    qreal position() const { return m_swipe.position(); }
    bool moving() const { return m_swipe.moving(); }
    void setMoving(bool moving);
    int sectionIndex() const { return m_sectionIndex; }
    std::optional<qint64> selectedCategoryId() const { return m_selectedCategoryId; }
    bool categorySelected() const { return m_selectedCategoryId.has_value(); }
    int freshCount() const { return m_freshCount; }
    bool categoryGridLoading() const;
    QString categoryGridError() const;
    bool categoryGridHasError() const;

    // The shell's refresh button and the category section's pull: what the settled section shows.
    QCoro::Task<> refreshActiveTab() override;
    // Loads what the section still lacks; the first category is chosen only while none is.
    QCoro::Task<> ensureLoaded(int section);
    // Highlights the chip at once, then loads the category's contents (merged when it is the one shown).
    QCoro::Task<> selectCategory(qint64 categoryId);
    // A refresh of the recommendations; its new items count as fresh, and the grid goes back to its top.
    QCoro::Task<> refreshHome();

    // A tap on a section label: the swipe animates there and the section counts once it arrives.
    Q_INVOKABLE void selectSection(int section);
    Q_INVOKABLE void chooseCategory(qint64 categoryId);
    Q_INVOKABLE void loadMoreHome();
    Q_INVOKABLE void loadMoreCategory();
    // The category section's "重试": the chosen category's contents again, or, without a tree or a choice, the
    // tree and then its first category, as entering the section does.
    Q_INVOKABLE void retryCategories();
    // The junction marker: back to the top, then a refresh.
    Q_INVOKABLE void junctionTapped();
    Q_INVOKABLE PendingResult *startRefreshHome();
    Q_INVOKABLE PendingResult *startLoadHotRankings();
    Q_INVOKABLE PendingResult *startRefreshActiveTab();

Q_SIGNALS:
    void controllerChanged();
    void positionChanged();
    void movingChanged();
    void sectionIndexChanged();
    void selectedCategoryChanged();
    void freshCountChanged();
    void categoryGridChanged();
    // The swipe view moves to the section.
    void sectionRequested(int section);
    // The recommendation grid scrolls to its top over 300 ms, easing out, when it shows its list.
    void scrollHomeToTopRequested();

private:
    QVariant selectedCategoryIdValue() const;
    void settle();
    void onControllerChanged();

    QPointer<AppController> m_controller;
    QPointer<QObject> m_controllerObject;
    SwipeSections m_swipe{sectionCount};
    int m_sectionIndex = Recommendations;
    std::optional<qint64> m_selectedCategoryId;
    int m_freshCount = 0;
    bool m_categoryGridLoading = false;
    std::optional<QString> m_categoryGridError;
};
