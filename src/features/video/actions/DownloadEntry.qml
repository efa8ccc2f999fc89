import QtQuick
import QtQuick.Controls.Material
import Kelvu

// The row's download button: the offline state of the video at the quality playing; a tap opens the picker.
Loader {
    id: entry

    // Held as text: Qt rounds a JS number into a qint64, which turns odd ids past 2^52 into their neighbour.
    property string videoId: "0"
    property string title
    property string cover
    property var qualities: []
    property var selectedQuality: null

    width: active ? 56 : 0
    height: 56
    sourceComponent: DownloadButton {
        objectName: "downloadAction"
        width: 56
        height: 56
        task: entryState.taskView
        onTap: entryState.openPicker()

        DownloadEntryState {
            id: entryState
            objectName: "downloadEntryState"
            videoId: entry.videoId
            title: entry.title
            cover: entry.cover
            qualities: entry.qualities
            selectedQuality: entry.selectedQuality
        }
    }
}
