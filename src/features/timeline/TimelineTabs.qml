import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A segmented control: one pill per label in a soft box. The pill and the label's emphasis follow a
// continuous position, so the selection slides with a swipe; a tap reports the segment's value. The timeline
// tab switches its sub-tabs with it, the message center its own.
Item {
    id: tabs

    property var labels: []
    // The segments' values in the labels' order; the positions 0, 1, 2 ... when empty.
    property var values: []
    // The selected value; a value not among them highlights no segment.
    property int selected: 0
    // Positions of the segments that carry a red dot.
    property var dotted: []
    // Where the selection stands, in segments: by default the selected value's position (-1 when absent);
    // bind it to a swipe's position to follow the finger.
    property real position: tabs.positionOf(tabs.selected)

    signal segmentSelected(int value)

    function valueAt(index) {
        return tabs.values.length > 0 ? tabs.values[index] : index
    }
    function positionOf(value) {
        for (let i = 0; i < tabs.labels.length; ++i) {
            if (tabs.valueAt(i) === value)
                return i
        }
        return -1
    }

    implicitHeight: 42

    SectionTabsState {
        id: tabsState
        count: tabs.labels.length
        position: tabs.position
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.palette.softFill
    }

    Row {
        anchors.fill: parent
        anchors.margins: 4

        Repeater {
            model: tabs.labels

            // A tab to a screen reader, selected while its segment is: a control keeps the role of its type,
            // whatever QML declares.
            delegate: TabButton {
                id: segment
                required property int index
                required property string modelData
                // 1 at the selection, falling to 0 one segment away.
                readonly property real t: tabsState.emphases[index] ?? 0
                readonly property bool dot: tabs.dotted.indexOf(index) >= 0

                objectName: "timelineTab"
                width: parent.width / Math.max(1, tabs.labels.length)
                height: parent.height
                padding: 0
                text: modelData
                checkable: false
                checked: tabs.valueAt(index) === tabs.selected
                onClicked: tabs.segmentSelected(tabs.valueAt(index))

                background: Item {
                    Rectangle {
                        anchors.fill: pill
                        anchors.topMargin: 1.5
                        anchors.bottomMargin: -1.5
                        radius: pill.radius
                        color: "#000000"
                        opacity: 0.06
                        visible: segment.t > 0.5
                    }
                    Rectangle {
                        id: pill
                        objectName: "timelineTabPill"
                        anchors.fill: parent
                        radius: 9
                        color: Theme.palette.card
                        opacity: segment.t
                        border.width: segment.visualFocus ? 2 : 0
                        border.color: Theme.palette.brand
                    }
                }

                contentItem: Item {
                    Label {
                        id: label
                        anchors.centerIn: parent
                        text: segment.text
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        font.weight: Math.round(600 + 200 * segment.t)
                        color: Qt.rgba(Theme.palette.muted.r + (Theme.palette.brand.r - Theme.palette.muted.r) * segment.t,
                                       Theme.palette.muted.g + (Theme.palette.brand.g - Theme.palette.muted.g) * segment.t,
                                       Theme.palette.muted.b + (Theme.palette.brand.b - Theme.palette.muted.b) * segment.t,
                                       1)
                    }
                    Rectangle {
                        objectName: "timelineTabDot"
                        visible: segment.dot
                        width: 7
                        height: 7
                        radius: 3.5
                        color: "#F44336"
                        // Its top-right corner 6 units above and beyond the label's.
                        x: label.x + label.width + 6 - width
                        y: label.y - 6
                    }
                }
            }
        }
    }
}
