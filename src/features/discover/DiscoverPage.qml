import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu

// The Discover tab: the sections 推荐, 排行 and 分区, switched by the section bar or by swiping. Each section
// can be pulled to refresh and keeps its scroll position while another shows.
PatternBackground {
    id: page

    // The app controller.
    property QtObject controller
    // The shell's orientation: 4 columns in landscape, else 2.
    property bool landscape: false
    // While false the recommendations show as loading and build no card.
    property bool cardsWanted: true
    // The shell's refresh button reaches the tab through it.
    readonly property alias pageState: discover

    DiscoverPageState {
        id: discover
        objectName: "discoverPageState"
        controller: page.controller
        swipeOffset: swipe.contentItem.contentX - swipe.contentItem.originX
        swipeWidth: swipe.width + swipe.spacing
        moving: swipe.contentItem.moving
        onSectionRequested: section => swipe.setCurrentIndex(section)
        onScrollHomeToTopRequested: homeGrid.scrollToTop()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: tabs.implicitHeight
            color: Theme.palette.card

            SectionTabs {
                id: tabs
                objectName: "discoverSections"
                anchors.fill: parent
                labels: ["推荐", "排行", "分区"]
                currentIndex: discover.sectionIndex
                position: discover.position
                onSelected: index => discover.selectSection(index)
            }
        }

        CategoryStrip {
            Layout.fillWidth: true
            visible: discover.sectionIndex === DiscoverPageState.Categories
            Layout.preferredHeight: visible ? implicitHeight : 0
            categories: discover.categories
            selectedId: discover.selectedCategoryId
            onCategorySelected: categoryId => discover.chooseCategory(categoryId)
        }

        SwipeView {
            id: swipe
            objectName: "discoverSwipe"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            KeepAliveTab {
                PullToRefresh {
                    objectName: "homePull"
                    anchors.fill: parent
                    flickable: homeGrid.flickable
                    action: () => discover.startRefreshHome()

                    ContentGrid {
                        id: homeGrid
                        objectName: "homeGrid"
                        anchors.fill: parent
                        controller: page.controller
                        landscape: page.landscape
                        items: page.cardsWanted ? discover.homeItems : null
                        // Before its first answer the list is not known to be empty.
                        loading: !page.cardsWanted || (discover.homeItems?.loading ?? false)
                                 || !(discover.homeItems?.answered ?? false)
                        error: discover.homeItems?.error ?? ""
                        emptyText: "暂时没有推荐内容"
                        pages: true
                        loadingMore: discover.homeItems?.loadingMore ?? false
                        hasMore: true
                        freshCount: discover.freshCount
                        onLoadMore: discover.loadMoreHome()
                        onJunctionTapped: discover.junctionTapped()
                    }
                }
            }

            KeepAliveTab {
                PullToRefresh {
                    objectName: "rankingPull"
                    anchors.fill: parent
                    flickable: rankingList.flickable
                    action: () => discover.startLoadHotRankings()

                    RankingList {
                        id: rankingList
                        objectName: "rankingSection"
                        anchors.fill: parent
                        controller: page.controller
                        items: discover.hotRankings
                        loading: discover.hotRankings?.loading ?? false
                        error: discover.hotRankings?.error ?? ""
                    }
                }
            }

            KeepAliveTab {
                PullToRefresh {
                    objectName: "categoryPull"
                    anchors.fill: parent
                    flickable: categoryGrid.flickable
                    action: () => discover.startRefreshActiveTab()

                    ContentGrid {
                        id: categoryGrid
                        objectName: "categoryGrid"
                        anchors.fill: parent
                        controller: page.controller
                        landscape: page.landscape
                        items: discover.categoryItems
                        loading: discover.categoryGridLoading
                        error: discover.categoryGridError
                        hasError: discover.categoryGridHasError
                        retryable: true
                        onRetry: discover.retryCategories()
                        emptyText: "请选择分区查看内容"
                        pages: discover.categorySelected
                        loadingMore: discover.categoryItems?.loadingMore ?? false
                        hasMore: discover.categorySelected
                        onLoadMore: discover.loadMoreCategory()
                    }
                }
            }
        }
    }
}
