import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The hot ranking: the controller's list sorted by views, highest first, numbered from 1. The list always
// scrolls, even short or empty, so the pull-to-refresh around it works; placeholders show only while no
// ranking is held.
Item {
    id: ranking

    property QtObject controller
    // A ContentListModel in the service's order.
    property ContentListModel items
    property bool loading: false
    // "" for none.
    property string error
    property bool hasError: error !== ""
    readonly property alias flickable: list

    ListStatus {
        id: status
        count: ranking.items ? ranking.items.count : 0
        loading: ranking.loading
        hasError: ranking.hasError
    }

    RankingModel {
        id: ranked
        items: ranking.items
    }

    LoadingState {
        anchors.fill: parent
        visible: status.body === ListState.Loading
    }

    MessageState {
        objectName: "rankingError"
        anchors.fill: parent
        visible: status.body === ListState.Error
        text: ranking.error
    }

    ListView {
        id: list
        objectName: "rankingList"
        anchors.fill: parent
        visible: status.body === ListState.List || status.body === ListState.Empty
        model: ranked
        spacing: 9
        topMargin: 12
        bottomMargin: 24
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        currentIndex: -1
        ScrollBar.vertical: ScrollBar {}

        delegate: RankingCard {
            required property var preview
            required rank
            required podium
            x: 12
            width: ListView.view ? ListView.view.width - 24 : 0
            controller: ranking.controller
            item: preview
        }
    }
}
