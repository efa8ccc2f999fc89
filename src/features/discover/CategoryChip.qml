import QtQuick
import QtQuick.Controls.Material
import Kelvu

// One category in the strip: bold on a tinted fill when selected, a muted medium label otherwise.
AbstractButton {
    id: chip

    property bool selected: false

    objectName: "categoryChip"
    implicitHeight: 32
    implicitWidth: chipLabel.implicitWidth + 28
    checked: selected
    Accessible.name: text
    Accessible.onPressAction: chip.clicked()

    background: Rectangle {
        radius: height / 2
        color: chip.selected ? Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.16)
                             : Theme.palette.card
        border.width: chip.visualFocus ? 2 : Theme.dividerThickness
        border.color: chip.visualFocus ? Theme.palette.brand : Theme.palette.outline
    }

    contentItem: Label {
        id: chipLabel
        text: chip.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: chip.selected ? Theme.palette.brand : Theme.palette.muted
        font.pixelSize: 13
        font.weight: chip.selected ? Font.Bold : Font.Medium
    }
}
