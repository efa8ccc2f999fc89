import QtQuick
import QtQuick.Controls.Material
import Kelvu

// A sheet that closes with what it was opened with, doubled.
BottomSheet {
    id: sheet

    property int value

    title: "探针"

    Button {
        objectName: "probeSheetAnswer"
        x: 20
        text: "回答"
        onClicked: sheet.finish({ doubled: sheet.value * 2 })
    }
}
