import QtQuick
import QtQuick.Controls.Material
import Kelvu

// "分 P": one chip a part, ascending; the part playing is filled and does nothing when tapped.
Rectangle {
    id: selector

    // {part, label, quality, current} a chip, as the page's state gives them.
    property var chips: []

    signal selected(var quality)

    implicitHeight: column.implicitHeight + 18
    radius: 14
    color: Theme.palette.softFill

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top }
        anchors { leftMargin: 12; rightMargin: 12; topMargin: 10 }
        spacing: 8

        Label {
            text: "分 P"
            textFormat: Text.PlainText
            color: Theme.palette.muted
            font.weight: Font.ExtraBold
            font.pixelSize: 14
        }
        ListView {
            objectName: "partChipRow"
            width: parent.width
            height: 32
            orientation: ListView.Horizontal
            spacing: 7
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: selector.chips
            delegate: Button {
                id: chip
                required property var modelData
                objectName: "partChip" + modelData.part
                flat: true
                height: 32
                text: modelData.label
                Accessible.name: text
                Accessible.onPressAction: chip.clicked()
                onClicked: {
                    if (!chip.modelData.current)
                        selector.selected(chip.modelData.quality)
                }
                background: Rectangle {
                    implicitWidth: 52
                    implicitHeight: 32
                    radius: 16
                    color: chip.modelData.current ? Theme.palette.brand : Theme.palette.softFill
                }
                contentItem: Label {
                    text: chip.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: chip.modelData.current ? "white" : Theme.palette.muted
                    font.bold: chip.modelData.current
                    font.weight: chip.modelData.current ? Font.Bold : Font.Medium
                    font.pixelSize: 13
                }
            }
        }
    }
}
