import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A wrapping row of choice chips, each {text, selected, …}; a tap hands the chip on, the selected one too.
Flow {
    id: chips

    property var model: []
    property var colors
    property string chipName

    signal picked(var chip)

    spacing: 8

    Repeater {
        model: chips.model

        delegate: AbstractButton {
            id: chip
            required property var modelData
            objectName: chips.chipName
            implicitWidth: chipLabel.implicitWidth + 24
            implicitHeight: 32
            text: modelData.text
            Accessible.name: text
            Accessible.checkable: true
            Accessible.checked: modelData.selected
            Accessible.onPressAction: chip.clicked()
            // The caller's new values rebuild the chips, this one included.
            onClicked: chips.picked(modelData)

            background: Rectangle {
                radius: 8
                color: chip.modelData.selected ? Theme.colorScheme.primary : "transparent"
                border.width: chip.modelData.selected ? 0 : 1
                border.color: chips.colors.divider
            }
            contentItem: Label {
                id: chipLabel
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: chip.text
                textFormat: Text.PlainText
                color: chip.modelData.selected ? Theme.colorScheme.onPrimary : chips.colors.text
                font.pixelSize: 13
                font.bold: chip.modelData.selected
            }
        }
    }
}
