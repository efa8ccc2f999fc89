import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "最大并发下载数": 1 to 5 downloads at a time, the current number checked; it closes with the number tapped.
BottomSheet {
    id: sheet

    property int current: 2

    objectName: "concurrencySheet"
    title: "最大并发下载数"

    Column {
        width: parent.width

        Repeater {
            model: 5

            delegate: ItemDelegate {
                id: row
                focusPolicy: Qt.StrongFocus
                required property int index
                readonly property int count: index + 1
                objectName: "concurrencyRow" + count
                width: parent.width
                height: 52
                text: count + " 个"
                Accessible.name: text
                Accessible.checkable: true
                Accessible.checked: count === sheet.current
                Accessible.onPressAction: row.clicked()
                onClicked: sheet.finish(count)

                contentItem: Item {
                    Label {
                        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                        text: row.text
                        textFormat: Text.PlainText
                        color: Theme.palette.ink
                        font.pixelSize: 15
                    }
                    SvgIcon {
                        objectName: "concurrencyCheck"
                        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        width: 22
                        height: 22
                        visible: row.count === sheet.current
                        source: Qt.resolvedUrl("icons/check.svg")
                        color: Theme.palette.brand
                    }
                }
            }
        }
    }
}
