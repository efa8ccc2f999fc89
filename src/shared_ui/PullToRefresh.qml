import QtQuick
import QtQuick.Controls.Material
import Kelvu

// Pull-to-refresh around a list: pulling the list down past its top and letting go starts the action, and
// the indicator spins until the PendingResult the action returns completes.
Item {
    id: pull

    default property alias content: holder.data
    // The list that is pulled; while it is hidden (a placeholder shows) nothing can be pulled.
    property Flickable flickable
    // Starts the refresh and returns its PendingResult.
    property var action
    property color color: Theme.palette.brand
    readonly property alias refreshing: pullState.refreshing
    readonly property alias state: pullState

    PullToRefreshState {
        id: pullState
        pull: pull.flickable && pull.flickable.visible ? -pull.flickable.verticalOvershoot : 0
        dragging: pull.flickable ? pull.flickable.dragging : false
        onRefreshRequested: pullState.track(pull.action ? pull.action() : null)
    }

    // Starts a refresh as a pull would, for the keyboard and for tests.
    function refresh() {
        pullState.refresh()
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        id: indicator
        objectName: "pullIndicator"
        readonly property real rest: 14
        width: 38
        height: 38
        radius: 19
        anchors.horizontalCenter: parent.horizontalCenter
        y: pullState.refreshing ? rest : -height + (rest + height) * pullState.progress
        visible: pullState.refreshing || pullState.progress > 0
        color: Theme.palette.card
        border.width: Theme.dividerThickness
        border.color: Theme.palette.outline

        Behavior on y {
            enabled: !pullState.dragging
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }

        SvgIcon {
            anchors.centerIn: parent
            visible: !pullState.refreshing
            width: 20
            height: 20
            rotation: 270 * pullState.progress
            opacity: 0.4 + 0.6 * pullState.progress
            source: "icons/refresh.svg"
            color: pull.color
        }

        BusyIndicator {
            anchors.centerIn: parent
            visible: pullState.refreshing
            running: visible
            width: 30
            height: 30
            Material.accent: pull.color
        }
    }
}
