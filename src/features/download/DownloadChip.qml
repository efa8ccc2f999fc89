import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A choice chip of the download sheets: selected chips are filled in the brand colour; a chip that cannot
// be chosen shows its text on a neutral fill, or in the success green for a finished part.
AbstractButton {
    id: chip

    property bool selected: false
    // Shown only, never chosen.
    property bool fixed: false
    property bool success: false

    readonly property color successColor: DownloadLabels.colorOf(DownloadLabels.Success, Theme.palette,
                                                                 Theme.colorScheme)

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 34
    enabled: !fixed
    checkable: !fixed
    checked: selected
    Accessible.name: text
    Accessible.checkable: !fixed
    Accessible.checked: selected
    Accessible.onPressAction: {
        if (chip.enabled)
            chip.clicked()
    }

    background: Rectangle {
        radius: 8
        color: chip.success ? Qt.rgba(chip.successColor.r, chip.successColor.g, chip.successColor.b, 0.1)
             : chip.selected ? Qt.rgba(Theme.palette.brand.r, Theme.palette.brand.g, Theme.palette.brand.b, 0.14)
             : Theme.palette.softFill
        border.width: chip.selected ? 1.5 : 0
        border.color: Theme.palette.brand
    }

    contentItem: Label {
        id: label
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: chip.text
        textFormat: Text.PlainText
        color: chip.success ? chip.successColor : chip.selected ? Theme.palette.brand : Theme.palette.muted
        font.pixelSize: 13
        font.bold: chip.selected || chip.success
    }
}
