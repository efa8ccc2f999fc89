import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The download entry of a video page: the state of the download of the quality being watched, as an icon
// over a label, in a round tap target. The page gives it the task of that quality, or none, and opens the
// download picker on a tap:
//     DownloadButton {
//         task: taskWatch.task                 // a DownloadTaskView or null
//         onTap: DownloadPickerSheet.show({ ... })
//     }
AbstractButton {
    id: button

    // A DownloadTaskView; null while there is no download of this quality.
    property var task: null
    signal tap()

    readonly property var visual: DownloadLabels.buttonVisualOf(task)
    readonly property color tint: DownloadLabels.colorOf(visual.tone, Theme.palette, Theme.colorScheme)

    implicitWidth: 56
    implicitHeight: 56
    text: visual.label
    Accessible.name: text
    Accessible.onPressAction: button.clicked()
    onClicked: button.tap()

    background: Rectangle {
        anchors.centerIn: parent
        width: 56
        height: 56
        radius: 28
        color: button.pressed ? Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.16)
                              : button.hovered ? Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.08)
                                               : "transparent"
    }

    contentItem: Column {
        spacing: 2

        SvgIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            source: Qt.resolvedUrl("icons/" + button.visual.icon + ".svg")
            color: button.tint
        }
        Label {
            objectName: "downloadButtonLabel"
            width: button.width
            horizontalAlignment: Text.AlignHCenter
            text: button.visual.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: button.tint
            font.pixelSize: 11
        }
    }
}
