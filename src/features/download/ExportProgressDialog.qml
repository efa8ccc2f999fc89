import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The dialog over a running video export: a spinner and the progress text. Nothing the user does closes
// it; the export closes it when it is done.
Popup {
    id: dialog

    // Shown while no progress has been reported.
    property string text
    // The ExportProgressText of the run.
    property QtObject progress
    property var result

    objectName: "exportProgressDialog"
    modal: true
    Overlay.modal: ModalDim {}
    focus: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: Math.min(320, parent.width - 48)
    padding: 24

    background: Rectangle {
        color: Theme.palette.card
        radius: 16
    }

    contentItem: Column {
        spacing: 16

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: dialog.visible
            Material.accent: Theme.palette.brand
        }
        Label {
            objectName: "exportProgressText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: dialog.progress && dialog.progress.text !== "" ? dialog.progress.text : dialog.text
            textFormat: Text.PlainText
            color: Theme.palette.muted
            font.pixelSize: 13
        }
    }
}
