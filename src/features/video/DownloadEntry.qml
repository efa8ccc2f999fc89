import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The row's download button: the offline state of the video at the quality playing; a tap opens the picker.
Loader {
    id: entry

    property var videoId: 0
    property string title
    property string cover
    property var qualities: []
    property var selectedQuality: null

    width: active ? 56 : 0
    height: 56
    sourceComponent: AbstractButton {
        id: button
        objectName: "downloadAction"
        width: 56
        height: 56
        text: entryState.label
        Accessible.name: text
        Accessible.onPressAction: button.clicked()
        onClicked: entryState.openPicker()

        readonly property color tint: entryState.tone === DownloadEntryState.Failed ? Theme.colorScheme.error
                                    : entryState.tone === DownloadEntryState.Done ? "#4fa36c"
                                    : entryState.tone === DownloadEntryState.Active ? Theme.palette.brand
                                    : Theme.palette.muted

        DownloadEntryState {
            id: entryState
            objectName: "downloadEntryState"
            videoId: entry.videoId
            title: entry.title
            cover: entry.cover
            qualities: entry.qualities
            selectedQuality: entry.selectedQuality
        }

        contentItem: Column {
            spacing: 3
            SvgIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 24
                height: 24
                source: "qrc:/Kelvu/app/icons/download.svg"
                color: button.tint
            }
            Label {
                objectName: "downloadLabel"
                width: button.width
                horizontalAlignment: Text.AlignHCenter
                text: button.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: button.tint
                font.pixelSize: 12
            }
        }
        background: Rectangle {
            radius: 28
            color: button.down ? Theme.palette.softFill : "transparent"
        }
    }
}
