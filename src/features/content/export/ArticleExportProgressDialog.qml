import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The progress of one export run. Neither Esc nor a tap outside closes it: the run closes it on its every
// way out; "取消" only asks the run to stop at its next step.
Popup {
    id: dialog

    property QtObject run
    property var result

    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: Math.min(300, parent.width - 48)
    // A popup does not take the root view's style: without it "取消" is dark on the dark card.
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    padding: 24
    bottomPadding: 8

    Connections {
        target: dialog.run
        function onCloseRequested() { dialog.close() }
    }
    onOpened: if (dialog.run) dialog.run.markShown()

    background: Rectangle {
        color: Theme.palette.card
        radius: 16
    }
    // Darker than the style's dim, which lightens a dark page until the card no longer stands out from it.
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    contentItem: Column {
        spacing: 16
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32
            padding: 0
            running: dialog.visible
            Material.accent: Theme.palette.brand
        }
        Label {
            objectName: "exportProgressText"
            width: parent.width
            text: dialog.run ? dialog.run.shownText : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeight: 1.4
            color: Theme.palette.muted
            font.pixelSize: 13
        }
        Button {
            id: cancelButton
            objectName: "exportProgressCancel"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            text: "取消"
            Material.foreground: Theme.palette.brand
            Accessible.name: text
            Accessible.onPressAction: cancelButton.clicked()
            onClicked: if (dialog.run) dialog.run.cancel()
        }
    }
}
