import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A bar of section labels in equal widths. Each label's emphasis follows the swipe position, so the
// highlight moves with the finger; a tap selects the label's section.
Item {
    id: tabs

    property var labels: []
    // The settled section.
    property int currentIndex: 0
    // The swipe position in sections (the settled index when nothing moves).
    property real position: currentIndex
    signal selected(int index)

    implicitHeight: 44

    SectionTabsState {
        id: tabsState
        count: tabs.labels.length
        position: tabs.position
    }

    Row {
        anchors.fill: parent

        Repeater {
            model: tabs.labels

            // A tab to a screen reader, selected while its section is: a control keeps the role of its
            // type, whatever QML declares.
            delegate: TabButton {
                id: label
                required property int index
                required property string modelData
                readonly property real emphasis: tabsState.emphases[index] ?? 0

                objectName: "sectionTab"
                width: tabs.width / Math.max(1, tabs.labels.length)
                height: tabs.height
                padding: 0
                text: modelData
                checkable: false
                checked: index === tabs.currentIndex
                onClicked: tabs.selected(index)

                background: Item {}

                contentItem: Item {
                    Label {
                        anchors.centerIn: parent
                        text: label.text
                        textFormat: Text.PlainText
                        color: Theme.palette.ink
                        opacity: 0.68 + 0.32 * label.emphasis
                        font.pixelSize: 15
                        font.weight: Math.round(Font.Medium + (Font.Bold - Font.Medium) * label.emphasis)
                    }
                    Rectangle {
                        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 5 }
                        width: 18
                        height: 3
                        radius: 1.5
                        color: Theme.palette.brand
                        opacity: label.emphasis
                    }
                }
            }
        }
    }
}
