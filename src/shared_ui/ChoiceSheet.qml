import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A bottom sheet listing choices; it closes with the index of the one tapped, or with nothing when dismissed.
// The navigator opens it by name: C++ asks through Dialogs::choose, QML through Dialogs.startChoose.
BottomSheet {
    id: sheet

    // [{text}], in the order shown.
    property var choices: []

    Column {
        width: parent.width

        Repeater {
            model: sheet.choices

            delegate: ItemDelegate {
                id: row
                focusPolicy: Qt.StrongFocus
                required property int index
                required property var modelData
                objectName: "choice" + index
                width: parent.width
                height: 52
                text: modelData.text
                Accessible.name: row.text
                onClicked: sheet.finish(index)

                contentItem: Label {
                    leftPadding: 8
                    verticalAlignment: Text.AlignVCenter
                    text: row.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.palette.ink
                    font.pixelSize: 15
                }
            }
        }
    }
}
